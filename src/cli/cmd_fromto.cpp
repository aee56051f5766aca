#include "commands.h"

#include "cliboard.h"
#include "clilibrary.h"
#include "fromtoposition.h"
#include "positioncodes.h"
#include "terminaltext.h"

#include <cstdio>

namespace cb::cli {
namespace {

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
    // The lines name the players as the game files gave them: control characters are written visibly.
    for (const FromToLine& l : list->lines) printLine(stdout, l.text.toStdString());
    if (!list->summary.empty()) printLine(stdout, list->summaryText().toStdString());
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
