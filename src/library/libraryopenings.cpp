/*
 * Fills in what a library needs to name its games' openings: the rows of the "Openings" table,
 * then the opening number of each game that has none. The names go in first, and a failure there
 * stops the work before any game is touched. Games follow in batches, one transaction each, and a
 * NULL "Opening" is what marks a game as still to do. A new template gets the same names.
 */
#include "libraryopenings.h"

#include "database.h"
#include "libraryfile.h"
#include "openingnames.h"
#include "transaction.h"

#include <QFile>
#include <QSet>
#include <QStringList>

#include <map>
#include <vector>

namespace cb {

std::optional<QString> LibraryOpenings::addMissingNames()
{
    std::optional<QSqlQuery> rows = m_db.select(QStringLiteral(R"(SELECT "OpeningID" FROM "Openings")"));
    if (!rows) return m_db.lastError();
    QSet<int> present;
    while (rows->next()) present.insert(rows->value(0).toInt());
    rows.reset();
    std::vector<const NamedOpening*> missing;
    for (const NamedOpening& o : OpeningNames::standard().all())
        if (!present.contains(o.id)) missing.push_back(&o);
    // With no name missing, no transaction is begun and nothing is written.
    if (missing.empty()) return std::nullopt;
    Transaction transaction(m_db);
    if (!transaction.ok()) return m_db.lastError();
    for (const NamedOpening* o : missing) {
        if (!m_db.execute(QStringLiteral(R"(INSERT INTO "Openings" ("OpeningID", "Opening Name") VALUES (?, ?))"),
                          {o->id, o->name}))
            return m_db.lastError();
    }
    if (!transaction.commit()) return m_db.lastError();
    return std::nullopt;
}

std::optional<std::int64_t> LibraryOpenings::gamesToWorkOut()
{
    const std::optional<QVariant> n =
        m_db.scalar(QStringLiteral(R"(SELECT COUNT(*) FROM "Games" WHERE "Opening" IS NULL)"));
    // Nothing means the count failed, which is not the same as 0 games; workOut() then returns the
    // engine's error.
    if (!n) return std::nullopt;
    return n->toLongLong();
}

std::optional<QString> LibraryOpenings::workOut(const Progress& progress)
{
    const std::optional<std::int64_t> total = gamesToWorkOut();
    if (!total) return m_db.lastError();
    std::int64_t done = 0;
    std::int64_t after = 0; // the games up to this number are done
    while (done < *total) {
        Transaction transaction(m_db);
        if (!transaction.ok()) return m_db.lastError();
        // The games in turn, a batch at a time; a game that another program adds meanwhile
        // with no opening is taken too.
        std::optional<QSqlQuery> games = m_db.select(
            QStringLiteral(R"(SELECT "GameID", "Initial Position/Moves" FROM "Games" )"
                           R"(WHERE "Opening" IS NULL AND "GameID" > ? ORDER BY "GameID" LIMIT %1)")
                .arg(BatchGames),
            {QVariant::fromValue(after)});
        if (!games) return m_db.lastError();
        std::map<int, QVariantList> byOpening;
        int read = 0;
        while (games->next()) {
            const qint64 id = games->value(0).toLongLong();
            const QByteArray record = games->value(1).toByteArray();
            // A record that yields no opening is stored as 0 rather than left NULL, or every later
            // run would read it again.
            const int opening =
                openingOfRecord(std::string_view(record.constData(), static_cast<std::size_t>(record.size())))
                    .value_or(0);
            byOpening[opening] << id;
            after = id;
            ++read;
        }
        games.reset();
        // Fewer games may be left than were counted, say when another program deleted some; done
        // would then never reach the total.
        if (read == 0) break;
        // One statement for the games of each opening.
        for (const auto& [opening, ids] : byOpening) {
            // The opening fills the first mark and the game numbers the rest: games 3 and 7 with
            // opening 12 bind 12, 3, 7 to "IN (?,?)".
            QVariantList values{opening};
            values += ids;
            const QStringList marks(ids.size(), QStringLiteral("?"));
            if (!m_db.execute(QStringLiteral(R"(UPDATE "Games" SET "Opening" = ? WHERE "GameID" IN (%1))")
                                  .arg(marks.join(QLatin1Char(','))),
                              values))
                return m_db.lastError();
        }
        if (!transaction.commit()) return m_db.lastError();
        done += read;
        // Games added meanwhile can carry done past the total, so 12 of 10 is told as 10 of 10. A
        // false answer stops after a committed batch and counts as success; the next run takes the
        // games still NULL.
        if (progress && !progress(std::min(done, *total), *total)) break;
    }
    return std::nullopt;
}

std::optional<QString> LibraryOpenings::bringUpToDate(const Progress& progress)
{
    if (std::optional<QString> failure = addMissingNames()) return failure;
    return workOut(progress);
}

std::optional<QString> createLibraryTemplate(const QString& path)
{
    std::optional<QString> problem = createTemplate(path);
    if (problem) return problem;
    {
        Database db;
        problem = db.open(path) ? LibraryOpenings(db).addMissingNames() : std::optional<QString>(db.lastError());
    }
    // The block above has already destroyed the connection, so a half-filled template is removed
    // only after its Database is gone.
    if (problem) QFile::remove(path);
    return problem;
}

} // namespace cb
