/*
 * Turns a FEN or a list of moves from the command line into a Position. For moves, each word goes
 * through readMove and then playMove from the standard start, and the first that fails ends the
 * reading with its place and text on standard error.
 */
#include "cliboard.h"

#include "fen.h"
#include "movegen.h"

#include <charconv>
#include <cstdio>
#include <sstream>

namespace cb::cli {

bool readMove(const std::string& text, int& from, int& to)
{
    const std::size_t sep = text.find_first_of("-x");
    if (sep == std::string::npos) return false;
    const auto number = [](const char* first, const char* last, int& out) {
        const auto [stop, error] = std::from_chars(first, last, out);
        // The stop == last test refuses leftover text: in "15x22x31" the second number stops at
        // the second x.
        return first != last && error == std::errc() && stop == last && out >= 1 && out <= 32;
    };
    const char* s = text.data();
    return number(s, s + sep, from) && number(s + sep + 1, s + text.size(), to);
}

bool readBoard(const std::string& option, const std::string& value, Position& position)
{
    if (option == "--fen") {
        auto error = parseFen(value, position);
        if (!error) error = positionLimitsError(position);
        if (!error) return true;
        std::fprintf(stderr, "crownbook-cli: bad position \"%s\": %s\n", value.c_str(), error->c_str());
        return false;
    }
    // Every option but "--fen" lands here; an empty value leaves the standard start.
    position = Position::standardStart();
    std::istringstream moves(value);
    std::string move;
    for (int n = 1; moves >> move; ++n) {
        int from = 0;
        int to = 0;
        if (!readMove(move, from, to) || !playMove(position, from, to)) {
            std::fprintf(stderr, "crownbook-cli: move %d \"%s\" cannot be played here\n", n, move.c_str());
            return false;
        }
    }
    return true;
}

} // namespace cb::cli
