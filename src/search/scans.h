#pragma once

#include "boardtypes.h"

#include <cstddef>
#include <cstdint>

// The inner loops of the mask and similarity scans over the code columns (codecolumns.h). Each
// marks the rows of one stretch that match, with a test free of branches, so that the compiler
// turns the loop into vector instructions; the caller then visits only the marked rows.
namespace cb::scan {

// flags[i] = 1 when row i matches the mask: (c1 And m1) = p1, (c2 And m2) = p2 and
// (c3 And m3) = p3 for the board's codes p and masks m; 0 otherwise. True when any row matched.
bool markMask(const std::uint32_t* c1, const std::uint32_t* c2, const std::uint32_t* c3, std::size_t rows,
              const PositionCodes& board, std::uint8_t* flags);

// flags[i] = 1 when row i differs from the board's codes in at most threshold squares (the
// position library's countdifferences); a negative threshold matches nothing.
bool markSimilar(const std::uint32_t* c1, const std::uint32_t* c2, const std::uint32_t* c3, std::size_t rows,
                 const Codes& board, int threshold, std::uint8_t* flags);

// The number of squares whose 3-bit fields differ between two code triples, computed as the
// scan does; equal to countDifferences of positioncodes.h.
int differences(std::uint32_t a1, std::uint32_t a2, std::uint32_t a3, std::uint32_t b1, std::uint32_t b2,
                std::uint32_t b3);

} // namespace cb::scan
