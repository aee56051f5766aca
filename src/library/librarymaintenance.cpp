#include "librarymaintenance.h"

#include "database.h"
#include "positionindex.h"
#include "programfolder.h"
#include "samefile.h"
#include "schemashape.h"
#include "serveraddress.h"
#include "transaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cb {
namespace {

constexpr int MaxProblemsShown = 100;

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

QString systemError(const QString& what, const QString& path)
{
    return QStringLiteral("%1 %2: %3").arg(what, shown(path), QString::fromLocal8Bit(std::strerror(errno)));
}

// Removes a file and the journal files the engine may have left beside it.
void removeWithJournals(const QString& path)
{
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) QFile::remove(path + QLatin1String(suffix));
}

// Makes what has been written to the file or folder at path reach the disk.
std::optional<QString> syncToDisk(const QString& path, bool folder)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), folder ? O_RDONLY | O_DIRECTORY : O_RDONLY);
    if (fd < 0) return systemError(QStringLiteral("Cannot open"), path);
    const bool synced = ::fsync(fd) == 0;
    const int savedErrno = errno;
    ::close(fd);
    errno = savedErrno;
    if (!synced) return systemError(QStringLiteral("Cannot write to the disk"), path);
    return std::nullopt;
}

// Gives the copy at path the library's access rights, owner and group (owner, the library's
// own), so that compaction changes nobody's access to it: a library only its group may read
// stays so, one that is read-only stays read-only.
std::optional<QString> takeOwnership(const QString& path, const struct stat& owner, const QString& library)
{
    const QByteArray name = QFile::encodeName(path);
    if ((owner.st_uid != ::geteuid() || owner.st_gid != ::getegid()) &&
        ::chown(name.constData(), owner.st_uid, owner.st_gid) != 0)
        return systemError(QStringLiteral("Cannot give the compacted copy the owner and group of the library"),
                           library);
    if (::chmod(name.constData(), owner.st_mode & 07777) != 0)
        return systemError(QStringLiteral("Cannot give the compacted copy the access rights of the library"), library);
    return std::nullopt;
}

std::int64_t fileSize(const QString& path)
{
    return QFileInfo(path).size();
}

// A "Positions" row whose entries change: its codes and the entries that stay (none: the row
// goes).
struct IndexChange {
    QVariant code1, code2, code3;
    QByteArray kept;
};

// Drops, in the library open in db, the index entries and the comment and marker rows of games
// that are no longer in it, and the "Positions" rows left with no entry. One transaction.
std::optional<QString> dropStaleRows(Database& db, CompactionReport& report)
{
    // An entry holds a game number of three bytes, so only the games up to PositionIndex::MaxGameId
    // can be named by one: a bit for each of those, whatever numbers the table holds.
    std::vector<bool> present;
    {
        std::optional<QSqlQuery> games = db.select(QStringLiteral(R"(SELECT "GameID" FROM "Games")"));
        if (!games) return db.lastError();
        while (games->next()) {
            const qint64 id = games->value(0).toLongLong();
            if (id < 1 || id > PositionIndex::MaxGameId) continue;
            if (static_cast<std::size_t>(id) >= present.size()) present.resize(static_cast<std::size_t>(id) + 1);
            present[static_cast<std::size_t>(id)] = true;
        }
    }
    const auto stored = [&present](std::uint32_t id) { return id < present.size() && present[id]; };

    // The changes are gathered first and written afterwards, so that no row is written while
    // the statement reading the table is still walking it.
    std::vector<IndexChange> changes;
    {
        std::optional<QSqlQuery> rows = db.select(QStringLiteral(
            R"(SELECT "Position1to4", "Position5to8", "Position9to12", "Games" FROM "Positions")"));
        if (!rows) return db.lastError();
        while (rows->next()) {
            const QByteArray entries = rows->value(3).toByteArray();
            // A row that is not whole 4-byte entries is not the index's own: it is left alone.
            if (entries.size() % 4 != 0) continue;
            QByteArray kept;
            std::int64_t dropped = 0;
            for (qsizetype at = 0; at < entries.size(); at += 4) {
                const auto byte = [&](qsizetype i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(entries[at + i])); };
                if (stored(byte(0) | byte(1) << 8 | byte(2) << 16))
                    kept.append(entries.constData() + at, 4);
                else
                    ++dropped;
            }
            if (dropped == 0 && !entries.isEmpty()) continue;
            report.droppedEntries += dropped;
            changes.push_back({rows->value(0), rows->value(1), rows->value(2), kept});
        }
    }

    Transaction transaction(db);
    if (!transaction.ok()) return db.lastError();
    const QString where = QStringLiteral(R"( WHERE "Position1to4" = ? AND "Position5to8" = ? AND "Position9to12" = ?)");
    std::optional<QSqlQuery> update = db.prepare(QStringLiteral(R"(UPDATE "Positions" SET "Games" = ?)") + where);
    std::optional<QSqlQuery> remove = db.prepare(QStringLiteral(R"(DELETE FROM "Positions")") + where);
    if (!update || !remove) return db.lastError();
    for (const IndexChange& change : changes) {
        const bool written = change.kept.isEmpty()
                                 ? db.run(*remove, {change.code1, change.code2, change.code3})
                                 : db.run(*update, {change.kept, change.code1, change.code2, change.code3});
        if (!written) return db.lastError();
        if (change.kept.isEmpty()) ++report.droppedRows;
    }
    for (const char* table : {"Move Comments", "Move Qualities"}) {
        std::optional<QSqlQuery> notes = db.select(
            QStringLiteral(R"(DELETE FROM %1 WHERE "GameID" NOT IN (SELECT "GameID" FROM "Games"))")
                .arg(quotedName(QLatin1String(table))));
        if (!notes) return db.lastError();
        report.droppedNotes += notes->numRowsAffected();
    }
    if (!transaction.commit()) return db.lastError();
    return std::nullopt;
}

