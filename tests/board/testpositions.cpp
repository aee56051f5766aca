/*
 * Supplies positions to the board tests, either parsed from a FEN text or drawn from a seeded
 * generator.
 */
#include "testpositions.h"

#include "fen.h"

#include <gtest/gtest.h>

#include <random>

namespace cb::test {

Position fromFen(const std::string& text)
{
    Position p;
    const auto error = parseFen(text, p);
    EXPECT_FALSE(error.has_value()) << text << ": " << error.value_or("");
    return p;
}

std::vector<Position> randomLegalPositions(int count, std::uint32_t seed)
{
    // The standard fixes the output of mt19937 but not that of the distributions, so a seed
    // repeats its positions only with the same standard library.
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> pieceCount(0, 12);
    std::uniform_int_distribution<int> square(0, 31);
    std::bernoulli_distribution king(0.3);
    std::vector<Position> positions;
    positions.reserve(static_cast<std::size_t>(count));
    while (static_cast<int>(positions.size()) < count) {
        Position p;
        // Taken from the number of positions kept, so a discarded empty board does not disturb the
        // alternation.
        p.side = static_cast<int>(positions.size() % 2);
        for (int side : {SideBlack, SideWhite}) {
            const std::uint32_t crownRow = side == SideBlack ? 0xF0000000u : 0x0000000Fu;
            for (int placed = 0, wanted = pieceCount(random); placed < wanted;) {
                const std::uint32_t mask = std::uint32_t{1} << square(random);
                // An occupied square is drawn again without counting. This ends, since at most 24
                // of the 32 squares are ever filled.
                if (((p.black | p.white) & mask) != 0) continue;
                // The random draw comes first so that it happens for every piece; swapping the
                // operands would change the sequence for a given seed.
                const bool isKing = king(random) || (mask & crownRow) != 0;
                (side == SideBlack ? p.black : p.white) |= mask;
                if (isKing) p.kings |= mask;
                ++placed;
            }
        }
        if ((p.black | p.white) != 0) positions.push_back(p);
    }
    return positions;
}

} // namespace cb::test
