#pragma once

#include "database.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace cb::test {

// A fresh program folder for one test: a temporary folder holding the template crownb2t.db
// and a new library crownb2.db copied from it, with CROWNBOOK_HOME pointing at the folder
// for the object's lifetime (the former value comes back afterwards). The template is made
// from the schema script once per test program. db() is the library, opened.
class TempLibrary {
public:
    TempLibrary();
    ~TempLibrary();
    TempLibrary(const TempLibrary&) = delete;
    TempLibrary& operator=(const TempLibrary&) = delete;

    // False when the folder or the library could not be made; problem() then says why.
    bool ok() const { return m_problem.isEmpty(); }
    const QString& problem() const { return m_problem; }

    QString home() const { return m_home.path(); }
    QString file(const QString& name) const { return m_home.filePath(name); }
    QString path() const { return file(QStringLiteral("crownb2.db")); }
    QString templatePath() const { return file(QStringLiteral("crownb2t.db")); }
    // Writes bytes into a new file of that name in the folder; its path, or an empty text when
    // the file could not be written.
    QString writeFile(const QString& name, const QByteArray& bytes) const;

    Database& db() { return m_db; }

private:
    QTemporaryDir m_home;
    QByteArray m_oldHome;
    bool m_hadHome = false;
    QString m_problem;
    Database m_db;
};

} // namespace cb::test
