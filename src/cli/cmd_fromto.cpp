#include "commands.h"

#include "clilibrary.h"
#include "fen.h"
#include "fromtoposition.h"
#include "movegen.h"
#include "positioncodes.h"

#include <charconv>
#include <cstdio>
#include <sstream>

namespace cb::cli {
namespace {

// A move written with standard numbers, "11-15" or "15x22" (a multiple capture by its first
// and last squares).
bool readMove(const std::string& text, int& from, int& to)
{
    const std::size_t sep = text.find_first_of("-x");
    if (sep == std::string::npos) return false;
    const auto number = [](const char* first, const char* last, int& out) {
        const auto [stop, error] = std::from_chars(first, last, out);
        return first != last && error == std::errc() && stop == last && out >= 1 && out <= 32;
    };
    const char* s = text.data();
    return number(s, s + sep, from) && number(s + sep + 1, s + text.size(), to);
}

// The position of --fen FEN, or of --moves MOVES played from the standard start; prints the
// reason and returns false when it cannot be read.
bool readBoard(const std::string& option, const std::string& value, Position& position)
{
    if (option == "--fen") {
        auto error = parseFen(value, position);
        if (!error) error = positionLimitsError(position);
        if (!error) return true;
        std::fprintf(stderr, "crownbook-cli: bad position \"%s\": %s\n", value.c_str(), error->c_str());
        return false;
    }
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

// from and to: the lines of the result window in its order, then its summary text, or the
// message that no stored game holds the position.
int runFromTo(const Args& args, FromToKind kind, const char* line)
{
    if (args.size() != 3 || args[0].empty() || args[0][0] == '-' ||
        (args[1] != "--fen" && args[1] != "--moves"))
        return usage(line);
    Position position;
    if (!readBoard(args[1], args[2], position)) return usage(line);

    CliLibrary library(args[0]);
    if (!library.ok()) return 1;
    Database& db = library.db();
    const std::optional<PositionRow> row = lookUpPosition(db, encode(position).position);
    if (!row) {
        std::fprintf(stderr, "crownbook-cli: %s\n", qPrintable(db.lastError()));
        return 1;
    }
    if (!row->found) {
        std::printf("This position does not occur in any other games.\n");
        return 0;
    }
    const std::optional<FromToList> list = fromToPosition(db, kind, position.side, row->games);
    if (!list) {
        std::fprintf(stderr, "crownbook-cli: %s\n", qPrintable(db.lastError()));
        return 1;
    }
    for (const FromToLine& l : list->lines) std::printf("%s\n", l.text.toUtf8().constData());
    if (!list->summary.empty()) std::printf("%s\n", list->summaryText().toUtf8().constData());
    return 0;
}

} // namespace

int runFrom(const Args& args)
{
    return runFromTo(args, FromToKind::From, "from LIBRARY (--fen FEN | --moves MOVES)");
}

int runTo(const Args& args)
{
    return runFromTo(args, FromToKind::To, "to LIBRARY (--fen FEN | --moves MOVES)");
}

} // namespace cb::cli
