/*
 * Converts between FEN text and a position held as bit masks, where bit n - 1 stands for square n.
 * Reading splits the text at colons into the side to move and the piece lists, then each list at
 * commas into squares or ranges, and passes the first error message straight up to the caller.
 * Writing goes through the squares in ascending order. The limits on piece numbers are a separate
 * check, which reading does not make.
 */
#include "fen.h"

#include <cctype>
#include <charconv>

namespace cb {

namespace {

// The result is a view into the caller's text, so that text must outlive it. The casts are needed
// because isspace is undefined for negative char values.
std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

std::string quoted(std::string_view s)
{
    return "\"" + std::string(s) + "\"";
}

// The side letter of the side-to-move field or of a piece list: 0 Black, 1 White, -1 neither.
int sideOfLetter(char c)
{
    switch (c) {
    case 'B':
    case 'b':
        return SideBlack;
    case 'W':
    case 'w':
        return SideWhite;
    default:
        return -1;
    }
}

char letterOf(int side)
{
    return side == SideBlack ? 'B' : 'W';
}

// One square number of an entry; entry is the whole entry, for the message.
std::optional<std::string> parseSquare(std::string_view text, std::string_view entry, int& square)
{
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, square);
    // The number must fill the whole text: "12x" stops early and is refused here, as is a number
    // too large for an int. A negative one, as in "1--5", parses and fails the range check below.
    if (text.empty() || error != std::errc() || stop != end)
        return quoted(entry) + " is not a square number or a range of squares";
    if (square < 1 || square > 32) return "square " + std::string(text) + " is not on the board (1-32)";
    return std::nullopt;
}

// Reads one piece list ("W21,22,K30" without its letter, or "B1-12") into the position.
std::optional<std::string> parsePieces(std::string_view list, int side, Position& p)
{
    const char letter = letterOf(side);
    list = trimmed(list);
    // A letter with nothing after it is a side without pieces. Only the whole list may be empty:
    // "W21," fails in the loop, because an empty entry follows the comma.
    if (list.empty()) return std::nullopt;
    while (true) {
        const std::size_t comma = list.find(',');
        const std::string_view entry = trimmed(list.substr(0, comma));
        if (entry.empty()) return std::string("empty entry in the ") + letter + " piece list";
        std::string_view squares = entry;
        const bool king = squares.front() == 'K' || squares.front() == 'k';
        // The K covers the whole entry, so "K5-7" puts kings on 5, 6 and 7.
        if (king) squares = trimmed(squares.substr(1));
        const std::size_t dash = squares.find('-');
        int first = 0;
        if (auto error = parseSquare(trimmed(squares.substr(0, dash)), entry, first)) return error;
        int last = first;
        if (dash != std::string_view::npos) {
            if (auto error = parseSquare(trimmed(squares.substr(dash + 1)), entry, last)) return error;
            if (last < first) return "the range " + quoted(entry) + " runs backwards";
        }
        for (int n = first; n <= last; ++n) {
            const std::uint32_t mask = std::uint32_t{1} << (n - 1);
            // Both colours are tested, so "W:W5:B5" is refused just like "W:W5,5".
            if (((p.black | p.white) & mask) != 0) return "square " + std::to_string(n) + " is given twice";
            (side == SideBlack ? p.black : p.white) |= mask;
            if (king) p.kings |= mask;
        }
        if (comma == std::string_view::npos) return std::nullopt;
        list.remove_prefix(comma + 1);
    }
}

void appendPieces(std::string& text, std::uint32_t pieces, std::uint32_t kings)
{
    bool first = true;
    for (int n = 1; n <= 32; ++n) {
        const std::uint32_t mask = std::uint32_t{1} << (n - 1);
        if ((pieces & mask) == 0) continue;
        if (!first) text += ',';
        first = false;
        if ((kings & mask) != 0) text += 'K';
        text += std::to_string(n);
    }
}

} // namespace

// Success does not mean a playable position: "W:" gives an empty board and "W:B1-32" gives 32
// black men. Call positionLimitsError afterwards to catch these.
std::optional<std::string> parseFen(std::string_view text, Position& out)
{
    std::string_view rest = trimmed(text);
    if (!rest.empty() && rest.back() == '.') rest = trimmed(rest.substr(0, rest.size() - 1));
    if (rest.empty()) return std::string("the position is empty");
    const std::size_t colon = rest.find(':');
    if (colon == std::string_view::npos)
        return "expected the side to move and the piece lists separated by colons, as in W:W21,22:B1,2, "
               "not " +
               quoted(rest);
    const std::string_view sideField = trimmed(rest.substr(0, colon));
    if (sideField.size() != 1 || sideOfLetter(sideField.front()) < 0)
        return "unknown side to move " + quoted(sideField) + " (expected B or W)";

    Position p;
    p.side = sideOfLetter(sideField.front());
    bool listed[2] = {false, false};
    rest.remove_prefix(colon + 1);
    while (true) {
        const std::size_t next = rest.find(':');
        const std::string_view field = trimmed(rest.substr(0, next));
        // Empty fields are skipped, so a doubled or trailing colon does no harm, and the lists may
        // come in either order.
        if (!field.empty()) {
            const int side = sideOfLetter(field.front());
            if (side < 0) return "the piece list " + quoted(field) + " does not start with W or B";
            // A bare letter counts as a list too, so "W:W:W21" is refused.
            if (listed[side]) return std::string("the ") + letterOf(side) + " pieces are listed twice";
            listed[side] = true;
            if (auto error = parsePieces(field.substr(1), side, p)) return error;
        }
        if (next == std::string_view::npos) break;
        rest.remove_prefix(next + 1);
    }
    // The position is built in a local and copied only here, so an error leaves the caller's
    // position unchanged.
    out = p;
    return std::nullopt;
}

// Both letters are written even for a side without pieces, as in "B:W:BK1", which parseFen reads
// back.
std::string toFen(const Position& position)
{
    std::string text(1, letterOf(position.side));
    text += ":W";
    appendPieces(text, position.white, position.kings);
    text += ":B";
    appendPieces(text, position.black, position.kings);
    return text;
}

std::optional<std::string> positionLimitsError(const Position& position)
{
    if ((position.black | position.white) == 0) return std::string("the position has no pieces");
    for (int side : {SideBlack, SideWhite}) {
        const int count = position.pieceCount(side);
        // One side may have no pieces at all, as long as the other has some. Black is checked
        // first, so its message wins when both sides exceed twelve.
        if (count > 12)
            return std::string(side == SideBlack ? "Black" : "White") + " has " + std::to_string(count) +
                   " pieces; at most 12 are allowed";
    }
    return std::nullopt;
}

} // namespace cb
