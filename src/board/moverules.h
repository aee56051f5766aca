#pragma once

// The rules engine's inner workings, shared by movegen.cpp, perft.cpp and the position codes.
// Not part of the board model's interface.
//
// Bit layout: bit n - 1 is the square with standard number n, so bits 4r .. 4r + 3 hold row r
// (rank r + 1). Even rows hold columns 6, 4, 2, 0 and odd rows 7, 5, 3, 1, in bit order. One
// step toward rank 8 adds 4 or 3 (odd rows) / 5 (even rows); one step toward rank 1 subtracts
// 4 or 5 (odd rows) / 3 (even rows); the masks keep a step from wrapping round a board edge.

#include "position.h"

#include <array>
#include <bit>
#include <cstdint>

namespace cb::detail {

using Bits = std::uint32_t;

inline constexpr Bits EvenRows = 0x0F0F0F0Fu;
inline constexpr Bits OddRows = 0xF0F0F0F0u;
inline constexpr Bits FirstInRow = 0x11111111u; // column 6 of even rows, column 7 of odd rows
inline constexpr Bits LastInRow = 0x88888888u;  // column 0 of even rows, column 1 of odd rows

// The row on which a man of each side is crowned: rank 8 for Black, rank 1 for White.
inline constexpr std::array<Bits, 2> CrownRow = {0xF0000000u, 0x0000000Fu};

// North is toward rank 8 (Black's forward), east toward file h. The order is the order in
// which moves are listed: it gives ascending destination squares for each piece.
enum Direction : int { SouthEast = 0, SouthWest = 1, NorthEast = 2, NorthWest = 3 };

constexpr Bits shift(Direction d, Bits b)
{
    switch (d) {
    case NorthEast:
        return ((b & EvenRows) << 4) | ((b & OddRows & ~FirstInRow) << 3);
    case NorthWest:
        return ((b & EvenRows & ~LastInRow) << 5) | ((b & OddRows) << 4);
    case SouthEast:
        return ((b & EvenRows) >> 4) | ((b & OddRows & ~FirstInRow) >> 5);
    case SouthWest:
        return ((b & EvenRows & ~LastInRow) >> 3) | ((b & OddRows) >> 4);
    }
    return 0;
}

constexpr Direction opposite(Direction d)
{
    switch (d) {
    case NorthEast:
        return SouthWest;
    case NorthWest:
        return SouthEast;
    case SouthEast:
        return NorthWest;
    case SouthWest:
        return NorthEast;
    }
    return d;
}

using SquareTable = std::array<std::array<Bits, 32>, 4>;

// neighbour[d][s]: the square one step from bit s in direction d (0 off the board);
// jumpLanding[d][s]: the square two steps away, where a jump lands.
inline constexpr SquareTable neighbour = [] {
    SquareTable t{};
    for (int d = 0; d < 4; ++d)
        for (int s = 0; s < 32; ++s) t[d][s] = shift(static_cast<Direction>(d), Bits{1} << s);
    return t;
}();

inline constexpr SquareTable jumpLanding = [] {
    SquareTable t{};
    for (int d = 0; d < 4; ++d)
        for (int s = 0; s < 32; ++s) t[d][s] = shift(static_cast<Direction>(d), neighbour[d][s]);
    return t;
}();

// Men of Black move north, men of White south; kings use all four directions.
template <int Side>
inline constexpr std::array<Direction, 2> forwardDirections =
    Side == SideBlack ? std::array<Direction, 2>{NorthEast, NorthWest}
                      : std::array<Direction, 2>{SouthEast, SouthWest};
template <int Side>
inline constexpr std::array<Direction, 2> backwardDirections =
    Side == SideBlack ? std::array<Direction, 2>{SouthEast, SouthWest}
                      : std::array<Direction, 2>{NorthEast, NorthWest};

inline int bitIndex(Bits b)
{
    return std::countr_zero(b);
}

// The pieces of the side to move that can make a capture.
template <int Side> inline Bits capturers(Bits own, Bits opp, Bits kings, Bits empty)
{
    Bits found = 0;
    for (Direction d : forwardDirections<Side>) {
        const Direction back = opposite(d);
        found |= shift(back, shift(back, empty) & opp) & own;
    }
    const Bits ownKings = own & kings;
    if (ownKings != 0) {
        for (Direction d : backwardDirections<Side>) {
            const Direction back = opposite(d);
            found |= shift(back, shift(back, empty) & opp) & ownKings;
        }
    }
    return found;
}

// Walks every complete capture sequence of the piece on bit `from`. For each one the sink gets
// (from, final square, captured squares, landing squares as standard numbers, jump count).
// Captured men stay on the board until the move ends, which for short-range pieces is the
// same as taking them at once: a landing square is never a captured piece's square.
template <int Side, class Sink> class CaptureWalk {
public:
    CaptureWalk(Bits empty, Sink& sink) : m_empty(empty), m_sink(sink) {}

    void walk(int from, bool king, Bits opp)
    {
        m_from = from;
        if (king)
            extend<true>(from, opp, 0, 0);
        else
            extend<false>(from, opp, 0, 0);
    }

private:
    template <bool King> void extend(int at, Bits opp, Bits captured, int jumps)
    {
        bool extended = false;
        const auto tryJump = [&](Direction d) {
            const Bits over = neighbour[d][at] & opp;
            if (over == 0) return;
            const Bits land = jumpLanding[d][at] & m_empty;
            if (land == 0) return;
            extended = true;
            const int to = bitIndex(land);
            m_landings[static_cast<std::size_t>(jumps)] = static_cast<std::uint8_t>(to + 1);
            // A man that reaches the crowning row is crowned and his move ends there.
            if (!King && (land & CrownRow[Side]) != 0)
                m_sink(m_from, to, captured | over, m_landings.data(), jumps + 1);
            else
                extend<King>(to, opp & ~over, captured | over, jumps + 1);
        };
        if constexpr (King) {
            for (int d = 0; d < 4; ++d) tryJump(static_cast<Direction>(d));
        } else {
            for (Direction d : forwardDirections<Side>) tryJump(d);
        }
        if (!extended && jumps > 0) m_sink(m_from, at, captured, m_landings.data(), jumps);
    }

    Bits m_empty;
    Sink& m_sink;
    int m_from = 0;
    std::array<std::uint8_t, 32> m_landings{};
};

// Calls sink(from, to, captured, landings, jumps) for every legal move of the side to move:
// all capture sequences when there is a capture, otherwise every step (jumps 0). Pieces in
// ascending square order, each piece's moves in direction order.
template <int Side, class Sink> inline void forEachMove(Bits own, Bits opp, Bits kings, Sink& sink)
{
    const Bits empty = ~(own | opp);
    Bits jumpers = capturers<Side>(own, opp, kings, empty);
    if (jumpers != 0) {
        while (jumpers != 0) {
            const int from = bitIndex(jumpers);
            jumpers &= jumpers - 1;
            // The capturing piece has left its square, so a king may come back to it.
            CaptureWalk<Side, Sink> walk(empty | (Bits{1} << from), sink);
            walk.walk(from, ((kings >> from) & 1) != 0, opp);
        }
        return;
    }
    const auto stepTo = [&](int from, Direction d) {
        const Bits target = neighbour[d][from] & empty;
        if (target != 0) sink(from, bitIndex(target), Bits{0}, nullptr, 0);
    };
    Bits pieces = own;
    while (pieces != 0) {
        const int from = bitIndex(pieces);
        pieces &= pieces - 1;
        if ((kings >> from) & 1) {
            for (int d = 0; d < 4; ++d) stepTo(from, static_cast<Direction>(d));
        } else {
            for (Direction d : forwardDirections<Side>) stepTo(from, d);
        }
    }
}

// The position after a move of the side to move (from, to: bit indexes; from may equal to
// when a king's capture comes back to its start).
inline Position afterMove(const Position& p, int from, int to, Bits captured)
{
    Position next = p;
    const Bits fromBit = Bits{1} << from;
    const Bits toBit = Bits{1} << to;
    Bits& own = p.side == SideBlack ? next.black : next.white;
    Bits& opp = p.side == SideBlack ? next.white : next.black;
    own = (own & ~fromBit) | toBit;
    opp &= ~captured;
    Bits kings = next.kings & ~captured;
    if ((kings & fromBit) != 0)
        kings = (kings & ~fromBit) | toBit;
    else if ((toBit & CrownRow[static_cast<std::size_t>(p.side)]) != 0)
        kings |= toBit;
    next.kings = kings;
    next.side = 1 - p.side;
    return next;
}

} // namespace cb::detail
