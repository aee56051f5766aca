#include "templibrary.h"

#include "libraryfile.h"

#include <QFile>

#include <memory>

namespace cb::test {
namespace {

// The template made once per program; nothing when making it failed (problem says why).
const QString& sharedTemplate(QString& problem)
{
    static std::unique_ptr<QTemporaryDir> dir;
    static QString path;
    static QString failure;
    if (!dir) {
        dir = std::make_unique<QTemporaryDir>();
        path = dir->filePath(QStringLiteral("crownb2t.db"));
        if (const std::optional<QString> p = createTemplate(path)) failure = *p;
    }
    problem = failure;
    return path;
}

} // namespace

TempLibrary::TempLibrary()
{
    m_hadHome = qEnvironmentVariableIsSet("CROWNBOOK_HOME");
    m_oldHome = qgetenv("CROWNBOOK_HOME");
    if (!m_home.isValid()) {
        m_problem = QStringLiteral("no temporary folder: ") + m_home.errorString();
        return;
    }
    qputenv("CROWNBOOK_HOME", QFile::encodeName(m_home.path()));

    const QString& source = sharedTemplate(m_problem);
    if (!m_problem.isEmpty()) return;
    if (!QFile::copy(source, templatePath())) {
        m_problem = QStringLiteral("cannot copy the template");
        return;
    }
    if (const std::optional<QString> p = createLibrary(templatePath(), path())) {
        m_problem = *p;
        return;
    }
    if (!m_db.open(path())) m_problem = m_db.lastError();
}

TempLibrary::~TempLibrary()
{
    m_db.close();
    if (m_hadHome)
        qputenv("CROWNBOOK_HOME", m_oldHome);
    else
        qunsetenv("CROWNBOOK_HOME");
}

QString TempLibrary::writeFile(const QString& name, const QByteArray& bytes) const
{
    const QString path = file(name);
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size()) return {};
    return path;
}

} // namespace cb::test
