#include "positionwalk.h"

#include "gametree.h"
#include "movegen.h"
#include "squares.h"

namespace cb {

bool playListMove(Position& position, int fromLibrary, int toLibrary)
{
    return playMove(position, standardFromLibrary(fromLibrary), standardFromLibrary(toLibrary));
}

std::optional<int> positionsAfterEntries(const GameTree& moves, const Position& start,
                                         std::vector<Position>& after)
{
    const int n = moves.moveCount();
    after.assign(static_cast<std::size_t>(n) + 1, start);

    // Per level, the position before and after the latest move of that level. Between the latest
    // move of a level and the next one of the same level lie only deeper entries, so the latest
    // is the previous move of the same line. The root counts as a trunk move leading to start.
    const std::size_t levels = static_cast<std::size_t>(moves.deepestLevel()) + 2;
    std::vector<Position> before(levels, start);
    std::vector<Position> last(levels, start);
    int previousLevel = 1;
    for (int e = 1; e <= n; ++e) {
        const MoveEntry& entry = moves.entry(e);
        const std::size_t l = entry.level;
        // A deeper entry starts an alternative to the entry before it: same position before.
        Position p = static_cast<int>(l) > previousLevel ? before[l - 1] : last[l];
        before[l] = p;
        if (!playListMove(p, entry.from, entry.to)) return e;
        last[l] = p;
        after[static_cast<std::size_t>(e)] = p;
        previousLevel = static_cast<int>(l);
    }
    return std::nullopt;
}

} // namespace cb
