#include "clilibrary.h"

#include "librarymaintenance.h"
#include "libraryopenings.h"
#include "terminaltext.h"

#include <QFile>
#include <QGuiApplication>

#include <charconv>
#include <cstdio>

namespace cb::cli {

CliLibrary::CliLibrary(const std::string& path, Use use, Application application)
{
    if (application == Application::Gui) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        // The tool says what went wrong itself; the platform's notes (no XDG_RUNTIME_DIR for a
        // user without a session, say) would only stand between its lines.
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
            if (type == QtCriticalMsg || type == QtFatalMsg)
                std::fprintf(stderr, "crownbook-cli: %s\n", qPrintable(message));
        });
        m_app = std::make_unique<QGuiApplication>(m_argc, m_argv);
    } else {
        m_app = std::make_unique<QCoreApplication>(m_argc, m_argv);
    }
    const std::optional<QString> named = pathArgument(path);
    if (!named) return;
    const QString library = *named;
    if (use == Use::Write && isTemplateLibrary(library)) {
        std::fprintf(stderr, "crownbook-cli: %s\n", qPrintable(templateRefusal()));
        return;
    }
    m_ok = m_db.open(library);
    if (!m_ok) {
        std::fprintf(stderr, "crownbook-cli: %s\n", qPrintable(m_db.lastError()));
        return;
    }
    // A library made before the named openings, or written by a program without them, gets
    // the openings of its games once, where it can be written.
    if (m_db.writeProblem()) return;
    LibraryOpenings openings(m_db);
    const std::int64_t toDo = openings.gamesToWorkOut().value_or(0);
    if (toDo >= NoticeOpenings)
        std::fprintf(stderr, "crownbook-cli: working out the openings of %lld games (once)\n",
                     static_cast<long long>(toDo));
    if (const std::optional<QString> problem = openings.bringUpToDate())
        std::fprintf(stderr, "crownbook-cli: the openings of the games could not be worked out: %s\n",
                     qPrintable(*problem));
}

std::optional<QString> pathArgument(const std::string& path)
{
    const QByteArray bytes = QByteArray::fromStdString(path);
    const QString name = QFile::decodeName(bytes);
    if (QFile::encodeName(name) == bytes) return name;
    printLine(stderr,
              "crownbook-cli: the name \"" + path +
                  "\" is not UTF-8 text, and this program opens and makes files by names in UTF-8 only: "
                  "rename the file.");
    return std::nullopt;
}

std::optional<std::int64_t> positiveNumber(const std::string& text)
{
    std::int64_t n = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (error != std::errc() || end != text.data() + text.size() || n < 1) return std::nullopt;
    return n;
}

} // namespace cb::cli
