#include "position.h"

#include "moverules.h"
#include "squares.h"

#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace cb {

namespace {

using detail::Bits;

// The library square of the square with standard number bit + 1.
constexpr std::array<int, 32> librarySquareOfBit = [] {
    std::array<int, 32> table{};
    for (int k = 0; k < 32; ++k)
        table[static_cast<std::size_t>(k)] = 11 + (k / 4) * 10 + (3 - k % 4) * 2 + (k / 4) % 2;
    return table;
}();

// Reverses the order of the 32 bits: square n becomes square 33 - n, the board turned half round.
constexpr Bits reversed(Bits b)
{
    b = ((b >> 1) & 0x55555555u) | ((b & 0x55555555u) << 1);
    b = ((b >> 2) & 0x33333333u) | ((b & 0x33333333u) << 2);
    b = ((b >> 4) & 0x0F0F0F0Fu) | ((b & 0x0F0F0F0Fu) << 4);
    b = ((b >> 8) & 0x00FF00FFu) | ((b & 0x00FF00FFu) << 8);
    return (b >> 16) | (b << 16);
}

// Branch-free, as boards are read square by square on every replayed move. Anything but the
// four piece codes reads as an empty square.
inline void place(Position& p, int bit, PieceCode code)
{
    const int c = code;
    p.black |= Bits{c == piece::BlackMan || c == piece::BlackKing} << bit;
    p.white |= Bits{c == piece::WhiteMan || c == piece::WhiteKing} << bit;
    p.kings |= Bits{c == piece::BlackKing || c == piece::WhiteKing} << bit;
}

// rowBitsOfColumns[row parity][column mask]: the row's four square bits, in bit order the
// columns 6, 4, 2, 0 of an even row and 7, 5, 3, 1 of an odd row.
constexpr std::array<std::array<std::uint8_t, 256>, 2> rowBitsOfColumns = [] {
    std::array<std::array<std::uint8_t, 256>, 2> table{};
    for (int parity = 0; parity < 2; ++parity)
        for (unsigned columns = 0; columns < 256; ++columns)
            for (int j = 0; j < 4; ++j)
                if ((columns >> (6 - 2 * j + parity)) & 1u)
                    table[static_cast<std::size_t>(parity)][columns] |= static_cast<std::uint8_t>(1u << j);
    return table;
}();

// Piece codes by (black bit, white bit, king bit) of a square.
constexpr std::array<PieceCode, 8> codeOfBits = {piece::Empty,     piece::BlackMan, piece::WhiteMan,
                                                 piece::Empty,     piece::Empty,    piece::BlackKing,
                                                 piece::WhiteKing, piece::Empty};

} // namespace

Position Position::standardStart()
{
    return Position{0x00000FFFu, 0xFFF00000u, 0, SideBlack};
}

Position Position::fromBoard(const Board& board, int side)
{
    Position p;
    p.side = side;
    for (int bit = 0; bit < 32; ++bit)
        place(p, bit, board[static_cast<std::size_t>(indexFromStandard(bit + 1))]);
    return p;
}

Position Position::fromLibraryBoard(const LibraryBoard& board, int side)
{
    return fromLibraryCells(board.data(), side);
}

Position Position::fromLibraryCells(const PieceCode* cells, int side)
{
    Position p;
    p.side = side;
#if defined(__SSE2__)
    // A board row is 8 adjacent cells (library squares 10(r + 1) + 1 .. + 8): compare a whole row
    // at once, then turn its column mask into the row's four bits.
    const __m128i blackMan = _mm_set1_epi16(piece::BlackMan);
    const __m128i blackKing = _mm_set1_epi16(piece::BlackKing);
    const __m128i whiteMan = _mm_set1_epi16(piece::WhiteMan);
    const __m128i whiteKing = _mm_set1_epi16(piece::WhiteKing);
    for (int row = 0; row < 8; ++row) {
        const __m128i codes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cells + 10 * (row + 1) + 1));
        const __m128i bk = _mm_cmpeq_epi16(codes, blackKing);
        const __m128i wk = _mm_cmpeq_epi16(codes, whiteKing);
        const __m128i black = _mm_or_si128(_mm_cmpeq_epi16(codes, blackMan), bk);
        const __m128i white = _mm_or_si128(_mm_cmpeq_epi16(codes, whiteMan), wk);
        const __m128i king = _mm_or_si128(bk, wk);
        const auto colours = static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(black, white)));
        const auto crowned = static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(king, king)));
        const auto& nibble = rowBitsOfColumns[static_cast<std::size_t>(row % 2)];
        const int shift = 4 * row;
        p.black |= Bits{nibble[colours & 0xFFu]} << shift;
        p.white |= Bits{nibble[colours >> 8]} << shift;
        p.kings |= Bits{nibble[crowned & 0xFFu]} << shift;
    }
#else
    for (int bit = 0; bit < 32; ++bit)
        place(p, bit, cells[librarySquareOfBit[static_cast<std::size_t>(bit)]]);
#endif
    return p;
}

Board Position::toBoard() const
{
    Board board;
    board.fill(piece::Unused);
    for (int n = 1; n <= 32; ++n) board[static_cast<std::size_t>(indexFromStandard(n))] = at(n);
    return board;
}

void Position::writeLibraryBoard(LibraryBoard& board) const
{
    writeLibraryCells(board.data());
}

void Position::writeLibraryCells(PieceCode* cells) const
{
    for (int bit = 0; bit < 32; ++bit)
        cells[librarySquareOfBit[static_cast<std::size_t>(bit)]] =
            codeOfBits[((black >> bit) & 1u) | (((white >> bit) & 1u) << 1) | (((kings >> bit) & 1u) << 2)];
}

PieceCode Position::at(int standardNumber) const
{
    const int bit = standardNumber - 1;
    return codeOfBits[((black >> bit) & 1u) | (((white >> bit) & 1u) << 1) | (((kings >> bit) & 1u) << 2)];
}

int Position::pieceCount(int whichSide) const
{
    return std::popcount(whichSide == SideBlack ? black : white);
}

Position Position::colourReversed() const
{
    return Position{reversed(white), reversed(black), reversed(kings), 1 - side};
}

} // namespace cb
