#include "positioncodes.h"

#include <array>
#include <bit>

namespace cb {

namespace {

// The 96 code bits as one number: bits 0-31 code 1, 32-63 code 2, 64-95 code 3.
__extension__ using Wide = unsigned __int128;

using Bits = std::uint32_t;

// spreadByte[b]: bit i of b moved to bit 3i, for eight squares at a time.
constexpr std::array<std::uint32_t, 256> spreadByte = [] {
    std::array<std::uint32_t, 256> table{};
    for (unsigned b = 0; b < 256; ++b)
        for (unsigned i = 0; i < 8; ++i)
            if ((b >> i) & 1u) table[b] |= 1u << (3 * i);
    return table;
}();

// Four 24-bit groups (eight squares each) put side by side: group k at bits 24k .. 24k + 23.
// The shifts are constants, which keeps the 128-bit arithmetic cheap.
Wide assemble(std::uint64_t g0, std::uint64_t g1, std::uint64_t g2, std::uint64_t g3)
{
    const std::uint64_t low = g0 | (g1 << 24) | (g2 << 48);
    const std::uint64_t high = (g2 >> 16) | (g3 << 8);
    return Wide{low} | (Wide{high} << 64);
}

// Every square's field from three square sets: field bit 0 from a, bit 1 from b, bit 2 from c.
Wide fields(Bits a, Bits b, Bits c)
{
    const auto group = [&](int k) -> std::uint64_t {
        const int shift = 8 * k;
        return spreadByte[(a >> shift) & 0xFFu] | (spreadByte[(b >> shift) & 0xFFu] << 1) |
               (spreadByte[(c >> shift) & 0xFFu] << 2);
    };
    return assemble(group(0), group(1), group(2), group(3));
}

constexpr Wide lowFieldBits = [] {
    Wide w = 0;
    for (int n = 0; n < 32; ++n) w |= Wide{1} << (3 * n);
    return w;
}();

Wide toWide(const Codes& c)
{
    return Wide{static_cast<std::uint32_t>(c.c1)} | (Wide{static_cast<std::uint32_t>(c.c2)} << 32) |
           (Wide{static_cast<std::uint32_t>(c.c3)} << 64);
}

Codes toCodes(Wide w)
{
    return Codes{static_cast<std::int32_t>(static_cast<std::uint32_t>(w)),
                 static_cast<std::int32_t>(static_cast<std::uint32_t>(w >> 32)),
                 static_cast<std::int32_t>(static_cast<std::uint32_t>(w >> 64))};
}

unsigned field(Wide w, int bit)
{
    return static_cast<unsigned>(w >> (3 * bit)) & 7u;
}

// The Black-to-move board of the codes. Field values 5 to 7 never come from encode; they
// read as empty squares.
Position canonicalFrom(const Codes& codes)
{
    // For field values 0 empty, 1 black man, 2 black king, 3 white man, 4 white king:
    // bit 0 black, bit 1 white, bit 2 king.
    static constexpr std::array<unsigned, 8> kindOfField = {0, 1, 1 | 4, 2, 2 | 4, 0, 0, 0};
    const Wide w = toWide(codes);
    Position p;
    for (int bit = 0; bit < 32; ++bit) {
        const unsigned kind = kindOfField[field(w, bit)];
        p.black |= Bits{kind & 1u} << bit;
        p.white |= Bits{(kind >> 1) & 1u} << bit;
        p.kings |= Bits{(kind >> 2) & 1u} << bit;
    }
    return p;
}

} // namespace

PositionCodes encode(const Position& position)
{
    const Position p = position.side == SideBlack ? position : position.colourReversed();
    const Bits blackMen = p.black & ~p.kings;
    const Bits blackKings = p.black & p.kings;
    const Bits whiteMen = p.white & ~p.kings;
    const Bits whiteKings = p.white & p.kings;
    // Field bit 0 is set for values 1 and 3, bit 1 for 2 and 3, bit 2 for 4.
    const Bits occupied = p.black | p.white;
    return PositionCodes{toCodes(fields(blackMen | whiteMen, blackKings | whiteMen, whiteKings)),
                         toCodes(fields(occupied, occupied, occupied))};
}

Position decode(const Codes& codes, int side)
{
    const Position p = canonicalFrom(codes);
    return side == SideBlack ? p : p.colourReversed();
}

int countDifferences(const Codes& a, const Codes& b)
{
    const Wide x = toWide(a) ^ toWide(b);
    const Wide differing = (x | (x >> 1) | (x >> 2)) & lowFieldBits;
    return std::popcount(static_cast<std::uint64_t>(differing)) +
           std::popcount(static_cast<std::uint64_t>(differing >> 64));
}

void accumulate(const Codes& codes, std::int32_t* counters160)
{
    // Counter groups by field value: empty, black men, black kings, then white kings before
    // white men, the order of the placement statistics.
    static constexpr std::array<int, 8> groupOfField = {0, 1, 2, 4, 3, 0, 0, 0};
    const Wide w = toWide(codes);
    for (int bit = 0; bit < 32; ++bit) ++counters160[groupOfField[field(w, bit)] * 32 + bit];
}

} // namespace cb
