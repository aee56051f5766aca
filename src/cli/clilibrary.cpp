#include "clilibrary.h"

#include <cstdio>

namespace cb::cli {

CliLibrary::CliLibrary(const std::string& path) : m_app(m_argc, m_argv)
{
    m_ok = m_db.open(QString::fromLocal8Bit(path.c_str()));
    if (!m_ok) std::fprintf(stderr, "crownbook-cli: %s\n", qPrintable(m_db.lastError()));
}

} // namespace cb::cli
