#include "movegen.h"

#include "moverules.h"

#include <algorithm>

namespace cb {

namespace {

using detail::Bits;

// Appends moves to a list. A list never overflows: a position within the model's limits has
// far fewer moves than the capacity, and anything past it is dropped rather than written.
struct ListSink {
    MoveList& list;

    void operator()(int from, int to, Bits captured, const std::uint8_t* landings, int jumps)
    {
        if (list.size >= MoveList::Capacity) return;
        Move& m = list.moves[static_cast<std::size_t>(list.size++)];
        m.from = static_cast<std::uint8_t>(from + 1);
        m.to = static_cast<std::uint8_t>(to + 1);
        m.captured = captured;
        // With more than twelve men of a side a capture could in principle be longer than
        // the landing array; its from, to and captured squares are still exact.
        const int kept = std::min<int>(jumps, static_cast<int>(m.landings.size()));
        m.landingCount = static_cast<std::uint8_t>(kept);
        m.landings = {};
        for (int i = 0; i < kept; ++i) m.landings[static_cast<std::size_t>(i)] = landings[i];
    }
};

// Keeps the first move found with the wanted start and final squares.
struct FindSink {
    int from;
    int to;
    bool found = false;
    Bits captured = 0;

    void operator()(int f, int t, Bits c, const std::uint8_t*, int)
    {
        if (found || f != from || t != to) return;
        found = true;
        captured = c;
    }
};

template <int Side, class Sink> void forEachMoveOf(const Position& p, Sink& sink)
{
    if constexpr (Side == SideBlack)
        detail::forEachMove<SideBlack>(p.black, p.white, p.kings, sink);
    else
        detail::forEachMove<SideWhite>(p.white, p.black, p.kings, sink);
}

// Only the moves of one piece are looked at, but a capture elsewhere on the board still
// forbids a step.
template <int Side> bool findMove(const Position& p, int from, int to, Bits& captured)
{
    const Bits own = Side == SideBlack ? p.black : p.white;
    const Bits opp = Side == SideBlack ? p.white : p.black;
    const Bits fromBit = Bits{1} << from;
    if ((own & fromBit) == 0) return false;
    const Bits empty = ~(own | opp);
    const bool king = (p.kings & fromBit) != 0;
    const Bits jumpers = detail::capturers<Side>(own, opp, p.kings, empty);
    if (jumpers != 0) {
        if ((jumpers & fromBit) == 0) return false;
        FindSink sink{from, to};
        detail::CaptureWalk<Side, FindSink> walk(empty | fromBit, sink);
        walk.walk(from, king, opp);
        captured = sink.captured;
        return sink.found;
    }
    const Bits toBit = Bits{1} << to;
    if ((toBit & empty) == 0) return false;
    const auto reaches = [&](detail::Direction d) { return detail::neighbour[d][from] == toBit; };
    captured = 0;
    for (detail::Direction d : detail::forwardDirections<Side>)
        if (reaches(d)) return true;
    if (king)
        for (detail::Direction d : detail::backwardDirections<Side>)
            if (reaches(d)) return true;
    return false;
}

} // namespace

void generateMoves(const Position& position, MoveList& list)
{
    list.size = 0;
    ListSink sink{list};
    if (position.side == SideBlack)
        forEachMoveOf<SideBlack>(position, sink);
    else
        forEachMoveOf<SideWhite>(position, sink);
}

bool playMove(Position& position, int fromStandard, int toStandard)
{
    if (fromStandard < 1 || fromStandard > 32 || toStandard < 1 || toStandard > 32) return false;
    const int from = fromStandard - 1;
    const int to = toStandard - 1;
    Bits captured = 0;
    const bool found = position.side == SideBlack ? findMove<SideBlack>(position, from, to, captured)
                                                  : findMove<SideWhite>(position, from, to, captured);
    if (!found) return false;
    position = detail::afterMove(position, from, to, captured);
    return true;
}

void makeMove(Position& position, const Move& move)
{
    position = detail::afterMove(position, move.from - 1, move.to - 1, move.captured);
}

} // namespace cb
