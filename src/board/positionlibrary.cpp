/*
 * Adapts plain 16-bit and 32-bit arguments to the rules engine and the position codes. Boards are
 * read into a Position, handled there and written back, with results returned through reference
 * parameters. No state is kept between calls.
 */
#include "positionlibrary.h"

#include "movegen.h"
#include "positioncodes.h"
#include "squares.h"

namespace cb::poslib {

namespace {

void writeOut(const PositionCodes& codes, std::int32_t& p1, std::int32_t& p2, std::int32_t& p3)
{
    p1 = codes.position.c1;
    p2 = codes.position.c2;
    p3 = codes.position.c3;
}

// The callers hold the side as a 16-bit number; anything but Black is White here.
int sideOf(std::int16_t side)
{
    return side == SideBlack ? SideBlack : SideWhite;
}

} // namespace

void encode(std::int16_t side, const std::int16_t* board, std::int32_t& p1, std::int32_t& p2,
            std::int32_t& p3, std::int32_t& m1, std::int32_t& m2, std::int32_t& m3)
{
    // The side decides whether the board is turned before coding, so the same cells generally give
    // other codes for White than for Black.
    const PositionCodes codes = cb::encode(Position::fromLibraryCells(board, sideOf(side)));
    writeOut(codes, p1, p2, p3);
    m1 = codes.mask.c1;
    m2 = codes.mask.c2;
    m3 = codes.mask.c3;
}

void decode(std::int16_t side, std::int16_t* board, const std::int32_t& p1, const std::int32_t& p2,
            const std::int32_t& p3)
{
    // The codes do not tell whose move it is; the wrong side yields the half-turned board with
    // colours exchanged.
    cb::decode(Codes{p1, p2, p3}, sideOf(side)).writeLibraryCells(board);
}

void updatemove(std::int16_t side, std::int16_t from, std::int16_t to, std::int16_t* board, std::int16_t*,
                std::int16_t& legal, std::int16_t&, std::int32_t& p1, std::int32_t& p2, std::int32_t& p3)
{
    // Cleared first, so the early return below reports an illegal move with the board and p1 to p3
    // untouched.
    legal = 0;
    Position position = Position::fromLibraryCells(board, sideOf(side));
    // standardFromLibrary gives 0 (refused by playMove) for border cells, light squares and
    // anything outside the board.
    if (!playMove(position, standardFromLibrary(from), standardFromLibrary(to))) return;
    position.writeLibraryCells(board);
    // These codes follow position.side as playMove leaves it, not the side argument.
    writeOut(cb::encode(position), p1, p2, p3);
    legal = 1;
}

void countdifferences(std::int32_t s1, std::int32_t s2, std::int32_t s3, std::int32_t c1, std::int32_t c2,
                      std::int32_t c3, std::int16_t, std::int16_t& count)
{
    // At most 32 squares can differ, so the narrowing loses nothing. The limit is left for the
    // caller to compare.
    count = static_cast<std::int16_t>(countDifferences(Codes{s1, s2, s3}, Codes{c1, c2, c3}));
}

void accumulateall(std::int32_t p1, std::int32_t p2, std::int32_t p3, std::int32_t* counters)
{
    // Counters are added to, not cleared, so the caller must zero them before the first position.
    accumulate(Codes{p1, p2, p3}, counters);
}

std::int16_t max(std::int16_t a, std::int16_t b)
{
    return a > b ? a : b;
}

std::int16_t min(std::int16_t a, std::int16_t b)
{
    return a < b ? a : b;
}

} // namespace cb::poslib
