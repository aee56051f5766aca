#pragma once

#include "database.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

namespace cb::test {

// The engine the library tests run on. CTest runs each data-layer and command-line test program
// once per engine: plainly on SQLite, and with CROWNBOOK_TEST_ENGINE=postgresql on the server
// that CROWNBOOK_TEST_SERVER names (the address of a database on it whose account may create
// databases; scripts/test.sh starts a throw-away cluster and sets it).
Database::Engine testEngine();
// Why the tests of this run cannot have their engine (a server run without a server); nothing
// when they can. Tests then skip with this line.
std::optional<QString> testEngineMissing();
// Why no library can be made on the test server (none named, no driver); nothing when one can.
std::optional<QString> testServerMissing();

// A fresh program folder for one test: a temporary folder holding the template crownb2t.db
// and a new library crownb2.db copied from it, with CROWNBOOK_HOME pointing at the folder
// for the object's lifetime (the former value comes back afterwards). The template is made
// from the schema script once per test program. db() is the library, opened.
//
// On the server engine the library is a new database of its own on the test server instead,
// made by new-library's own code from the same template and dropped again at the end; path()
// is then its server address.
class TempLibrary {
public:
    // engine: the test run's engine unless a test needs one of its own (a file beside a server).
    explicit TempLibrary(std::optional<Database::Engine> engine = std::nullopt);
    ~TempLibrary();
    TempLibrary(const TempLibrary&) = delete;
    TempLibrary& operator=(const TempLibrary&) = delete;

    // False when the folder or the library could not be made; problem() then says why. On a
    // server run without a server, skipped() says so instead, and ok() is false too.
    bool ok() const { return m_problem.isEmpty() && !m_skipped; }
    const QString& problem() const { return m_problem; }
    const std::optional<QString>& skipped() const { return m_skipped; }
    bool onServer() const { return m_engine == Database::Engine::PostgreSQL; }

    QString home() const { return m_home.path(); }
    QString file(const QString& name) const { return m_home.filePath(name); }
    // The library: its file, or its server address.
    QString path() const { return m_address.isEmpty() ? file(QStringLiteral("crownb2.db")) : m_address; }
    QString templatePath() const { return file(QStringLiteral("crownb2t.db")); }
    // Writes bytes into a new file of that name in the folder; its path, or an empty text when
    // the file could not be written.
    QString writeFile(const QString& name, const QByteArray& bytes) const;

    // A second, empty library beside this one on the same engine (a file in the folder named
    // name, or a new database on the server), made from the template; its path or address, or
    // nothing (problem() says why). It goes with this object.
    std::optional<QString> makeLibrary(const QString& name);
    // The address of a new, empty database on the test server (no library tables in it), dropped
    // with this object; nothing on the SQLite engine or when it cannot be made.
    std::optional<QString> makeServerDatabase();

    Database& db() { return m_db; }

private:
    Database::Engine m_engine;
    QTemporaryDir m_home;
    QByteArray m_oldHome;
    bool m_hadHome = false;
    QString m_problem;
    std::optional<QString> m_skipped;
    QString m_address;
    QStringList m_serverDatabases; // made on the server, dropped at the end
    Database m_db;
};

} // namespace cb::test

// Skips the rest of a test that checks what only an SQLite file does (its journal, its file,
// another process holding its lock) when the library is on a server.
#define CB_SQLITE_ONLY(library)                                                                                  \
    do {                                                                                                         \
        if ((library).onServer()) GTEST_SKIP() << "SQLite files only: a server library has no file of its own"; \
    } while (false)
