#include "commands.h"

#include "cliboard.h"
#include "clilibrary.h"
#include "openingtree.h"

#include <cstdio>

namespace cb::cli {
namespace {

const char* const TreeUsage = "tree LIBRARY [--moves \"11-15 23-19 ...\" | --fen FEN]";

} // namespace

// The opening explorer's tree at a position, the standard start by default: one line per move
// in the explorer's order, "MOVE GAMES BLACKWINS DRAWS WHITEWINS", then the number of games
// whose main line reaches the position.
int runTree(const Args& args)
{
    if ((args.size() != 1 && args.size() != 3) || args[0].empty() || args[0][0] == '-' ||
        (args.size() == 3 && args[1] != "--fen" && args[1] != "--moves"))
        return usage(TreeUsage);
    Position position = Position::standardStart();
    if (args.size() == 3 && !readBoard(args[1], args[2], position)) return usage(TreeUsage);

    CliLibrary library(args[0]);
    if (!library.ok()) return 1;
    const OpeningTreeResult tree = OpeningTree(library.db()).at(position);
    if (tree.error) {
        std::fprintf(stderr, "crownbook-cli: %s\n", qPrintable(*tree.error));
        return 1;
    }
    for (const TreeMove& m : tree.moves)
        std::printf("%s %d %d %d %d\n", qPrintable(m.text()), m.games, m.blackWins, m.draws, m.whiteWins);
    std::printf("%d games reach this position.\n", tree.games);
    return 0;
}

} // namespace cb::cli
