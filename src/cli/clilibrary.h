#pragma once

#include "database.h"

#include <QCoreApplication>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace cb::cli {

// What a command over a library needs for its lifetime: the application object of the SQL
// driver and the library, opened for reading and writing (a library of an earlier schema brought
// up to date, with the openings of its games worked out where they are not yet). The
// application is a core one, or for a command that lays out pages with fonts a GUI one on the
// offscreen platform (unless QT_QPA_PLATFORM names another): the tool never opens a window.
class CliLibrary {
public:
    // What the command does with the library: a command that writes refuses the template (the
    // file new libraries are copied from) before it opens it.
    enum class Use { Read, Write };
    enum class Application { Core, Gui };
    // From this many games to work out, the tool says what it does first (standard error).
    static constexpr std::int64_t NoticeOpenings = 10000;

    // Opens the library at path; when it cannot be opened (or is the template and use is
    // Write) the reason has been printed.
    explicit CliLibrary(const std::string& path, Use use = Use::Read, Application application = Application::Core);

    bool ok() const { return m_ok; }
    Database& db() { return m_db; }

private:
    int m_argc = 1;
    char m_name[14] = "crownbook-cli";
    char* m_argv[2] = {m_name, nullptr};
    std::unique_ptr<QCoreApplication> m_app;
    Database m_db;
    bool m_ok = false;
};

// A number typed on the command line that must be positive (a game number): nothing for any
// other text.
std::optional<std::int64_t> positiveNumber(const std::string& text);

// A file name typed on the command line as the program's file functions take it. Those read a
// name's bytes as UTF-8 text, so the bytes of a name that is none (a Latin-1 name from an old
// archive) would become another name, and two such names the same one: nothing then, the
// reason printed.
std::optional<QString> pathArgument(const std::string& path);

} // namespace cb::cli
