/*
 * Fills a library with a repeatable cast of games and turns what a library holds into lines of
 * text, so that two libraries can be compared as string vectors. Games get random moves from a
 * seed and their header fields from fixed lists, and are saved through one batch. The readers go
 * to the tables by SQL, not through the game classes, and sort their rows, so the order of lines
 * does not depend on how the rows are stored. Database failures are raised as test expectations.
 */
#include "librarycontent.h"

#include "gamestorage.h"
#include "importinformation.h"
#include "savebatch.h"

#include <QFile>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace cb::test {
namespace {

// The cast of the stored games; game i takes the i-th entry of each list, cycling.
const char* const Players[] = {"Smith, John", "J.Doe", "Tinsley", "Marion Tinsley", "Jan van Dam", "Oldbury, Derek"};
const char* const Results[] = {"1-0", "0-1", "1/2-1/2", "", "Black wins on time"};
const char* const Events[] = {"Open - 3", "Scottish Championship - Final", "", "Club night"};
const char* const Sites[] = {"Leeds", "", "Glasgow"};

// The left joins keep a game whose player, event, site or result row is missing; a missing last
// name shows as '?', while other nulls read like empty texts or 0. The inner selects sort by
// "Number" before the aggregate joins them, giving for instance "1=first;2=second". %1 is the
// aggregate's name.
const char* const ContentSql = R"sql(
SELECT g."GameID", g."Initial Position/Moves",
       COALESCE(p1."Last Name", '?') || ',' || COALESCE(p1."First Name(s)", ''),
       COALESCE(p2."Last Name", '?') || ',' || COALESCE(p2."First Name(s)", ''),
       COALESCE(e."Event Description", ''), COALESCE(s."Site Description", ''),
       COALESCE(r."Result Description", ''), COALESCE(g."Date", 0), COALESCE(g."Round/Game", ''),
       COALESCE(g."Notes", ''),
       (SELECT COALESCE(%1(n, ';'), '') FROM
           (SELECT c."Number" || '=' || c."Comment" AS n FROM "Move Comments" c
            WHERE c."GameID" = g."GameID" ORDER BY c."Number") c),
       (SELECT COALESCE(%1(n, ';'), '') FROM
           (SELECT q."Number" || '=' || q."Quality" AS n FROM "Move Qualities" q
            WHERE q."GameID" = g."GameID" ORDER BY q."Number") q)
FROM "Games" g
LEFT JOIN "Players" p1 ON p1."PlayerID" = g."Player1"
LEFT JOIN "Players" p2 ON p2."PlayerID" = g."Player2"
LEFT JOIN "Events" e ON e."EventID" = g."Event"
LEFT JOIN "Sites" s ON s."SiteID" = g."Site"
LEFT JOIN "Results" r ON r."ResultID" = g."Result"
ORDER BY g."GameID"
)sql";

template <std::size_t N> const char* pick(const char* const (&list)[N], int i)
{
    return list[static_cast<std::size_t>(i) % N];
}

std::string hex(const QByteArray& bytes)
{
    return bytes.toHex().toStdString();
}

} // namespace

std::vector<std::int64_t> storeGames(Database& db, Documents& docs, int count, int seed)
{
    std::vector<std::int64_t> numbers;
    const std::optional<int> notSpecified = GameStorage(db).notSpecifiedPlayer();
    EXPECT_TRUE(notSpecified);
    SaveBatch batch(db);
    EXPECT_FALSE(batch.begin());
    for (int i = 0; i < count; ++i) {
        GameDocument& doc = docs.make();
        doc.setNotSpecifiedPlayer(notSpecified.value_or(0));
        addRandomGame(doc, static_cast<std::uint64_t>(seed + i), 30 + (seed + i) % 40, i % 3);
        const std::string date = std::to_string(1950 + i % 40) + "." + std::to_string(1 + i % 12) + ".??";
        // Every fourth game, from game 0 on, has an empty second name.
        EXPECT_FALSE(ImportInformation(db, doc, pick(Players, i), i % 4 == 0 ? "" : pick(Players, i + 1),
                                       pick(Results, i), date, pick(Events, i), pick(Sites, i)));
        // Taken after the import, so that applying it again with the notes does not bring back
        // older fields.
        GameInformation info = doc.information();
        if (i % 5 == 1) info.notes = "Notes of game " + std::to_string(i);
        doc.applyInformation(info);
        EXPECT_FALSE(batch.save(doc));
        numbers.push_back(doc.gameNumber());
    }
    EXPECT_FALSE(batch.finish());
    return numbers;
}

std::vector<std::string> numberedGameContents(Database& db)
{
    // The engines name the aggregate that joins texts differently.
    return rows(db, QString::fromLatin1(ContentSql)
                        .arg(db.onServer() ? QLatin1String("string_agg") : QLatin1String("group_concat")));
}

// Drops the leading game number, so libraries that number the same games differently still compare
// equal, provided the games come in the same order.
std::vector<std::string> gameContents(Database& db)
{
    std::vector<std::string> lines = numberedGameContents(db);
    for (std::string& line : lines) line.erase(0, line.find('|') + 1);
    return lines;
}

std::vector<std::string> positionRows(Database& db)
{
    return positionRowsOf(db, {});
}

// An empty set means no filter: every row is given with its bytes whole. Otherwise only the listed
// games' entries stay, and a row left with none is skipped.
std::vector<std::string> positionRowsOf(Database& db, const std::set<std::int64_t>& games)
{
    std::vector<std::string> out;
    std::optional<QSqlQuery> q = db.select(QStringLiteral(
        R"(SELECT "Position1to4", "Position5to8", "Position9to12", "Games" FROM "Positions" ORDER BY 1, 2, 3)"));
    EXPECT_TRUE(q) << db.lastError().toStdString();
    if (!q) return out;
    while (q->next()) {
        QByteArray entries = q->value(3).toByteArray();
        if (!games.empty()) {
            QByteArray kept;
            for (qsizetype i = 0; i + 4 <= entries.size(); i += 4) {
                const auto b = [&](qsizetype k) { return std::int64_t{static_cast<unsigned char>(entries[i + k])}; };
                // An entry's first three bytes are the game number, lowest first: 05 01 00 gives 5
                // + 256 = 261. The unsigned cast keeps bytes above 127 from turning negative.
                if (games.count(b(0) | b(1) << 8 | b(2) << 16)) kept += entries.mid(i, 4);
            }
            if (kept.isEmpty()) continue;
            entries = kept;
        }
        out.push_back(q->value(0).toString().toStdString() + "|" + q->value(1).toString().toStdString() + "|" +
                      q->value(2).toString().toStdString() + "|" + hex(entries));
    }
    return out;
}

std::set<std::int64_t> gameNumbers(Database& db)
{
    std::set<std::int64_t> out;
    for (const std::string& id : rows(db, R"(SELECT "GameID" FROM "Games")")) out.insert(std::stoll(id));
    return out;
}

// A file that cannot be opened gives the same empty array as an empty file.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace cb::test
