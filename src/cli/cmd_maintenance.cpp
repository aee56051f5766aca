/*
 * Carries out the two jobs that concern whole libraries: compacting one and copying the games of
 * another into it. Each command opens its library for writing, leaves the work to one library
 * function and turns the report into lines of text and an exit status. Errors and problems go to
 * standard error, results to standard output.
 */
#include "commands.h"

#include "clilibrary.h"
#include "libraryimport.h"
#include "librarymaintenance.h"
#include "sessionflags.h"
#include "silentprompter.h"
#include "terminaltext.h"

#include <cstdio>

namespace cb::cli {
namespace {

// The tool asks nothing and is never stopped.
class NoStop : public LibraryImportProgress {
public:
    bool stopRequested(int, int) override { return false; }
};

// Texts that may quote a file (names, a game's record) in a visible form, one line each.
void printLines(std::FILE* to, const QString& text)
{
    // The qualified name is needed: unqualified lookup would stop at this function, which takes a
    // QString, and not find the one of the enclosing namespace.
    cli::printLines(to, text.toStdString());
}

} // namespace

int runCompact(const Args& args)
{
    if (args.size() != 1 || (!args[0].empty() && args[0][0] == '-')) return usage("compact LIBRARY");
    CliLibrary library(args[0], CliLibrary::Use::Write);
    if (!library.ok()) return 1;
    const CompactionReport report = compactLibrary(library.db());
    if (report.error) {
        std::fputs("crownbook-cli: ", stderr);
        printLines(stderr, *report.error);
    }
    // Tested apart from the first error, so that neither message hides the other.
    if (report.reopenError) {
        std::fputs("crownbook-cli: ", stderr);
        printLines(stderr, *report.reopenError);
    }
    if (!report.ok()) return 1;
    for (const QString& line : compactionSummary(report)) printLines(stdout, line);
    // The library is compacted, but not sound: what stays is for the user to see.
    for (const QString& line : report.unrestored) {
        std::fputs("crownbook-cli: not restored: ", stderr);
        printLines(stderr, line);
    }
    return report.unrestored.isEmpty() ? 0 : 1;
}

int runImportLibrary(const Args& args)
{
    constexpr const char* Usage = "import-library LIBRARY OTHER";
    if (args.size() != 2) return usage(Usage);
    for (const std::string& arg : args)
        if (!arg.empty() && arg[0] == '-') return usage(Usage);
    const std::optional<QString> other = pathArgument(args[1]);
    if (!other) return 1;
    CliLibrary library(args[0], CliLibrary::Use::Write);
    if (!library.ok()) return 1;
    SilentPrompter prompter;
    SessionFlags flags;
    NoStop progress;
    const LibraryImportSummary summary = importLibrary(library.db(), *other, prompter, flags, progress);
    // Printed ahead of the refusal and the error, so they appear however the import ended.
    for (const QString& problem : summary.problems) printLines(stderr, problem);
    if (summary.refusal) {
        std::fputs("crownbook-cli: ", stderr);
        printLines(stderr, *summary.refusal);
        return 1;
    }
    // Unlike a refusal, an error does not return here: the count of games imported is still
    // printed, and the status becomes 1 below.
    if (summary.error) {
        std::fputs("crownbook-cli: ", stderr);
        printLines(stderr, *summary.error);
    }
    std::printf("%d game%s imported.\n", summary.imported, summary.imported == 1 ? "" : "s");
    return summary.failed == 0 && !summary.error ? 0 : 1;
}

} // namespace cb::cli
