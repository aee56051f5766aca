/*
 * Drives a GameDocument through board clicks from short text scripts and turns the outcome into
 * values that are easy to compare. A script is split into tokens, and each move token is parsed
 * and passed on as two clicks, so moves take the same path as a user's input. The remaining
 * helpers read the document back, as a line of text or as a position rebuilt move by move.
 */
#include "gametestsupport.h"

#include "movegen.h"
#include "squares.h"

#include <charconv>
#include <sstream>

namespace cb::test {

namespace {

// Reads the numbers on either side of the first separator, so "15x22" gives 15 and 22. Anything
// after the second number is ignored. On failure one of the outputs may already have been changed.
bool parseMove(std::string_view move, int& from, int& to)
{
    const auto separator = move.find_first_of("-x");
    if (separator == std::string_view::npos) return false;
    const auto a = std::from_chars(move.data(), move.data() + separator, from);
    const auto b = std::from_chars(move.data() + separator + 1, move.data() + move.size(), to);
    return a.ec == std::errc() && b.ec == std::errc();
}

// Expects that no square is selected beforehand. The first result is dropped, so if that click
// selects nothing, the second is judged as a first click.
GameDocument::ClickResult clickPair(GameDocument& doc, int fromStandard, int toStandard)
{
    doc.clickBoardSquare(indexFromStandard(fromStandard));
    return doc.clickBoardSquare(indexFromStandard(toStandard));
}

} // namespace

GameDocument::ClickResult enter(GameDocument& doc, std::string_view move)
{
    int from = 0;
    int to = 0;
    if (!parseMove(move, from, to)) return GameDocument::ClickResult::Ignored;
    return clickPair(doc, from, to);
}

bool play(GameDocument& doc, std::string_view script)
{
    std::istringstream in{std::string(script)};
    std::string move;
    while (in >> move) {
        if (move == "(") {
            doc.OpenVariation();
            continue;
        }
        if (move == ")") {
            doc.CloseVariation();
            continue;
        }
        if (move[0] == '@') {
            // Entry numbers count in list order at this moment, and moves inserted earlier in the
            // script may have shifted them.
            if (!doc.positionAtEntry(std::stoi(move.substr(1)))) return false;
            continue;
        }
        const auto result = enter(doc, move);
        if (result != GameDocument::ClickResult::Moved && result != GameDocument::ClickResult::Followed)
            return false;
    }
    return true;
}

GameDocument::ClickResult enterLegal(GameDocument& doc, int index)
{
    MoveList legal;
    generateMoves(doc.position(), legal);
    // Ignored also tells the caller that there is no move with this index, for instance when the
    // side to move is blocked.
    if (index >= legal.size) return GameDocument::ClickResult::Ignored;
    const Move& m = legal.moves[static_cast<std::size_t>(index)];
    return clickPair(doc, m.from, m.to);
}

std::string listing(const GameDocument& doc)
{
    std::string out;
    // Starts at 1 because entry 0 is the start position and has no move text.
    for (int i = 1; i <= doc.moveCount(); ++i) {
        const MoveEntry& e = doc.moves().entry(i);
        if (!out.empty()) out += ' ';
        out += e.text + e.marker;
        if (!e.comment.empty()) out += "{" + e.comment + "}";
        out += "/" + std::to_string(e.level);
    }
    return out;
}

Position replayTo(const GameDocument& doc, int e)
{
    Position p = doc.startPosition();
    for (int c : doc.moves().pathTo(e)) {
        const MoveEntry& m = doc.moves().entry(c);
        // Entries store their squares in the library's numbering, whereas playMove takes standard
        // numbers.
        playMove(p, standardFromLibrary(m.from), standardFromLibrary(m.to));
    }
    return p;
}

} // namespace cb::test
