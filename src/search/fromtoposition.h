#pragma once

#include "boardtypes.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

namespace cb {

class Database;

// What the from-this-position and to-this-position lists say about a position: for every
// occurrence of it in a stored game, the move played from it (From) or the move that led into
// it (To), who played it against whom, and how often each move was played. Values only; the
// windows and the command-line tool show them.
enum class FromToKind { From, To };

// One 4-byte entry of a "Positions" row's "Games" bytes: the game and the entry after which the
// position stands in it.
struct PositionOccurrence {
    std::int64_t gameId = 0;
    int entry = 0;
    bool operator==(const PositionOccurrence&) const = default;
};

// The entries of a "Games" byte string in their order; a trailing part shorter than 4 bytes is
// ignored.
std::vector<PositionOccurrence> positionOccurrences(const QByteArray& games);

// The "Positions" row of a position: found is false when the index has no row for its codes.
struct PositionRow {
    bool found = false;
    QByteArray games;
};
// Looks the row of codes up by its key. Nothing on an engine error (db.lastError() says why).
std::optional<PositionRow> lookUpPosition(Database& db, const Codes& codes);

// A stored game as the lists need it: the player names (as captions show them) and its record.
struct FromToGame {
    QString black;
    QString white;
    QByteArray record;
};
using FromToGames = std::unordered_map<std::int64_t, FromToGame>;

// Reads every game the occurrences name that still exists, GamesPerRead games per statement,
// then the names of their players, GamesPerRead players per statement. At least ParallelGames
// games, inside a read transaction of a library file in its rollback journal (as
// fromToPosition() holds one), are read by reader threads that see the same snapshot
// (readerthreads.h). Nothing on an engine error.
inline constexpr int GamesPerRead = 500;
inline constexpr std::size_t ParallelGames = 4096;
std::optional<FromToGames> readFromToGames(Database& db, const std::vector<PositionOccurrence>& occurrences);

// One line of the list.
struct FromToLine {
    QString text;
    std::int64_t gameId = 0;
    int entry = 0; // the entry after which the position stands: where the game opens
    // The sort key's squares, standard numbers: the move's from and to squares (the turned
    // ones when the colours are reversed), 29 and 29 for a game that ended in the position.
    int fromNumber = 0;
    int toNumber = 0;
};

struct FromToMoveCount {
    QString move;
    int count = 0;
    bool operator==(const FromToMoveCount&) const = default;
};

struct FromToList {
    // By from square, to square, entry and line text.
    std::vector<FromToLine> lines;
    // Every move played, highest count first and equal counts by move text; a game that ended
    // in the position counts under no move.
    std::vector<FromToMoveCount> summary;

    // "Summary: " and each move as "11-15 x 5" followed by three blanks; empty when no move
    // was played.
    QString summaryText() const;
};

// Builds the list of the position with sideToMove to move from its occurrences and the games
// read for them; at least ParallelLines occurrences are shared out to several threads, with the
// same result. An occurrence whose game is missing (deleted, or saved again under a new
// number), whose record cannot be read or holds no such entry is left out.
//
// The move from the position is the next move of the occurrence's own line (a variation's
// alternatives and the end of a variation are passed over); a game whose line ends at the
// entry "had finished play". The move into it is the entry itself. A game that holds the
// position with the colours reversed (it stands there with the other side to move) shows the
// move turned half round, with the stored move after it in " [... CR]", and counts under the
// turned move. Move texts are in standard numbers.
inline constexpr std::size_t ParallelLines = 8192;
FromToList buildFromToList(FromToKind kind, int sideToMove,
                           const std::vector<PositionOccurrence>& occurrences, const FromToGames& games);

// The whole list from a row's "Games" bytes: the games are read in batches, then the list is
// built. Nothing on an engine error (db.lastError() says why).
std::optional<FromToList> fromToPosition(Database& db, FromToKind kind, int sideToMove,
                                         const QByteArray& games);

} // namespace cb
