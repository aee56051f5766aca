#pragma once

#include "pdnimportprogress.h"

#include <chrono>
#include <string>

namespace cb::cli {

// A PDN import's or check's texts on a terminal: every error text and note goes to standard
// error as it comes. The status line ("Importing PGN game file #N", ...) changes twice per
// game, far faster than anyone can read, so it is shown only when standard error is a
// terminal, overwritten in place at most ten times a second, and cleared at the end; a pipe or
// file gets the errors alone.
class TerminalProgress : public PdnImportProgress {
public:
    TerminalProgress();

    void setStatus(const std::string& text) override;
    bool stopRequested() override { return false; }
    void reportError(const std::string& text) override;
    void reportNote(const std::string& text) override { reportError(text); }

private:
    void clearStatus();

    bool m_terminal;
    bool m_statusShown = false;
    std::chrono::steady_clock::time_point m_shown{};
};

} // namespace cb::cli
