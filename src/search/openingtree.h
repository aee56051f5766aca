#pragma once

#include "position.h"
#include "positionsearch.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace cb {

class Database;
class MainLines;

// One move of the explorer's tree: the move (standard numbers) and the games that played it from
// the position on their main lines, with their results as the statistics count them.
struct TreeMove {
    int from = 0;
    int to = 0;
    int games = 0;
    int blackWins = 0;
    int draws = 0;
    int whiteWins = 0;

    // "11-15", or "15x22" for a capture (squares that are no diagonal neighbours).
    QString text() const;
    // The score of the side to move, a draw counting half, in per cent of the games won, drawn
    // or lost (a game without such a result counts in games only); nothing when there is none.
    std::optional<double> scoreFor(int side) const;
    friend bool operator==(const TreeMove&, const TreeMove&) = default;
};

// The tree at a position: every next move played there in the library's games, most played
// first, then by from square and to square; and the number of games whose main line passes
// through the position (by any order of moves, with the same side to move), a game that ends
// there included.
struct OpeningTreeResult {
    std::vector<TreeMove> moves;
    int games = 0;
    std::optional<QString> error; // the engine's message; nothing was found
};

// The opening explorer over one library: only the games' main lines count, not the analysis in
// their variations. A game counts once under every move it played from the position (a game
// may come to a position twice, with kings), and once in the total. The games are those held by
// MainLines::of(db), brought up to date first; the position's games come from its row of the
// position index, and from the games' starts for the standard start position (which the index
// does not hold) and for set-up starts.
class OpeningTree {
public:
    // db must outlive the tree.
    explicit OpeningTree(Database& db);

    // The tree at a position (side to move included). refresh false reads the main lines as they
    // are held (a window that has just brought them up to date); they must be loaded then.
    OpeningTreeResult at(const Position& position, bool refresh = true);

    // The games that played from..to (standard numbers) from the position on their main lines,
    // each with the entry after which the position stands in it (0 for its start), in the order
    // of their numbers and each game once (at its first visit with that move).
    std::vector<SearchHit> gamesOf(const Position& position, int from, int to, bool refresh = true);

    // The engine's message of the last call that failed.
    const std::optional<QString>& error() const { return m_error; }

private:
    // Calls visit(place, entry, word) for every visit of a held game's main line to the
    // position: the entry after which it stands there and the move word played next, 0 when the
    // main line ends there. False on an engine failure.
    template <typename Visit> bool visits(const Position& position, bool refresh, Visit visit);

    Database& m_db;
    MainLines& m_lines;
    std::optional<QString> m_error;
};

} // namespace cb
