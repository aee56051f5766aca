#include "commands.h"

#include "hiddengamesink.h"
#include "pdnimport.h"
#include "terminalprogress.h"

#include <cstdio>

namespace cb::cli {
namespace {

constexpr const char* Usage = "check-pdn FILE";

} // namespace

// Reads and plays every game of the file as the import does (each game entered into a hidden
// document, its record checked as a save would check it) and stores nothing. Every failing
// game is reported on standard error with its line and number, as the import reports it, and
// reading goes on with the next game.
int runCheckPdn(const Args& args)
{
    if (args.size() != 1 || (args[0].size() > 1 && args[0][0] == '-')) return usage(Usage);
    TerminalProgress progress;
    struct Check {
        Check(PdnImportProgress& progress)
            : sink(import, [](PlayedGame&& game) { return HiddenGameSink::recordRefusal(*game.doc); }),
              import(sink, progress, PdnImportMode::KeepGoing)
        {
        }
        HiddenGameSink sink;
        PdnImport import;
    } check(progress);
    const PdnImportSummary summary = check.import.runFile(args[0]);
    std::printf("%d games read, %d games failed.\n", summary.imported, summary.failed);
    return summary.failed == 0 && !summary.unreadable ? 0 : 1;
}

} // namespace cb::cli
