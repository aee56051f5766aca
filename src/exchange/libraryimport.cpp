#include "libraryimport.h"

#include "database.h"
#include "gamedocument.h"
#include "gamestorage.h"
#include "libraryfile.h"
#include "librarymaintenance.h"
#include "playernames.h"
#include "samefile.h"
#include "sharedrows.h"
#include "serveraddress.h"
#include "sessionflags.h"
#include "sqlscript.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSqlRecord>

#include <vector>

namespace cb {
namespace {

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// The same library: one file by its identity (a hard or symbolic link to it counts), or the same
// name (a server address, or a file named twice).
bool sameLibrary(const QString& a, const QString& b)
{
    if (QDir::cleanPath(QFileInfo(a).absoluteFilePath()) == QDir::cleanPath(QFileInfo(b).absoluteFilePath()))
        return true;
    if (ServerAddress::isServerAddress(a) || ServerAddress::isServerAddress(b)) return a == b;
    return sameFile(a, b);
}

// The column names of every library table, in order, with the schema's version. A server
// library has the schema of the script it was made from, this program's.
std::optional<QStringList> schemaOf(Database& db)
{
    QStringList schema;
    const std::optional<QVariant> version =
        db.onServer() ? std::optional<QVariant>(SchemaVersion) : db.scalar(QStringLiteral("PRAGMA user_version"));
    if (!version) return std::nullopt;
    schema << QStringLiteral("version %1").arg(version->toInt());
    for (const QString& table : libraryTables()) {
        std::optional<QSqlQuery> columns =
            db.select(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(quotedName(table)));
        if (!columns) return std::nullopt;
        QStringList names;
        const QSqlRecord record = columns->record();
        for (int i = 0; i < record.count(); ++i) names << record.fieldName(i);
        schema << table + QStringLiteral(": ") + names.join(QStringLiteral(", "));
    }
    return schema;
}

// Opens the library at otherPath into source once it has passed every test of
// checkImportSource; the refusal otherwise.
std::optional<QString> openSource(Database& db, const QString& otherPath, Database& source)
{
    if (isTemplateLibrary(otherPath))
        return QStringLiteral("You cannot import games from the Crownbook 'template' database: it is kept empty "
                              "for making new libraries.");
    if (sameLibrary(otherPath, db.path()))
        return QStringLiteral("%1 is the library that is open: a library cannot be imported into itself.")
            .arg(shown(otherPath));
    if (!source.open(otherPath)) return source.lastError();
    const std::optional<QStringList> theirs = schemaOf(source);
    if (!theirs) return QStringLiteral("The library %1 cannot be read: %2").arg(shown(otherPath), source.lastError());
    const std::optional<QStringList> ours = schemaOf(db);
    if (!ours) return db.lastError();
    if (*theirs != *ours) {
        qsizetype differs = 0;
        while (differs < theirs->size() && differs < ours->size() && theirs->at(differs) == ours->at(differs))
            ++differs;
        return QStringLiteral("%1 is a library of another schema, which this program cannot import from (%2, "
                              "where this program has %3).")
            .arg(shown(otherPath), differs < theirs->size() ? theirs->at(differs) : QStringLiteral("nothing"),
                 differs < ours->size() ? ours->at(differs) : QStringLiteral("nothing"));
    }
    return std::nullopt;
}

// Finds or adds, in the open library, the reference rows the other library's games name, by
// their texts. It remembers every answer, so it lives for one import run, while nothing else
// changes the reference tables. A failure leaves its message in error().
class ReferenceCopier {
public:
    ReferenceCopier(Database& source, Database& target) : m_source(source), m_target(target), m_shared(target) {}

    bool begin()
    {
        const std::optional<int> theirs = notSpecifiedPlayerId(m_source);
        const std::optional<int> ours = theirs ? notSpecifiedPlayerId(m_target) : std::nullopt;
        if (!ours) return fail(theirs ? m_target : m_source);
        m_players.insert(*theirs, *ours);
        m_notSpecified = *ours;
        return true;
    }

    int notSpecified() const { return m_notSpecified; }
    const QString& error() const { return m_error; }

    // The open library's player for the other library's player sourceKey.
    std::optional<int> player(int sourceKey)
    {
        if (const auto known = m_players.constFind(sourceKey); known != m_players.cend()) return *known;
        std::optional<QSqlQuery> row = m_source.select(
            QStringLiteral(R"sql(SELECT "Last Name", "First Name(s)", "Country", "Date of Birth", "Comments", )sql"
                           R"("Photo" FROM "Players" WHERE "PlayerID" = ?)"),
            {sourceKey});
        if (!row) return failed(m_source);
        // A key with no row (or the row of an empty last name) names no player.
        if (!row->next() || row->value(0).toString().isEmpty()) {
            m_players.insert(sourceKey, m_notSpecified);
            return m_notSpecified;
        }
        const QString last = row->value(0).toString();
        // Null first names compare as empty text, which must reach the engine as a text.
        const QString first = row->value(1).isNull() ? QString(QLatin1String("")) : row->value(1).toString();
        const std::optional<qint64> found = m_shared.findOrAdd(
            {QStringLiteral("Players"), QStringLiteral("PlayerID"),
             QStringLiteral(R"sql("Last Name" = ? AND COALESCE("First Name(s)", '') = ?)sql"), {last, first},
             {QStringLiteral("Last Name"), QStringLiteral("First Name(s)"), QStringLiteral("Country"),
              QStringLiteral("Date of Birth"), QStringLiteral("Comments"), QStringLiteral("Photo")},
             {last, first.isEmpty() ? QVariant() : QVariant(first), row->value(2), row->value(3), row->value(4),
              row->value(5)}});
        if (!found) return failed(m_target);
        const int key = static_cast<int>(*found);
        m_players.insert(sourceKey, key);
        return key;
    }