// Puts back, in the copy open in db, what the schema script gives the library and the copy lacks:
// the rows of one move that repeat another row exactly go (a move has one comment row and one
// marker row), and an index or stored query that is missing or of another shape is made again
// from the script's own statement. No table is ever made or changed: what only that would mend
// is listed as not restored, and so is an index that the rows left cannot have (two different
// comments of one move). One transaction.
std::optional<QString> restoreSchema(Database& db, CompactionReport& report)
{
    Transaction transaction(db);
    if (!transaction.ok()) return db.lastError();
    for (const auto& [table, text] : {std::pair{"Move Comments", "Comment"}, std::pair{"Move Qualities", "Quality"}}) {
        std::optional<QSqlQuery> repeats = db.select(
            QStringLiteral(R"(DELETE FROM %1 WHERE rowid NOT IN (SELECT min(rowid) FROM %1 GROUP BY "GameID", )"
                           R"("Number", %2))")
                .arg(quotedName(QLatin1String(table)), quotedName(QLatin1String(text))));
        if (!repeats) return db.lastError();
        report.droppedRepeats += repeats->numRowsAffected();
    }
    const std::optional<std::vector<SchemaObject>> schema = librarySchema(db);
    if (!schema) return db.lastError();
    for (const SchemaDifference& d : schemaDifferences(*schema)) {
        const auto present = std::find_if(schema->begin(), schema->end(),
                                          [&](const SchemaObject& o) { return o.name == d.expected.name; });
        const std::optional<QString> statement = scriptStatement(d.expected.name, db.dialect());
        if (d.expected.kind == SchemaObject::Kind::Table || !statement ||
            (present != schema->end() && present->kind != d.expected.kind)) {
            report.unrestored << d.text;
            continue;
        }
        const QString drop = QStringLiteral("DROP %1 %2")
                                 .arg(d.expected.kind == SchemaObject::Kind::Index ? QStringLiteral("INDEX")
                                                                                   : QStringLiteral("VIEW"),
                                      quotedName(d.expected.name));
        if ((present != schema->end() && !db.execute(drop)) || !db.execute(*statement)) {
            report.unrestored << QStringLiteral("%1 (%2)").arg(d.text, db.lastError());
            continue;
        }
        report.restored << describedObject(d.expected);
    }
    if (!transaction.commit()) return db.lastError();
    return std::nullopt;
}

