/*
 * Adds the games of a PDN file to a library. The arguments are sorted into options and paths, the
 * library is opened for writing, and importPdnFile does the work with a prompter that stands in
 * for the windows. The summary it returns supplies both the printed message and the exit status.
 */
#include "commands.h"

#include "clilibrary.h"
#include "libraryimportsink.h"
#include "prompter.h"
#include "sessionflags.h"
#include "silentprompter.h"
#include "terminalprogress.h"

#include <cstdio>

namespace cb::cli {
namespace {

constexpr const char* Usage = "import-pdn LIBRARY FILE [--keep-going] [--skip-duplicates]";

} // namespace

int runImportPdn(const Args& args)
{
    std::vector<std::string> paths;
    PdnImportMode mode = PdnImportMode::StopAtError;
    bool skipDuplicates = false;
    // Options may stand before, between or after the paths. A lone "-" counts as a path; a longer
    // argument with a leading dash that is not known gives the usage text.
    for (const std::string& arg : args) {
        if (arg == "--keep-going")
            mode = PdnImportMode::KeepGoing;
        else if (arg == "--skip-duplicates")
            skipDuplicates = true;
        else if (arg.size() > 1 && arg[0] == '-')
            return usage(Usage);
        else
            paths.push_back(arg);
    }
    if (paths.size() != 2) return usage(Usage);

    CliLibrary library(paths[0], CliLibrary::Use::Write);
    if (!library.ok()) return 1;
    SilentPrompter prompter;
    SessionFlags flags;
    TerminalProgress progress;
    const PdnImportSummary summary = importPdnFile(library.db(), prompter, flags, progress, paths[1], mode,
                                                   LibraryImportSink::DefaultFlushEvery, skipDuplicates);
    if (summary.refused) return 1;
    std::printf("%s\n", summary.message.c_str());
    // Status 1 does not mean that nothing was imported: with --keep-going a single failed game is
    // enough for it.
    return summary.failed == 0 && summary.notStored == 0 && !summary.unreadable && !summary.fatal ? 0 : 1;
}

} // namespace cb::cli
