#include "clilibrary.h"

#include <charconv>
#include <cstdio>

namespace cb::cli {

CliLibrary::CliLibrary(const std::string& path) : m_app(m_argc, m_argv)
{
    m_ok = m_db.open(QString::fromLocal8Bit(path.c_str()));
    if (!m_ok) std::fprintf(stderr, "crownbook-cli: %s\n", qPrintable(m_db.lastError()));
}

std::optional<std::int64_t> positiveNumber(const std::string& text)
{
    std::int64_t n = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (error != std::errc() || end != text.data() + text.size() || n < 1) return std::nullopt;
    return n;
}

} // namespace cb::cli