// Writes the compacted, cleaned copy of the library file at path, read through reader, into the
// library's folder; gives the path of the copy to put in its place.
std::optional<QString> writeCompactedCopy(Database& reader, const QString& path, CompactionReport& report,
                                          QString& finalCopy)
{
    const QString first = compactionCopy(path);
    const QString second = compactionSecondCopy(path);
    if (!reader.execute(QStringLiteral("VACUUM INTO ?"), {first})) return reader.lastError();

    Database copy;
    if (!copy.open(first)) return copy.lastError();
    if (const std::optional<QString> error = restoreSchema(copy, report)) return error;
    if (const std::optional<QString> error = dropStaleRows(copy, report)) return error;
    finalCopy = first;
    if (report.droppedEntries + report.droppedRows + report.droppedNotes + report.droppedRepeats > 0) {
        // Dropping left free pages in the first copy; compacting it again gives them back.
        if (!copy.execute(QStringLiteral("VACUUM INTO ?"), {second})) return copy.lastError();
        finalCopy = second;
    }
    copy.close();
    if (finalCopy == second) removeWithJournals(first);
    return std::nullopt;
}

} // namespace

bool isTemplateLibrary(const QString& path)
{
    if (path.isEmpty() || ServerAddress::isServerAddress(path)) return false;
    const QString templatePath = installationFile(QStringLiteral("crownb2t.db"));
    if (sameFile(path, templatePath)) return true;
    // The template's name is refused whatever its case even where no such file exists: a file
    // system that ignores case reaches the template by it.
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath())
               .compare(QDir::cleanPath(QFileInfo(templatePath).absoluteFilePath()), Qt::CaseInsensitive) == 0;
}

QString templateRefusal()
{
    return QStringLiteral("You cannot open the Crownbook 'template' database for actual use. You must make copies "
                          "of it and use the copies.");
}

std::optional<QString> libraryWriteProblem(Database& db)
{
    if (db.isOpen() && isTemplateLibrary(db.path())) return templateRefusal();
    return db.writeProblem();
}

std::optional<QString> integrityProblems(Database& db)
{
    // A server keeps its own storage whole; it has no check a client runs.
    if (db.onServer()) return std::nullopt;
    std::optional<QSqlQuery> check =
        db.select(QStringLiteral("PRAGMA integrity_check(%1)").arg(MaxProblemsShown));
    if (!check) return db.lastError();
    QStringList problems;
    while (check->next()) problems << check->value(0).toString();
    if (problems.size() == 1 && problems.front() == QLatin1String("ok")) return std::nullopt;
    if (problems.isEmpty()) return QStringLiteral("The integrity check gave no answer.");
    return problems.join(QStringLiteral("\r\n"));
}

QString compactionCopy(const QString& path)
{
    return path + QStringLiteral(".compact~");
}

QString compactionSecondCopy(const QString& path)
{
    return path + QStringLiteral(".compact2~");
}

