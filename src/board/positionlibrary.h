#pragma once

#include <cstdint>

// The position library's seven operations over the 100-cell library board, with the
// arguments in the order the rest of the system calls them. A thin layer over the rules
// engine (movegen.h) and the codes (positioncodes.h). Side: 0 Black, 1 White. Border cells
// hold 1 and are never changed.
namespace cb::poslib {

void encode(std::int16_t side, const std::int16_t* board,
            std::int32_t& p1, std::int32_t& p2, std::int32_t& p3,
            std::int32_t& m1, std::int32_t& m2, std::int32_t& m3);

// Writes the position into the 32 playable cells (0, +-2, +-3).
void decode(std::int16_t side, std::int16_t* board,
            const std::int32_t& p1, const std::int32_t& p2, const std::int32_t& p3);

// legal = 0: the move from..to (library squares) is illegal for that side there and nothing
// changes. Otherwise the board holds the position after the move and p1..p3 its codes.
// The work list (48 entries) and work value are not read.
void updatemove(std::int16_t side, std::int16_t from, std::int16_t to, std::int16_t* board,
                std::int16_t* workList, std::int16_t& legal, std::int16_t& workValue,
                std::int32_t& p1, std::int32_t& p2, std::int32_t& p3);

// count = number of squares in which the two positions differ; count <= limit is a match.
void countdifferences(std::int32_t s1, std::int32_t s2, std::int32_t s3,
                      std::int32_t c1, std::int32_t c2, std::int32_t c3,
                      std::int16_t limit, std::int16_t& count);

// Adds the position's pieces to the 160 placement counters (see positioncodes.h).
void accumulateall(std::int32_t p1, std::int32_t p2, std::int32_t p3, std::int32_t* counters);

std::int16_t max(std::int16_t a, std::int16_t b);
std::int16_t min(std::int16_t a, std::int16_t b);

} // namespace cb::poslib
