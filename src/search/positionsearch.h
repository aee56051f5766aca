#pragma once

#include "boardtypes.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace cb {

class CodeColumns;
class Database;
class GameDocument;

// The four searches from a game window's position, over the position index ("Positions"):
// the same position, the same run-up, a mask and similar positions. Each gives its result as
// a value; the windows show the messages and open the games list.
enum class SearchKind { Position, RunUp, Mask, Similar };

// One item of a search's ply list: a game and the entry at which the position stands in it
// (for the run-up search, the entry of the run-up's last move in that game).
struct SearchHit {
    std::int64_t game = 0;
    int entry = 0;
    friend bool operator==(const SearchHit&, const SearchHit&) = default;
};

// A search collects at most this many hits (the scans: games).
inline constexpr int MaxSearchHits = 1200;
// The scans report their progress after every this many positions.
inline constexpr std::int64_t ScanProgressRows = 1024;

inline constexpr const char* MaxHitsTitle = "Search Aborted!";
inline constexpr const char* MaxHitsMessage = "Maximum number of hits reached!";

// The information message of a search that found nothing.
const char* notFoundMessage(SearchKind kind);

// A move of a run-up: its from and to squares as library squares.
struct RunUpMove {
    int from = 0;
    int to = 0;
    friend bool operator==(const RunUpMove&, const RunUpMove&) = default;
};

// The run-up of the document's current position: the moves of its path from the start.
std::vector<RunUpMove> runUpOf(const GameDocument& doc);

// What a search found, in list order.
struct SearchOutcome {
    std::vector<SearchHit> hits;
    bool limitReached = false; // MaxSearchHits reached: the hits so far are listed
    bool interrupted = false;  // a scan stopped at a progress point
    std::int64_t examined = 0; // scans: the positions examined
    std::optional<QString> error; // the engine's message; the search ended there

    // The game numbers separated by commas, as the games list takes them.
    QString hitList() const;
    // "|", game, "/" and the character whose code is the entry, for each hit.
    QString plyList() const;
    // The number of different games among the hits.
    int distinctGames() const;
};

// Called at every progress point of a scan (every ScanProgressRows positions) with the
// positions examined and the games found so far; false ends the scan there (Interrupt).
using ScanProgress = std::function<bool(std::int64_t examined, int found)>;

// The searches over one library. Every value goes to the engine bound.
class PositionSearch {
public:
    // db must outlive the search; the scans use CodeColumns::of(db).
    explicit PositionSearch(Database& db);
    // The scans use the given columns, which must belong to db.
    PositionSearch(Database& db, CodeColumns& columns);

    // The position search: the entries of the position's row, in the row's order (the first
    // MaxSearchHits). One keyed lookup.
    SearchOutcome findPosition(const Codes& codes);

    // The run-up search: the games among the position's row whose record text plays the moves
    // of runUp from the start (runUpEntry), in the row's order, each with the entry at which
    // the run-up ends in it; each entry of the row is checked once (a game whose position occurs
    // twice may be listed twice). An entry whose game no longer exists is skipped. An empty
    // run-up finds nothing.
    SearchOutcome findRunUp(const Codes& codes, const std::vector<RunUpMove>& runUp);

    // The mask scan: every position whose codes, under the board's masks, equal the board's
    // codes. The similarity scan: every position that differs from the board in at most
    // threshold squares. Both visit the whole index once in code order and list each game
    // once, with the entry of its first occurrence in that order, up to MaxSearchHits games.
    SearchOutcome findMask(const PositionCodes& board, const ScanProgress& progress = {});
    SearchOutcome findSimilar(const Codes& board, int threshold, const ScanProgress& progress = {});

private:
    enum class Test { Mask, Similar };
    SearchOutcome scan(Test test, const PositionCodes& board, int threshold, const ScanProgress& progress);

    Database& m_db;
    CodeColumns* m_columns;
};

// Whether a record text plays a run-up from its start: whether a line of its game tree,
// followed from the start, plays exactly the run-up's moves. The line is the trunk, or a
// variation taken where the run-up's next move is the alternative; the alternatives to a move
// already matched are passed over, so a variation written before the run-up's next move does not
// hide it. Only the squares of the moves are compared (the start header is passed over, whatever
// position it holds). The walk ends at the first whole word missing or of level 0 (the count
// byte reads as level 0).
class RunUpWalk {
public:
    // The run-up's moves are taken once, for any number of records. An empty run-up, or one
    // with a move off the dark squares, is in no record.
    explicit RunUpWalk(const std::vector<RunUpMove>& runUp);

    // The entry of the run-up's last move in the record, where the game stands in the searched
    // position; 0 when the record lacks the run-up.
    int entryIn(std::string_view record) const;
    bool empty() const { return m_squares.empty(); }

private:
    // Each move as the squares of a record word: (from − 1) + 32 × (to − 1), standard numbers.
    std::vector<unsigned> m_squares;
};

// RunUpWalk(runUp).entryIn(record).
int runUpEntry(std::string_view record, const std::vector<RunUpMove>& runUp);

// The similarity threshold typed in the threshold dialog: a number (blanks around it
// allowed), rounded to the nearest whole number, ties to even; nothing for a text that is
// not a number or a number outside the range of a 16-bit integer.
std::optional<int> thresholdFromText(const QString& text);

} // namespace cb
