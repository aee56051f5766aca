#include "commands.h"

#include "clilibrary.h"
#include "librarycheck.h"
#include "terminaltext.h"

#include <cstdio>

namespace cb::cli {

// check LIBRARY: one problem a line, the count of index entries that name games no longer in
// the library, then "Library is sound." (status 0) or "N problems found." (status 1).
int runCheck(const Args& args)
{
    if (args.size() != 1 || args[0].empty() || args[0][0] == '-') return usage("check LIBRARY");
    CliLibrary library(args[0]);
    if (!library.ok()) return 1;

    LibraryCheckReport report;
    const std::optional<QString> error = LibraryCheck(library.db()).run(
        [](const QString& line) { printLine(stdout, line.toStdString()); }, report);
    if (error) {
        printLine(stderr, "crownbook-cli: the check stopped: " + error->toStdString());
        return 1;
    }
    if (report.staleEntries > 0)
        std::printf("%lld index entries name games no longer in the library (compaction removes them).\n",
                    static_cast<long long>(report.staleEntries));
    if (report.problems == 0) {
        std::printf("Library is sound.\n");
        return 0;
    }
    std::printf("%lld problems found.\n", static_cast<long long>(report.problems));
    return 1;
}

} // namespace cb::cli
