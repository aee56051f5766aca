/*
 * Gives a test its own library and removes it afterwards. The constructor points CROWNBOOK_HOME at
 * a temporary folder, copies the program's shared template there, makes the library from that copy
 * as a file or a server database, and opens it. The first step that fails leaves its reason in
 * m_problem or m_skipped and ends the work. CROWNBOOK_HOME belongs to the whole process, so
 * objects that overlap must end in reverse order of their making.
 */
#include "templibrary.h"

#include "libraryfile.h"
#include "libraryopenings.h"
#include "serveraddress.h"
#include "serverlibrary.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <memory>

namespace cb::test {
namespace {

// The template made once per program; nothing when making it failed (problem says why).
const QString& sharedTemplate(QString& problem)
{
    static std::unique_ptr<QTemporaryDir> dir;
    static QString path;
    static QString failure;
    // Only the first call tries; a failure is kept and reported again to later callers. The static
    // folder lasts until the program ends.
    if (!dir) {
        dir = std::make_unique<QTemporaryDir>();
        path = dir->filePath(QStringLiteral("crownb2t.db"));
        if (const std::optional<QString> p = createLibraryTemplate(path)) failure = *p;
    }
    problem = failure;
    return path;
}

// Runs one statement on the test server's own database (CREATE or DROP DATABASE, which cannot
// run inside a transaction nor bind their names).
std::optional<QString> onTestServer(const QString& statement)
{
    return withServerConnection(qEnvironmentVariable("CROWNBOOK_TEST_SERVER"),
                                [&](QSqlDatabase& db) -> std::optional<QString> {
                                    QSqlQuery query(db);
                                    if (query.exec(statement)) return std::nullopt;
                                    return query.lastError().databaseText();
                                });
}

} // namespace

Database::Engine testEngine()
{
    // Any other value, or none, means SQLite.
    return qEnvironmentVariable("CROWNBOOK_TEST_ENGINE") == QLatin1String("postgresql") ? Database::Engine::PostgreSQL
                                                                                         : Database::Engine::SQLite;
}

std::optional<QString> testServerMissing()
{
    const QString server = qEnvironmentVariable("CROWNBOOK_TEST_SERVER");
    if (server.isEmpty())
        return QStringLiteral("PostgreSQL tests skipped: no test server (scripts/test.sh starts one, or set "
                              "CROWNBOOK_TEST_SERVER to a server address)");
    if (std::optional<QString> problem = serverDriverProblem()) return QStringLiteral("PostgreSQL tests skipped: ") + *problem;
    QString problem;
    if (!ServerAddress::parse(server, &problem)) return QStringLiteral("PostgreSQL tests skipped: ") + problem;
    return std::nullopt;
}

std::optional<QString> testEngineMissing()
{
    if (testEngine() == Database::Engine::SQLite) return std::nullopt;
    return testServerMissing();
}

TempLibrary::TempLibrary(std::optional<Database::Engine> engine) : m_engine(engine.value_or(testEngine()))
{
    // Saved before the first early return, because the destructor restores the variable however
    // far the constructor got. The flag tells an unset variable from an empty one.
    m_hadHome = qEnvironmentVariableIsSet("CROWNBOOK_HOME");
    m_oldHome = qgetenv("CROWNBOOK_HOME");
    if (!m_home.isValid()) {
        m_problem = QStringLiteral("no temporary folder: ") + m_home.errorString();
        return;
    }
    qputenv("CROWNBOOK_HOME", QFile::encodeName(m_home.path()));
    if (onServer()) {
        m_skipped = testServerMissing();
        if (m_skipped) return;
    }

    const QString& source = sharedTemplate(m_problem);
    if (!m_problem.isEmpty()) return;
    // makeLibrary() reads this copy, so it must be in place first.
    if (!QFile::copy(source, templatePath())) {
        m_problem = QStringLiteral("cannot copy the template");
        return;
    }
    const std::optional<QString> library = makeLibrary(QStringLiteral("crownb2.db"));
    if (!library) return;
    // Must come before path() is used, which names the file in the folder while m_address is
    // empty.
    if (onServer()) m_address = *library;
    if (!m_db.open(path())) m_problem = m_db.lastError();
}

std::optional<QString> TempLibrary::makeServerDatabase()
{
    if (!onServer()) return std::nullopt;
    // A database of its own per library: its name says which test program made it.
    static QAtomicInt counter;
    // The process id keeps programs running side by side apart, the counter the libraries within
    // one: process 4711 makes cbtest_4711_0, then cbtest_4711_1.
    const QString database =
        QStringLiteral("cbtest_%1_%2").arg(QCoreApplication::applicationPid()).arg(counter.fetchAndAddRelaxed(1));
    // Test programs run side by side, and the server refuses a database to be made while
    // another is being made from the same template: such a refusal is tried again.
    std::optional<QString> p;
    // The error is not examined, so any refusal is retried. The waits grow from 100 to 1050 ms,
    // and a lasting failure takes about 11.5 seconds in waits before it is reported.
    for (int attempt = 0; attempt < 20; ++attempt) {
        p = onTestServer(QStringLiteral("CREATE DATABASE %1").arg(quotedName(database)));
        if (!p) break;
        QThread::msleep(100 + 50 * attempt);
    }
    if (p) {
        m_problem = QStringLiteral("cannot make a database on the test server: ") + *p;
        return std::nullopt;
    }
    // Noted at once, so the destructor drops the database even if filling it fails later.
    m_serverDatabases << database;
    return ServerAddress::parse(qEnvironmentVariable("CROWNBOOK_TEST_SERVER"))->withDatabase(database).text();
}

std::optional<QString> TempLibrary::makeLibrary(const QString& name)
{
    // On the server the name is not used; the database gets a generated one.
    const std::optional<QString> target = onServer() ? makeServerDatabase() : std::optional<QString>(file(name));
    if (!target) return std::nullopt;
    if (const std::optional<QString> p = createLibrary(templatePath(), *target)) {
        m_problem = *p;
        return std::nullopt;
    }
    return target;
}

TempLibrary::~TempLibrary()
{
    // Closed first, so that this object's own connection is gone before its database is dropped.
    // The drops run over a connection to the database CROWNBOOK_TEST_SERVER names, since
    // PostgreSQL cannot drop the one it is connected to.
    m_db.close();
    for (const QString& database : m_serverDatabases)
        onTestServer(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(quotedName(database)));
    if (m_hadHome)
        qputenv("CROWNBOOK_HOME", m_oldHome);
    else
        qunsetenv("CROWNBOOK_HOME");
}

QString TempLibrary::writeFile(const QString& name, const QByteArray& bytes) const
{
    const QString path = file(name);
    QFile out(path);
    // A short write counts as a failure too; what was written stays in the folder.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size()) return {};
    return path;
}

} // namespace cb::test
