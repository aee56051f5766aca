#include "commands.h"

#include "clilibrary.h"
#include "libraryimportsink.h"
#include "pdnimportprogress.h"
#include "prompter.h"
#include "sessionflags.h"
#include "silentprompter.h"
#include "terminaltext.h"

#include <chrono>
#include <cstdio>
#include <unistd.h>

namespace cb::cli {
namespace {

constexpr const char* Usage = "import-pdn LIBRARY FILE [--keep-going] [--skip-duplicates]";

// The import asks nothing: its game documents run with the interactive flag off.
// The import's texts on a terminal: every error text and note goes to standard error as it comes. The
// status line ("Importing PGN game file #N", ...) changes twice per game, far faster than
// anyone can read, so it is shown only when standard error is a terminal, overwritten in place
// at most ten times a second, and cleared at the end; a pipe or file gets the errors alone.
class TerminalProgress : public PdnImportProgress {
public:
    TerminalProgress() : m_terminal(isatty(STDERR_FILENO) != 0) {}

    void setStatus(const std::string& text) override
    {
        if (!m_terminal) return;
        const auto now = std::chrono::steady_clock::now();
        const bool final = text == "Ready";
        if (!final && now - m_shown < std::chrono::milliseconds(100)) return;
        m_shown = now;
        if (final)
            clearStatus();
        else
            std::fprintf(stderr, "\r%s\033[K", text.c_str());
        m_statusShown = !final;
    }

    bool stopRequested() override { return false; }

    void reportError(const std::string& text) override
    {
        clearStatus();
        printLine(stderr, text);
    }

    void reportNote(const std::string& text) override { reportError(text); }

private:
    void clearStatus()
    {
        if (m_statusShown) std::fputs("\r\033[K", stderr);
        m_statusShown = false;
    }

    bool m_terminal;
    bool m_statusShown = false;
    std::chrono::steady_clock::time_point m_shown{};
};

} // namespace

int runImportPdn(const Args& args)
{
    std::vector<std::string> paths;
    PdnImportMode mode = PdnImportMode::StopAtError;
    bool skipDuplicates = false;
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

    CliLibrary library(paths[0]);
    if (!library.ok()) return 1;
    SilentPrompter prompter;
    SessionFlags flags;
    TerminalProgress progress;
    const PdnImportSummary summary = importPdnFile(library.db(), prompter, flags, progress, paths[1], mode,
                                                   SaveBatch::DefaultFlushEvery, skipDuplicates);
    std::printf("%s\n", summary.message.c_str());
    return summary.failed == 0 && !summary.unreadable ? 0 : 1;
}

} // namespace cb::cli
