/*
 * Converts between board indices 0..63, library squares 11..88 and standard numbers 1..32, and
 * between the board forms that use them. Two tables built at compile time link index and standard
 * number, the second being the inverse of the first, so they cannot disagree. Most conversions
 * only assert their range, while standardFromIndex and standardFromLibrary answer 0 for bad input.
 */
#include "squares.h"

#include <cassert>

namespace cb {

namespace {

// Standard number by board index (0 on light squares), rank 1 first: square 1 is g1, 4 is a1,
// 5 is h2, 29 is h8 and 32 is b8.
constexpr std::array<int, 64> standardByIndex = [] {
    std::array<int, 64> table{};
    for (int n = 1; n <= 32; ++n) {
        // For n = 5, k is 4, row 1 and column 7, so the entry goes to index 15, which is h2.
        const int k = n - 1;
        const int row = k / 4;
        // Even rows hold columns 6, 4, 2, 0 and odd rows 7, 5, 3, 1, in number order.
        const int column = (3 - k % 4) * 2 + (row % 2);
        table[static_cast<std::size_t>(8 * row + column)] = n;
    }
    return table;
}();

// Entry 0 is only filler: its value 0 is also the real index of a1, so number 0 must not be looked
// up.
constexpr std::array<int, 33> indexByStandard = [] {
    std::array<int, 33> table{};
    for (int i = 0; i < 64; ++i) {
        if (standardByIndex[static_cast<std::size_t>(i)] != 0)
            table[static_cast<std::size_t>(standardByIndex[static_cast<std::size_t>(i)])] = i;
    }
    return table;
}();

// Digits are piece codes plus 3. '2' is left out because it would mean -1, which is no piece code.
constexpr bool isDigitCode(char c)
{
    return c == '0' || c == '1' || c == '3' || c == '4' || c == '5' || c == '6';
}

} // namespace

bool isPlayable(int boardIndex)
{
    // The range test matters for negatives too: -9 would otherwise pass, as -1 + -1 is even.
    return boardIndex >= 0 && boardIndex < 64 && (boardIndex / 8 + boardIndex % 8) % 2 == 0;
}

int libraryFromIndex(int boardIndex)
{
    assert(boardIndex >= 0 && boardIndex < 64);
    // Rows and columns count from 1 here, leaving a border around the board: index 15 becomes 28.
    return (boardIndex / 8 + 1) * 10 + boardIndex % 8 + 1;
}

int indexFromLibrary(int librarySquare)
{
    // Border cells such as 20 or 29 break this precondition; standardFromLibrary filters them
    // before calling.
    assert(librarySquare >= 11 && librarySquare <= 88 && librarySquare % 10 >= 1 && librarySquare % 10 <= 8);
    return (librarySquare / 10 - 1) * 8 + librarySquare % 10 - 1;
}

int libraryFromStandard(int standardNumber)
{
    assert(standardNumber >= 1 && standardNumber <= 32);
    const int k = standardNumber - 1;
    // Same row and column rule as standardByIndex, so both must change together: number 5 gives 11
    // + 10 + 6 + 1 = 28.
    return 11 + (k / 4) * 10 + (3 - k % 4) * 2 + (k / 4) % 2;
}

int standardFromIndex(int boardIndex)
{
    if (boardIndex < 0 || boardIndex >= 64) return 0;
    return standardByIndex[static_cast<std::size_t>(boardIndex)];
}

int indexFromStandard(int standardNumber)
{
    assert(standardNumber >= 1 && standardNumber <= 32);
    return indexByStandard[static_cast<std::size_t>(standardNumber)];
}

int standardFromLibrary(int librarySquare)
{
    // Any value may arrive here from outside (a move's squares), so everything off the
    // inner 8 x 8 cells maps to 0.
    if (librarySquare < 11 || librarySquare > 88) return 0;
    const int column = librarySquare % 10;
    if (column < 1 || column > 8) return 0;
    return standardByIndex[static_cast<std::size_t>(indexFromLibrary(librarySquare))];
}

int viewToBoard(int viewIndex, bool rotated)
{
    // The mapping is its own inverse, so it also turns a board index into a view index.
    return rotated ? 63 - viewIndex : viewIndex;
}

Board standardStartBoard()
{
    Board board{};
    for (int i = 0; i < 64; ++i) {
        const int n = standardByIndex[static_cast<std::size_t>(i)];
        PieceCode code = piece::Unused;
        // Numbers 13 to 20 are the empty middle rows, and 0 is a light square, which keeps Unused.
        if (n >= 1 && n <= 12)
            code = piece::BlackMan;
        else if (n >= 21)
            code = piece::WhiteMan;
        else if (n != 0)
            code = piece::Empty;
        board[static_cast<std::size_t>(i)] = code;
    }
    return board;
}

std::string boardDigitString(const Board& board)
{
    std::string digits(64, '4');
    // Codes -3..3 become '0'..'6'; a value outside that range would give a string the parser
    // refuses.
    for (std::size_t i = 0; i < 64; ++i) digits[i] = static_cast<char>('0' + board[i] + 3);
    return digits;
}

std::optional<Board> boardFromDigitString(std::string_view digits)
{
    if (digits.size() != 64) return std::nullopt;
    Board board{};
    for (std::size_t i = 0; i < 64; ++i) {
        // One bad character rejects the whole string. Only the codes are checked, not whether a
        // piece stands on a dark square.
        if (!isDigitCode(digits[i])) return std::nullopt;
        board[i] = static_cast<PieceCode>(digits[i] - '0' - 3);
    }
    return board;
}

void toLibraryBoard(const Board& board, LibraryBoard& library)
{
    // Only the 64 inner cells are written, so the border must already be filled, as
    // emptyLibraryBoard does.
    for (int i = 0; i < 64; ++i)
        library[static_cast<std::size_t>(libraryFromIndex(i))] = board[static_cast<std::size_t>(i)];
}

void fromLibraryBoard(const LibraryBoard& library, Board& board)
{
    for (int i = 0; i < 64; ++i) {
        const PieceCode code = library[static_cast<std::size_t>(libraryFromIndex(i))];
        // Unused cells leave the target as it was, so board must hold valid contents beforehand.
        if (code != piece::Unused) board[static_cast<std::size_t>(i)] = code;
    }
}

LibraryBoard emptyLibraryBoard()
{
    LibraryBoard library;
    library.fill(piece::Unused);
    return library;
}

} // namespace cb