    // Makes sure that an "Events", "Sites" or "Results" row holds text (given texts only; an
    // empty text is the not-specified row, or no row at all).
    bool event(const std::string& text)
    {
        return ensure(m_events, QString::fromStdString(text), [this](const QString& t) -> std::optional<SharedRows::Row> {
            const std::optional<QVariant> comments = m_source.scalar(
                QStringLiteral(R"(SELECT "Comments" FROM "Events" WHERE "Event Description" = ? ORDER BY "EventID" LIMIT 1)"),
                {t});
            if (!comments) {
                fail(m_source);
                return std::nullopt;
            }
            return SharedRows::Row{QStringLiteral("Events"), QStringLiteral("EventID"),
                                   QStringLiteral(R"("Event Description" = ?)"), {t},
                                   {QStringLiteral("Event Description"), QStringLiteral("Comments")}, {t, *comments}};
        });
    }

    bool site(const std::string& text)
    {
        return ensure(m_sites, QString::fromStdString(text), [](const QString& t) -> std::optional<SharedRows::Row> {
            return SharedRows::Row{QStringLiteral("Sites"), QStringLiteral("SiteID"),
                                   QStringLiteral(R"("Site Description" = ?)"), {t},
                                   {QStringLiteral("Site Description")}, {t}};
        });
    }

    // A result keeps the fundamental result it counts as, found in the open library by that
    // result's description; 0 when it counts as none there.
    bool result(const std::string& text)
    {
        return ensure(m_results, QString::fromStdString(text), [this](const QString& t) -> std::optional<SharedRows::Row> {
            const std::optional<QVariant> score = m_source.scalar(
                QStringLiteral(R"(SELECT f."Result Description" FROM "Results" r JOIN "Results" f )"
                               R"(ON f."ResultID" = r."Result Score" AND f."Category" = 0 )"
                               R"(WHERE r."Result Description" = ? ORDER BY r."ResultID" LIMIT 1)"),
                {t});
            if (!score) {
                fail(m_source);
                return std::nullopt;
            }
            QVariant ours = 0;
            if (!score->isNull()) {
                const std::optional<QVariant> found = m_target.scalar(
                    QStringLiteral(R"(SELECT "ResultID" FROM "Results" WHERE "Result Description" = ? AND )"
                                   R"("Category" = 0 AND "Result Score" = "ResultID" ORDER BY "ResultID" LIMIT 1)"),
                    {*score});
                if (!found) {
                fail(m_target);
                return std::nullopt;
            }
                if (!found->isNull()) ours = *found;
            }
            return SharedRows::Row{QStringLiteral("Results"), QStringLiteral("ResultID"),
                                   QStringLiteral(R"("Result Description" = ?)"), {t},
                                   {QStringLiteral("Result Description"), QStringLiteral("Result Score"),
                                    QStringLiteral("Category")},
                                   {t, ours, 1}};
        });
    }

    // Adds the markers of the other library whose characters the open one has no row for.
    bool markers()
    {
        std::optional<QSqlQuery> theirs = m_source.select(QStringLiteral(
            R"(SELECT "Marker Characters", "Marker Description" FROM "Markers" )"
            R"(WHERE COALESCE("Marker Characters", '') <> '' ORDER BY "MarkerID")"));
        if (!theirs) return fail(m_source);
        while (theirs->next()) {
            const QVariant characters = theirs->value(0);
            if (!m_shared.findOrAdd({QStringLiteral("Markers"), QStringLiteral("MarkerID"),
                                     QStringLiteral(R"("Marker Characters" = ?)"), {characters},
                                     {QStringLiteral("Marker Characters"), QStringLiteral("Marker Description")},
                                     {characters, theirs->value(1)}}))
                return fail(m_target);
        }
        return true;
    }

private:
    // Finds or adds the row that row(text) describes, once per text of the run.
    template <class MakeRow>
    bool ensure(QSet<QString>& known, const QString& text, const MakeRow& row)
    {
        if (text.isEmpty() || known.contains(text)) return true;
        const std::optional<SharedRows::Row> wanted = row(text);
        if (!wanted) return false;
        if (!m_shared.findOrAdd(*wanted)) return fail(m_target);
        known.insert(text);
        return true;
    }

