#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QSqlDatabase;

// A library is one SQLite file holding the tables, indexes, stored queries (views) and fixed
// rows of the schema script. New libraries are copies of the template crownb2t.db; only
// createTemplate() ever creates tables, and only the build and the tests call it (an older
// library's schema is brought up to date when it is opened, schemaupgrade.h). A library on
// a PostgreSQL server (a path that is a server address, serveraddress.h) is made from the same
// script and the template's rows instead (serverlibrary.h).
namespace cb {

// The longest file name a library may have, in bytes: the engine's journal beside it is named
// "<name>-journal", and a file name may have at most 255 bytes.
constexpr int MaxLibraryNameBytes = 255 - 8;
// Why a library cannot have the file name of path (too long for its journal); nothing when it can.
std::optional<QString> libraryNameProblem(const QString& path);

// Why the file at path cannot be used as a library: missing, a name too long for its journal,
// not an SQLite file, or SQLite without one of the library tables. Nothing when it can. The file is only read, through a
// read-only handle, so a check never creates or changes it. A server address is checked by
// connecting to it and looking for the tables.
std::optional<QString> checkLibrary(const QString& path);

// Runs work on a private read-only connection to the library file at path (the template), and
// removes the connection afterwards.
std::optional<QString> withTemplateConnection(const QString& path,
                                              const std::function<std::optional<QString>(QSqlDatabase&)>& work);

// The SQLite URI of path with the given open mode ("ro", "rw"), for QSQLITE_OPEN_URI.
QString sqliteUri(const QString& path, const QString& mode);

// Whether the library file at path can only be read, and only as a file that nothing changes:
// it was left in write-ahead-log mode (its header says so) in a folder this program may not
// write in, with neither the log nor its index beside it. The engine needs to make the index to
// read such a file, unless told that the file cannot change; and while the folder stays as it
// is, no program of this user can write the file either (a writer makes the log there).
bool readableOnlyAsUnchanging(const QString& path);
// The URI that reads path: sqliteUri(path, "ro"), told that the file does not change when
// readableOnlyAsUnchanging(path).
QString readingUri(const QString& path);

// Makes the template at path from the schema script. Fails (and leaves nothing behind)
// when path exists already or a statement fails; the problem text says which.
std::optional<QString> createTemplate(const QString& path);

// Makes a new library at path as a copy of the template. Refuses to overwrite an existing
// file and refuses a template that does not pass checkLibrary(). A server address makes the
// library in that (empty) server database (createServerLibrary()).
std::optional<QString> createLibrary(const QString& templatePath, const QString& path);

} // namespace cb
