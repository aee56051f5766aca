/*
 * Finds the command named by the first argument in a table and runs it with the arguments that
 * follow. The status it returns becomes the exit status of the program, unless standard output
 * could not be written. Exceptions that leave a command are caught in main and give status 1. The
 * usage function that the commands call for wrong arguments is defined here too.
 */
#include "commands.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string_view>

namespace {

struct Command {
    const char* name;
    const char* usage;
    int (*run)(const cb::cli::Args&);
};

// Both the lookup and the command list read this table, so a new row serves both. The usage texts
// here appear only in the list: the commands pass their own to usage(), and a change of arguments
// must be made in both places.
constexpr Command commands[] = {
    {"perft", "perft DEPTH [--fen FEN]", cb::cli::runPerft},
    {"codes", "codes FEN", cb::cli::runCodes},
    {"moves", "moves FEN", cb::cli::runMoves},
    {"new-library", "new-library PATH", cb::cli::runNewLibrary},
    {"info", "info LIBRARY", cb::cli::runInfo},
    {"show", "show LIBRARY GAME", cb::cli::runShow},
    {"import-pdn", "import-pdn LIBRARY FILE [--keep-going] [--skip-duplicates]", cb::cli::runImportPdn},
    {"check-pdn", "check-pdn FILE", cb::cli::runCheckPdn},
    {"export", "export LIBRARY GAME [--pdn] [--board] [--numbers]", cb::cli::runExport},
    {"export-pdn", "export-pdn LIBRARY [GAME...]", cb::cli::runExportPdn},
    {"export-pdf", "export-pdf LIBRARY FILE [GAME...]", cb::cli::runExportPdf},
    {"export-html", "export-html LIBRARY FILE [GAME...]", cb::cli::runExportHtml},
    {"check", "check LIBRARY", cb::cli::runCheck},
    {"import-text", "import-text LIBRARY FILE", cb::cli::runImportText},
    {"import-voltaris", "import-voltaris LIBRARY FILE", cb::cli::runImportVoltaris},
    {"export-voltaris", "export-voltaris LIBRARY GAME FILE", cb::cli::runExportVoltaris},
    {"compact", "compact LIBRARY", cb::cli::runCompact},
    {"import-library", "import-library LIBRARY OTHER", cb::cli::runImportLibrary},
    {"from", "from LIBRARY (--fen FEN | --moves MOVES)", cb::cli::runFrom},
    {"to", "to LIBRARY (--fen FEN | --moves MOVES)", cb::cli::runTo},
    {"stats",
     "stats LIBRARY [games | openings [N] [--by-strength] | results | players [--by-percentage] | placement]",
     cb::cli::runStats},
    {"find", "find LIBRARY (--fen FEN | --moves \"11-15 23-19 ...\") [--runup | --mask | --similar N]",
     cb::cli::runFind},
    {"tree", "tree LIBRARY [--moves \"11-15 23-19 ...\" | --fen FEN]", cb::cli::runTree},
};

// The command list; on standard output with status 0 when asked for, on standard error with
// status 2 after a wrong call.
int printUsage(std::FILE* to = stderr)
{
    std::fputs("usage: crownbook-cli COMMAND [ARGUMENTS]\ncommands:\n", to);
    for (const Command& c : commands) std::fprintf(to, "  %s\n", c.usage);
    // The stream alone decides the status.
    return to == stderr ? 2 : 0;
}

} // namespace

namespace cb::cli {

int usage(const std::string& line)
{
    std::fprintf(stderr, "usage: crownbook-cli %s\n", line.c_str());
    return 2;
}

} // namespace cb::cli

namespace {

// What a command printed must have reached standard output (a full disk, /dev/full): when it
// did not, the command has failed, whatever it found, and says so on standard error.
int withOutputWritten(int status)
{
    // Cleared so that an old value is not reported as the reason. ferror also catches a write that
    // failed earlier, when the last flush succeeds; errno may then still be 0, and the message
    // gives no reason.
    errno = 0;
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return status;
    // Kept at once, since the fprintf that follows may change errno.
    const int error = errno;
    std::fprintf(stderr, "crownbook-cli: the output cannot be written%s%s\n", error != 0 ? ": " : "",
                 error != 0 ? std::strerror(error) : "");
    return 1;
}

int run(int argc, char* argv[])
{
    if (argc < 2) return printUsage();
    const std::string_view name = argv[1];
    if (name == "--help" || name == "-h" || name == "help") return printUsage(stdout);
    for (const Command& c : commands) {
        // The name must match in full. argc is at least 2 here, so with no further arguments the
        // range is empty, not invalid.
        if (name == c.name) return c.run(cb::cli::Args(argv + 2, argv + argc));
    }
    std::fprintf(stderr, "crownbook-cli: unknown command '%s'\n", argv[1]);
    return printUsage();
}

} // namespace

int main(int argc, char* argv[])
{
    // A failure no command foresaw ends the run with its reason, not with an abort.
    try {
        // The output is checked after the command has returned, when all it printed has been
        // handed to stdout. An exception skips this check.
        return withOutputWritten(run(argc, argv));
    } catch (const std::bad_alloc&) {
        // bad_alloc is itself a std::exception, so its handler must come first to give this
        // plainer message.
        std::fputs("crownbook-cli: there is not enough memory\n", stderr);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "crownbook-cli: %s\n", e.what());
    }
    return 1;
}
