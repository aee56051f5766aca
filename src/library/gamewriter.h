#pragma once

#include "boardtypes.h"
#include "enginestatement.h"
#include "savefailure.h"
#include "servercopy.h"

#include <QSqlQuery>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace cb {

class Database;
class GameDocument;
class PositionIndex;

// What a game's rows take from its moves alone: the record text (or why a record cannot hold
// the game) and the position codes after its entries. Made once the moves are entered, on any
// thread (an import makes them on its reading threads), they spare the writer that work; the
// game's moves and start position must not change afterwards.
struct GameMoveParts {
    std::string record;
    std::optional<std::string> refusal;
    std::vector<Codes> codes;
    // The game's opening ("Games"."Opening"): the number of the deepest named position of its
    // main line, 0 for none (openingnames.h).
    int opening = 0;

    static GameMoveParts of(const GameDocument& doc);
};

// Writes one game as a new "Games" row with its "Move Comments" and "Move Qualities" rows,
// gathers its position-index entries into a PositionIndex, and removes the rows of the game's
// former number. It runs inside a transaction the caller owns and commits; a failure leaves
// the rolling back to the caller. Statements are prepared once per writer.
class GameWriter {
public:
    // How the site, event and result keys are found. A run of saves that nothing else writes
    // beside (SaveBatch) may remember each key it found: rows are only added meanwhile, and a
    // new row gets a key above every row that matched before, so a found key stays the one
    // the lookup gives. A text that found nothing is looked up again, since a row for it may be
    // added later in the run.
    enum class Keys { LookedUpEverySave, RememberedForTheRun };

    // db must outlive the writer.
    explicit GameWriter(Database& db, Keys keys = Keys::LookedUpEverySave);

    // Forgets the remembered keys (the run's rows may have been rolled back).
    void forgetKeys();

    // On a server, a run of saves (Keys::RememberedForTheRun) gathers the rows of its games in
    // place of statements per game, which cost a round trip to the server each: write() takes
    // the new GameID from a block of numbers drawn from the server's sequence in one statement
    // (rising within the run, so the games keep their order), and the "Games", "Move Comments"
    // and "Move Qualities" rows wait in memory until writeGathered() copies them (COPY) inside
    // the run's transaction, before its index is flushed or, in a long run, ahead of the flush
    // (SaveBatch::WriteAheadGames). The site, event and result keys are
    // then found on the server, by the same rule as a single save's lookups, among the rows
    // that stand at that moment. Numbers of a block that the run leaves unused are never
    // handed out again. A library file writes every row at once.
    bool gathers() const;
    // The games whose rows are gathered.
    int gatheredGames() const { return m_games.count(); }
    // Writes the gathered rows and forgets them; the engine's message on a failure (the caller
    // rolls back). Nothing to do when nothing is gathered. The last statement, the one that adds
    // the "Games" rows, is sent ahead (Database::sendAhead()): the server runs it while the run
    // gathers its next games, and the next statement on the connection waits for it; its
    // failure shows in that statement, in the next writeGathered() and in the commit. (Games
    // saved again while their rows were gathered lose those rows after it, without waiting.)
    // beforeInsert, when given, runs after the other rows are written and before the games'
    // rows are added (even when no game is gathered); its message fails the write.
    std::optional<QString> writeGathered(const std::function<std::optional<QString>()>& beforeInsert = {});
    // Forgets the gathered rows unwritten (their transaction was rolled back).
    void dropGathered();
    // A gathered game's player key below zero is a provisional one, which stands for a player
    // that is found or added in the flush, before the games' rows are written
    // (InformationImporter::NewRows::GatheredWithPlayers): keys gives for each provisional key
    // the player's key, and writeGathered() writes the games with those. Inside the flush's
    // transaction; the engine's message on a failure.
    static std::optional<QString> writeProvisionalPlayers(Database& db, const std::vector<std::pair<int, int>>& keys);
    // The numbers drawn in one statement: the first block is small, each next one twice the
    // last, up to MaxNumberBlock, so a short run leaves few numbers unused. The numbers are
    // drawn through a connection of their own beside the run's (drawing is no part of a
    // transaction: a number drawn is never handed out again, whatever becomes of the
    // transaction), and once the run has used half of a block of at least MaxNumberBlock / 2,
    // the next block is drawn there while the run goes on, so that the run rarely waits for one.
    static constexpr int FirstNumberBlock = 64;
    static constexpr int MaxNumberBlock = 1024;

    // Stores doc's game and gathers its index entries into index; gives the new GameID. The
    // document itself is left alone: the caller takes the number once the transaction is
    // committed. A refusal (the record cannot hold the game, or the new GameID is beyond what
    // the index can hold) leaves no row and no gathered entry behind, so a run of saves can go
    // on; after an engine failure the caller must roll back.
    // parts, when given, are doc's (GameMoveParts::of).
    std::optional<SaveFailure> write(const GameDocument& doc, PositionIndex& index, std::int64_t& newId,
                                     const GameMoveParts* parts = nullptr);

private:
    std::optional<SaveFailure> engineFailure() const;
    static SaveFailure indexFull();
    bool prepare();
    struct KeyLookup {
        std::unique_ptr<EngineStatement> query;
        std::unordered_map<std::string, QVariant> found; // only with Keys::RememberedForTheRun
    };
    std::optional<QVariant> keyOfText(KeyLookup& lookup, const std::string& text);
    bool writeNumbered(EngineStatement& query, std::int64_t id, int number, const std::string& text);
    bool removeOld(std::int64_t oldId);
    // The next number of the block, drawing a new block when it is used up.
    std::optional<std::int64_t> nextGatheredId();
    // Draws the next block into m_numbers (taking the one on its way, if any); false on a
    // failure, noted on m_db.
    bool drawNumbers();
    // Sends the statement that draws the next block through m_numberSide.
    bool sendDraw();
    void gather(const GameDocument& doc, std::int64_t id, const GameMoveParts& parts);
    std::optional<QString> writeGatheredRows(const std::function<std::optional<QString>()>& beforeInsert);
    static const QString Staging;
    static const QString ProvisionalPlayers;

    Database& m_db;
    Keys m_keys;
    KeyLookup m_site, m_event, m_result;
    std::unique_ptr<EngineStatement> m_game, m_comment, m_marker;
    bool m_gather = false;
    std::optional<QSqlQuery> m_drawNumbers; // on the run's own connection, without a side one
    std::unique_ptr<SideConnection> m_numberSide;
    bool m_drawOnItsWay = false; // a block is being drawn through m_numberSide
    std::vector<std::int64_t> m_numbers; // the block drawn, used from m_nextNumber on
    std::size_t m_nextNumber = 0;
    int m_blockSize = FirstNumberBlock;
    CopyTextRows m_games, m_comments, m_markers;
    bool m_provisionalPlayers = false; // a gathered game has a provisional player key
    std::unordered_set<std::int64_t> m_gatheredIds; // the games whose rows are gathered
    std::vector<std::int64_t> m_voided;             // gathered games saved again since
};

} // namespace cb
