#pragma once

#include "gamewriter.h"
#include "positionindex.h"
#include "savefailure.h"

#include <QSqlQuery>

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace cb {

class Database;
class GameDocument;
class Prompter;
struct SessionFlags;

// Moves single games between a GameDocument and the library: loading a stored game, saving it
// as a person does (one transaction per save, the position index written directly) and
// deleting it. Runs of saves, as an import makes them, go through SaveBatch instead.
class GameStorage {
public:
    // Opens the game information dialog on the document and applies what it leaves there.
    using InformationHook = std::function<void(GameDocument&)>;

    static const char* const MissingInformationWarning;

    // db must outlive the storage.
    explicit GameStorage(Database& db);

    // The PlayerID of the not-specified player (the row with an empty last name; the lowest
    // such key), 0 when the library has none, nothing on an engine error.
    std::optional<int> notSpecifiedPlayer();

    // Loads game gameId into doc: the not-specified player, the information (texts by their
    // keys, Null read as empty or as the not-specified player), the record text, the comments
    // and markers, then the game number, a cleared modified flag and the position at entry
    // entryMark (0, or a number beyond the game's moves, is the start). The comment and marker
    // rows are attached strictly in their number order: a row that no entry can take (a number
    // below 1, or one that repeats) ends the attachment of the later rows of its table. On an
    // error (no such game, a malformed record, an engine error) the message is returned and
    // doc is not changed.
    std::optional<QString> load(GameDocument& doc, std::int64_t gameId, int entryMark = 0);

    // Saves doc's game under a new number in one transaction: the new "Games" row, its comment
    // and marker rows and its position-index entries (entries 1..255), then the removal of the
    // rows of its former number ("Positions" entries naming the former number stay). On
    // success doc takes the new number, its modified flag is cleared and it is positioned at
    // its current entry again.
    //
    // A game never saved whose information is incomplete first gets the warning
    // MissingInformationWarning ("Warning!") and then openInformation, while the session is
    // interactive. A failure is returned and, while interactive, shown with "Error!"; the
    // transaction is rolled back and doc keeps its number, game and modified flag.
    std::optional<SaveFailure> save(GameDocument& doc, Prompter& prompter, const SessionFlags& flags,
                                    const InformationHook& openInformation = {});

    // Deletes the "Games" row of gameId (no error when there is none). Its comment, marker and
    // position-index entries stay: every reader of them checks that the game still exists.
    std::optional<QString> deleteGame(std::int64_t gameId);

private:
    bool prepareLoad();

    Database& m_db;
    GameWriter m_writer;
    PositionIndex m_index;
    // The statements of load(), prepared at its first call, so that a storage that loads many
    // games (an import from another library) prepares them once.
    std::optional<QSqlQuery> m_loadGame, m_loadComments, m_loadMarkers;
};

} // namespace cb