CompactionReport compactLibrary(Database& db, const std::function<void(CompactionStage)>& stage,
                                const std::function<void(const QString&)>& failed)
{
    const auto reach = [&stage](CompactionStage s) {
        if (stage) stage(s);
    };
    CompactionReport report;
    const auto fail = [&](QString error) {
        report.error = std::move(error);
        if (failed) failed(*report.error);
        return report;
    };
    if (!db.isOpen()) return fail(QStringLiteral("No library is open."));
    if (db.onServer()) {
        // The copy-and-replace works on a file. A server checks and compacts its own storage,
        // and other clients keep working in the library meanwhile.
        return fail(QStringLiteral("A library on a server is checked and compacted by its server (VACUUM, run by "
                                   "the server's administrator); crownbook-cli check reads its games and index."));
    }
    // A library that may not be written is not replaced either: the new file would be writable
    // by whoever made it.
    if (std::optional<QString> problem = libraryWriteProblem(db)) return fail(*problem);
    // The library is opened again by the path it was opened by; the file replaced is the one that
    // path names, so that a library reached through a link stays reached through it.
    const QString opened = db.path();
    const QFileInfo info(opened);
    const QString path = info.canonicalFilePath().isEmpty() ? info.absoluteFilePath() : info.canonicalFilePath();
    report.sizeBefore = report.sizeAfter = fileSize(path);
    struct stat owner {};
    if (::stat(QFile::encodeName(path).constData(), &owner) != 0)
        return fail(systemError(QStringLiteral("Cannot read the library"), path));
    if (::geteuid() != 0 && ::geteuid() != owner.st_uid)
        return fail(QStringLiteral("The library %1 belongs to another user: only its owner can compact it, since the "
                                   "compacted library would belong to whoever made it.")
                        .arg(shown(path)));

    // The copy is read through a connection of its own, since the engine copies only outside a
    // transaction. It is opened first: opening reads the file's header past the engine, and the
    // system lets go of every lock a program holds on a file when it closes any handle on it.
    Database reader;
    if (!reader.open(opened)) return fail(reader.lastError());
    // From here until the new file has its name, no other program may write the library: a
    // game it stored in the old file after the copy was made would go with the old file. A
    // transaction that writes nothing holds the library's write lock throughout (waiting the
    // busy timeout for a write in progress to end); a writer meanwhile waits for it, or is told
    // the library is busy. One that waited until after the rename finds its file replaced and
    // writes nothing (the engine refuses to write a file that has lost its name). Nothing here
    // opens the library's file but through the engine until the lock is let go.
    Transaction hold(db);
    if (!hold.ok()) return fail(db.lastError());
    reach(CompactionStage::Checking);
    if (std::optional<QString> problems = integrityProblems(db))
        return fail(QStringLiteral("The library failed its integrity check:\r\n") + *problems);

    reach(CompactionStage::Compacting);
    // A copy left by a compaction that crashed is of no use: the library it was made from is
    // still in place, whole.
    removeWithJournals(compactionCopy(path));
    removeWithJournals(compactionSecondCopy(path));
    QString finalCopy;
    std::optional<QString> error = writeCompactedCopy(reader, path, report, finalCopy);
    if (!error) {
        reach(CompactionStage::Copied);
        error = takeOwnership(finalCopy, owner, path);
    }
    if (!error) error = syncToDisk(finalCopy, false);
    if (!error) {
        // A journal or log of the library's own belongs to the file being replaced: the new
        // file must not find it beside itself.
        for (const char* suffix : {"-journal", "-wal"}) {
            if (QFileInfo::exists(path + QLatin1String(suffix)))
                error = QStringLiteral("The library %1 is being written by another program (%2 exists); it "
                                       "was not replaced.")
                            .arg(shown(path), shown(path + QLatin1String(suffix)));
        }
    }
    if (!error) {
        reach(CompactionStage::Synced);
        if (std::rename(QFile::encodeName(finalCopy).constData(), QFile::encodeName(path).constData()) != 0)
            error = systemError(QStringLiteral("Cannot replace the library"), path);
    }
    if (!error) {
        reach(CompactionStage::Renamed);
        // The rename is lasting only once the folder's entry is on the disk. Should that fail,
        // the library is the new one all the same.
        syncToDisk(QFileInfo(path).absolutePath(), true);
        report.sizeAfter = fileSize(path);
        // The old file goes with its lock; the library is opened again below.
        reader.close();
        hold.rollback();
        db.close();
    }
    if (error) {
        removeWithJournals(compactionCopy(path));
        removeWithJournals(compactionSecondCopy(path));
        // The library is closed, its lock let go, before the failure is told, and opened again
        // below.
        reader.close();
        hold.rollback();
        db.close();
        fail(*error);
    }
    if (!db.isOpen() && !db.open(opened)) report.reopenError = db.lastError();
    return report;
}

QStringList compactionSummary(const CompactionReport& report)
{
    QStringList lines{QStringLiteral("Checked and compacted: %1 bytes before, %2 bytes after.")
                          .arg(report.sizeBefore)
                          .arg(report.sizeAfter)};
    if (report.droppedEntries + report.droppedRows + report.droppedNotes > 0)
        lines << QStringLiteral(
                     "Dropped %1 index entries and %2 comment and marker rows of games no longer stored, "
                     "and %3 positions left with no game.")
                     .arg(report.droppedEntries)
                     .arg(report.droppedNotes)
                     .arg(report.droppedRows);
    if (report.droppedRepeats > 0)
        lines << QStringLiteral("Dropped %1 comment and marker rows that repeated another row of their move.")
                     .arg(report.droppedRepeats);
    if (!report.restored.isEmpty())
        lines << QStringLiteral("Made again from the program's schema: %1.")
                     .arg(report.restored.join(QStringLiteral(", ")));
    return lines;
}

} // namespace cb
