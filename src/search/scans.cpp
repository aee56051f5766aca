#include "scans.h"

namespace cb::scan {
namespace {

// Three bits per square, square n at bits 3(n-1) .. 3(n-1)+2 of the 96 bits: squares 1-10 lie in
// the first word (bits 0-29), square 11 takes bits 30-31 of the first and bit 0 of the second,
// squares 12-21 bits 1-30 of the second, square 22 bit 31 of the second and bits 0-1 of the
// third, squares 23-32 bits 2-31 of the third.
constexpr std::uint32_t FieldLowBits = 0x09249249; // bits 0, 3, ..., 27: ten fields

// The number of differing fields among ten whose lowest bits are at 0, 3, ..., 27 of x (the
// other bits of x beyond bit 29 ignored), by shifts and adds only, which vector units have.
inline std::uint32_t tenFields(std::uint32_t x)
{
    std::uint32_t v = (x | (x >> 1) | (x >> 2)) & FieldLowBits;
    // Pairs of fields into 6-bit groups at 0, 6, ..., 24, then the groups summed.
    v = (v + (v >> 3)) & 0x030C30C3;
    v = v + (v >> 6);
    v = v + (v >> 12);
    v = v + (v >> 24);
    return v & 0x3F;
}

inline std::uint32_t countFields(std::uint32_t x1, std::uint32_t x2, std::uint32_t x3)
{
    const std::uint32_t square11 = ((x1 >> 30) | (x2 & 1)) != 0;
    const std::uint32_t square22 = ((x2 >> 31) | (x3 & 3)) != 0;
    return tenFields(x1) + tenFields(x2 >> 1) + tenFields(x3 >> 2) + square11 + square22;
}

} // namespace

int differences(std::uint32_t a1, std::uint32_t a2, std::uint32_t a3, std::uint32_t b1, std::uint32_t b2,
                std::uint32_t b3)
{
    return static_cast<int>(countFields(a1 ^ b1, a2 ^ b2, a3 ^ b3));
}

// Each loop is built twice, for the vector units every x86-64 processor has and for the wider
// ones of most; the program takes the better one its processor runs.
#if defined(__x86_64__) && defined(__GNUC__)
#define CB_SCAN_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define CB_SCAN_CLONES
#endif

CB_SCAN_CLONES
bool markMask(const std::uint32_t* __restrict c1, const std::uint32_t* __restrict c2,
              const std::uint32_t* __restrict c3, std::size_t rows, const PositionCodes& board,
              std::uint8_t* __restrict flags)
{
    const std::uint32_t p1 = static_cast<std::uint32_t>(board.position.c1);
    const std::uint32_t p2 = static_cast<std::uint32_t>(board.position.c2);
    const std::uint32_t p3 = static_cast<std::uint32_t>(board.position.c3);
    const std::uint32_t m1 = static_cast<std::uint32_t>(board.mask.c1);
    const std::uint32_t m2 = static_cast<std::uint32_t>(board.mask.c2);
    const std::uint32_t m3 = static_cast<std::uint32_t>(board.mask.c3);
    std::uint8_t any = 0;
    for (std::size_t i = 0; i < rows; ++i) {
        const std::uint32_t off = ((c1[i] & m1) ^ p1) | ((c2[i] & m2) ^ p2) | ((c3[i] & m3) ^ p3);
        const std::uint8_t hit = off == 0;
        flags[i] = hit;
        any |= hit;
    }
    return any != 0;
}

CB_SCAN_CLONES
bool markSimilar(const std::uint32_t* __restrict c1, const std::uint32_t* __restrict c2,
                 const std::uint32_t* __restrict c3, std::size_t rows, const Codes& board, int threshold,
                 std::uint8_t* __restrict flags)
{
    if (threshold < 0) {
        for (std::size_t i = 0; i < rows; ++i) flags[i] = 0;
        return false;
    }
    const std::uint32_t b1 = static_cast<std::uint32_t>(board.c1);
    const std::uint32_t b2 = static_cast<std::uint32_t>(board.c2);
    const std::uint32_t b3 = static_cast<std::uint32_t>(board.c3);
    const std::uint32_t limit = static_cast<std::uint32_t>(threshold);
    std::uint8_t any = 0;
    for (std::size_t i = 0; i < rows; ++i) {
        const std::uint8_t hit = countFields(c1[i] ^ b1, c2[i] ^ b2, c3[i] ^ b3) <= limit;
        flags[i] = hit;
        any |= hit;
    }
    return any != 0;
}

} // namespace cb::scan
