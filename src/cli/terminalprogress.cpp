/*
 * Keeps one status line on standard error, rewriting it in place and wiping it before an error is
 * printed; m_statusShown tells whether there is a line to wipe.
 */
#include "terminalprogress.h"

#include "terminaltext.h"

#include <cstdio>
#include <unistd.h>

namespace cb::cli {

TerminalProgress::TerminalProgress() : m_terminal(isatty(STDERR_FILENO) != 0) {}

void TerminalProgress::setStatus(const std::string& text)
{
    if (!m_terminal) return;
    const auto now = std::chrono::steady_clock::now();
    const bool final = text == "Ready";
    // "Ready" passes the 100 ms limit, or the last status could stay on the screen.
    if (!final && now - m_shown < std::chrono::milliseconds(100)) return;
    m_shown = now;
    if (final)
        clearStatus();
    else
        std::fprintf(stderr, "\r%s\033[K", text.c_str());
    m_statusShown = !final;
}

void TerminalProgress::reportError(const std::string& text)
{
    clearStatus();
    printLine(stderr, text);
}

void TerminalProgress::clearStatus()
{
    if (m_statusShown) std::fputs("\r\033[K", stderr);
    m_statusShown = false;
}

} // namespace cb::cli
