/*
 * Counts move-tree leaves by recursion: perft picks the side at the root, and perftFrom plays each
 * move and recurses for the other side. The last ply is only counted by countMoves, so no
 * positions are built for the leaves.
 */
#include "perft.h"

#include "moverules.h"

#include <bit>

namespace cb {

namespace {

using detail::Bits;

template <int Side> Bits ownOf(const Position& p)
{
    return Side == SideBlack ? p.black : p.white;
}

template <int Side> Bits oppOf(const Position& p)
{
    return Side == SideBlack ? p.white : p.black;
}

// The number of legal moves, without making them: steps are counted a direction at a time;
// captures are walked, since every sequence counts.
template <int Side> std::uint64_t countMoves(const Position& p)
{
    const Bits own = ownOf<Side>(p);
    const Bits opp = oppOf<Side>(p);
    const Bits empty = ~(own | opp);
    // Capturing is compulsory: once one piece can capture, the steps below are not counted.
    Bits jumpers = detail::capturers<Side>(own, opp, p.kings, empty);
    if (jumpers != 0) {
        std::uint64_t count = 0;
        auto sink = [&count](int, int, Bits, const std::uint8_t*, int) { ++count; };
        while (jumpers != 0) {
            const int from = detail::bitIndex(jumpers);
            jumpers &= jumpers - 1;
            // The jumper has left its start square, so that square counts as empty and a sequence
            // may cross it or end there.
            detail::CaptureWalk<Side, decltype(sink)> walk(empty | (Bits{1} << from), sink);
            walk.walk(from, ((p.kings >> from) & 1) != 0, opp);
        }
        return count;
    }
    int count = 0;
    // Each direction needs its own popcount, because two pieces may step to the same square and a
    // merged target set would count them once.
    for (detail::Direction d : detail::forwardDirections<Side>)
        count += std::popcount(detail::shift(d, own) & empty);
    const Bits ownKings = own & p.kings;
    if (ownKings != 0)
        for (detail::Direction d : detail::backwardDirections<Side>)
            count += std::popcount(detail::shift(d, ownKings) & empty);
    return static_cast<std::uint64_t>(count);
}

template <int Side> std::uint64_t perftFrom(const Position& p, int depth)
{
    // Needs depth of at least 1, which perft ensures by answering smaller depths itself.
    if (depth == 1) return countMoves<Side>(p);
    std::uint64_t total = 0;
    auto sink = [&](int from, int to, Bits captured, const std::uint8_t*, int) {
        total += perftFrom<1 - Side>(detail::afterMove(p, from, to, captured), depth - 1);
    };
    // With no legal move the sink is not called and the total stays 0, so a game that ends early
    // adds no leaf.
    detail::forEachMove<Side>(ownOf<Side>(p), oppOf<Side>(p), p.kings, sink);
    return total;
}

} // namespace

std::uint64_t perft(const Position& position, int depth)
{
    if (depth <= 0) return 1;
    return position.side == SideBlack ? perftFrom<SideBlack>(position, depth)
                                      : perftFrom<SideWhite>(position, depth);
}

} // namespace cb