    bool fail(const Database& db)
    {
        m_error = db.lastError();
        return false;
    }
    std::optional<int> failed(const Database& db)
    {
        fail(db);
        return std::nullopt;
    }

    Database& m_source;
    Database& m_target;
    // Every reference row is found or added through it, so that two imports at once into one
    // server library make one row of each text.
    SharedRows m_shared;
    QHash<int, int> m_players; // the other library's PlayerID -> the open one's
    QSet<QString> m_events, m_sites, m_results;
    int m_notSpecified = 0;
    QString m_error;
};

QString countText(int n, const char* what)
{
    return QStringLiteral("%1 %2%3").arg(n).arg(QLatin1String(what)).arg(n == 1 ? "" : "s");
}

// The interactive flag off for the run, and back as it was afterwards.
class QuietSession {
public:
    explicit QuietSession(SessionFlags& flags) : m_flags(flags), m_was(flags.interactive)
    {
        m_flags.interactive = false;
    }
    ~QuietSession() { m_flags.interactive = m_was; }
    QuietSession(const QuietSession&) = delete;
    QuietSession& operator=(const QuietSession&) = delete;

private:
    SessionFlags& m_flags;
    bool m_was;
};

} // namespace

std::optional<QString> checkImportSource(Database& db, const QString& otherPath)
{
    if (std::optional<QString> problem = libraryWriteProblem(db)) return problem;
    Database source;
    return openSource(db, otherPath, source);
}

LibraryImportSummary importLibrary(Database& db, const QString& otherPath, Prompter& prompter, SessionFlags& flags,
                                   LibraryImportProgress& progress, int flushEvery)
{
    LibraryImportSummary summary;
    Database source;
    std::optional<QString> refusal = libraryWriteProblem(db);
    if (!refusal) refusal = openSource(db, otherPath, source);
    if (refusal) {
        summary.refusal = refusal;
        summary.message = *refusal;
        return summary;
    }
    std::vector<qint64> games;
    {
        std::optional<QSqlQuery> ids = source.select(QStringLiteral(R"(SELECT "GameID" FROM "Games" ORDER BY "GameID")"));
        if (!ids) {
            summary.refusal = QStringLiteral("The library %1 cannot be read: %2").arg(shown(otherPath), source.lastError());
            summary.message = *summary.refusal;
            return summary;
        }
        while (ids->next()) games.push_back(ids->value(0).toLongLong());
    }
    summary.total = static_cast<int>(games.size());

    QuietSession quiet(flags);
    SaveBatch batch(db, flushEvery);
    batch.setFlushProgress([&progress] { progress.whileWriting(); });
    ReferenceCopier references(source, db);
    GameStorage reader(source);
    if (std::optional<QString> error = batch.begin())
        summary.error = error;
    else if (!references.begin() || !references.markers())
        summary.error = references.error();

    for (std::size_t i = 0; i < games.size() && !summary.error; ++i) {
        if (progress.stopRequested(batch.storedGames() + batch.pendingGames() + summary.failed, summary.total)) {
            summary.stopped = true;
            break;
        }
        const qint64 id = games[i];
        GameDocument doc(prompter, flags);
        if (std::optional<QString> problem = reader.load(doc, id)) {
            ++summary.failed;
            summary.problems << QStringLiteral("Game #%1: %2").arg(id).arg(*problem);
            continue;
        }
        GameInformation info = doc.information();
        const std::optional<int> black = references.player(info.black);
        const std::optional<int> white = black ? references.player(info.white) : std::nullopt;
        if (!white || !references.event(info.event) || !references.site(info.site) ||
            !references.result(info.result)) {
            summary.error = references.error();
            break;
        }
        info.black = *black;
        info.white = *white;
        doc.setNotSpecifiedPlayer(references.notSpecified());
        doc.setInformation(std::move(info));
        // A new game of this library: its number in the other library names nothing here.
        doc.setGameNumber(-1);
        if (const std::optional<SaveFailure> failure = batch.save(doc)) {
            if (failure->kind == SaveFailure::Kind::Engine) {
                summary.error = failure->message;
                break;
            }
            ++summary.failed;
            summary.problems << QStringLiteral("Game #%1: %2").arg(id).arg(failure->message);
        }
    }
    if (summary.error)
        batch.abort();
    else if (std::optional<QString> error = batch.finish())
        summary.error = error;
    summary.imported = batch.storedGames();
    summary.failed += batch.lostGames();

    summary.message = countText(summary.imported, "game") + QStringLiteral(" imported");
    if (summary.failed > 0) summary.message += QStringLiteral(", ") + countText(summary.failed, "game") + " failed";
    summary.message += QLatin1Char('.');
    if (summary.error)
        summary.message = QStringLiteral("The import ended after a database error: %1\r\n%2")
                              .arg(*summary.error, summary.message);
    return summary;
}

} // namespace cb
