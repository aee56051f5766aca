#include "librarycheck.h"

#include "database.h"
#include "gamedocument.h"
#include "openingnames.h"
#include "positionindex.h"
#include "schemashape.h"
#include "sessionflags.h"
#include "silentprompter.h"
#include "transaction.h"

#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <tuple>
#include <unordered_set>
#include <vector>

namespace cb {
namespace {

std::uint64_t mix(std::uint64_t x)
{
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// One occurrence (position, game, entry) as a well-mixed 64-bit number; the sums of these per
// group of games agree between the games and the index exactly when the two hold the same
// occurrences (up to a chance of one in 2^64).
std::uint64_t occurrence(const Codes& c, std::uint32_t word)
{
    std::uint64_t h = mix(static_cast<std::uint32_t>(c.c1) | (std::uint64_t{static_cast<std::uint32_t>(c.c2)} << 32));
    h = mix(h ^ static_cast<std::uint32_t>(c.c3));
    return mix(h ^ (std::uint64_t{word} << 1));
}

int groupOf(std::int64_t gameId)
{
    return static_cast<int>(mix(static_cast<std::uint64_t>(gameId)) & (LibraryCheck::Groups - 1));
}

struct Sums {
    std::vector<std::uint64_t> sum = std::vector<std::uint64_t>(LibraryCheck::Groups, 0);
    std::vector<std::uint64_t> count = std::vector<std::uint64_t>(LibraryCheck::Groups, 0);
    void add(int group, std::uint64_t h)
    {
        sum[group] += h;
        ++count[group];
    }
};

QByteArray bytesOf(const QVariant& v)
{
    return v.toByteArray();
}

Codes codesOf(const QSqlQuery& q)
{
    return {q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt()};
}

std::uint32_t wordAt(const QByteArray& bytes, qsizetype at)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData()) + at;
    return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t{p[3]} << 24);
}

QString codesText(const Codes& c)
{
    return QStringLiteral("%1 %2 %3").arg(c.c1).arg(c.c2).arg(c.c3);
}

const char* const GamesSql =
    R"(SELECT "GameID", "Initial Position/Moves", "Opening" FROM "Games" ORDER BY "GameID")";
const char* const PositionsSql =
    R"(SELECT "Position1to4", "Position5to8", "Position9to12", "Games" FROM "Positions")";

// The references of a game that must name existing rows, with what to call them.
struct Reference {
    const char* column;
    const char* table;
    const char* key;
    const char* what;
};
const Reference References[] = {
    {"Player1", "Players", "PlayerID", "Black player"},
    {"Player2", "Players", "PlayerID", "White player"},
    {"Event", "Events", "EventID", "event"},
    {"Site", "Sites", "SiteID", "site"},
    {"Result", "Results", "ResultID", "result"},
};

// The names that must each name one row of their table: the text a row is found by (a player
// by last name and first names, Null first names as empty ones), with what to call it; given
// leaves out the rows that hold no name (the no-marker row's Null characters).
struct UniqueName {
    const char* table;
    const char* key;
    const char* name;
    const char* given;
    const char* what;
};
const UniqueName UniqueNames[] = {
    {"Players", "PlayerID",
     R"sql(CASE WHEN COALESCE(t."First Name(s)", '') = '' THEN t."Last Name" ELSE t."Last Name" || ',' || t."First Name(s)" END)sql",
     "true", "name"},
    {"Events", "EventID", R"(COALESCE(t."Event Description", ''))", "true", "description"},
    {"Sites", "SiteID", R"(COALESCE(t."Site Description", ''))", "true", "description"},
    {"Results", "ResultID", R"(COALESCE(t."Result Description", ''))", "true", "description"},
    {"Markers", "MarkerID", R"(t."Marker Characters")", R"(t."Marker Characters" IS NOT NULL)", "characters"},
};

} // namespace

LibraryCheck::LibraryCheck(Database& db) : m_db(db) {}

std::optional<QString> LibraryCheck::run(const ProblemSink& problem, LibraryCheckReport& report)
{
    auto reportProblem = [&](const QString& text) {
        ++report.problems;
        problem(text);
    };

    // The engine's own check of pages, rows and indexes. A server keeps its own files sound and
    // has no such check for a client; there the whole check reads one snapshot instead, so that
    // the games and index entries other clients save meanwhile are not taken for problems.
    std::optional<Transaction> snapshot;
    if (m_db.onServer()) {
        snapshot.emplace(m_db, Transaction::Kind::Snapshot);
        if (!snapshot->ok()) return m_db.lastError();
    } else {
        std::optional<QSqlQuery> q = m_db.select(QStringLiteral("PRAGMA integrity_check"));
        if (!q) return m_db.lastError();
        while (q->next()) {
            const QString line = q->value(0).toString();
            if (line != QLatin1String("ok")) reportProblem(QStringLiteral("Integrity check: ") + line);
        }
        if (report.problems > 0) return std::nullopt; // a damaged file cannot be read further with confidence
    }

    // The schema the program relies on: every table, index and stored query of the schema script,
    // in its shape. A dropped unique index lets rows in twice; a dropped stored query breaks the
    // window that shows it.
    {
        const std::optional<std::vector<SchemaObject>> schema = librarySchema(m_db);
        if (!schema) return m_db.lastError();
        for (const SchemaDifference& d : schemaDifferences(*schema)) reportProblem(QStringLiteral("Schema: %1.").arg(d.text));
    }

    // A move has at most one comment row and one marker row: a second row of one entry stops the
    // game's later rows from being read with it.
    for (const auto& [table, what] : {std::pair{"Move Comments", "comment"}, std::pair{"Move Qualities", "marker"}}) {
        std::optional<QSqlQuery> q = m_db.select(
            QStringLiteral(R"(SELECT "GameID", "Number", count(*) FROM %1 GROUP BY "GameID", "Number" )"
                           R"(HAVING count(*) > 1 ORDER BY "GameID", "Number")")
                .arg(quotedName(QLatin1String(table))));
        if (!q) return m_db.lastError();
        while (q->next())
            reportProblem(QStringLiteral("Game #%1: entry %2 has %3 %4 rows, where a move has one; the game's later %4s "
                                         "are not read.")
                              .arg(q->value(0).toLongLong())
                              .arg(q->value(1).toLongLong())
                              .arg(q->value(2).toLongLong())
                              .arg(QLatin1String(what)));
    }

    // Each name of a reference table names one row: the program finds a row by its text, and a
    // second row of a text splits the games of one player, event or site in two.
    for (const UniqueName& u : UniqueNames) {
        std::optional<QSqlQuery> q = m_db.select(
            QStringLiteral("SELECT t.%1, %2 FROM %3 t JOIN (SELECT %2 AS n FROM %3 t WHERE %4 GROUP BY %2 "
                           "HAVING count(*) > 1) d ON d.n = %2 ORDER BY %2, t.%1")
                .arg(quotedName(QLatin1String(u.key)), QLatin1String(u.name), quotedName(QLatin1String(u.table)),
                     QLatin1String(u.given)));
        if (!q) return m_db.lastError();
        QString name;
        QStringList keys;
        auto report = [&] {
            if (!keys.isEmpty())
                reportProblem(QStringLiteral("%1: %2 rows hold the %3 \"%4\" (keys %5).")
                                  .arg(QLatin1String(u.table))
                                  .arg(keys.size())
                                  .arg(QLatin1String(u.what), name, keys.join(QStringLiteral(", "))));
            keys.clear();
        };
        while (q->next()) {
            if (q->value(1).toString() != name || keys.isEmpty()) {
                report();
                name = q->value(1).toString();
            }
            keys << q->value(0).toString();
        }
        report();
    }

    for (const Reference& r : References) {
        // Null stands for information not given (a game stored without a site has none).
        const QString sql =
            QStringLiteral(R"(SELECT g."GameID", g."%1" FROM "Games" AS g LEFT JOIN "%2" AS t ON t."%3" = g."%1" )"
                           R"(WHERE g."%1" IS NOT NULL AND t."%3" IS NULL ORDER BY g."GameID")")
                .arg(QLatin1String(r.column), QLatin1String(r.table), QLatin1String(r.key));
        std::optional<QSqlQuery> q = m_db.select(sql);
        if (!q) return m_db.lastError();
        while (q->next())
            reportProblem(QStringLiteral("Game #%1: its %2 (%3) does not exist.")
                              .arg(q->value(0).toLongLong())
                              .arg(QLatin1String(r.what))
                              .arg(q->value(1).toLongLong()));
    }

    SilentPrompter prompter;
    SessionFlags flags;
    flags.interactive = false;
    // The occurrences a stored game passes through, by replaying its record; the reason when
    // the record does not read (reported once, in the first pass).
    // Also the game's opening, the deepest named position of its main line (0 for none).
    auto expected = [&](const QByteArray& record, std::vector<std::pair<Codes, int>>& out,
                        int& opening) -> std::optional<std::string> {
        out.clear();
        GameDocument doc(prompter, flags);
        if (std::optional<std::string> why =
                doc.readRecordText(std::string_view(record.constData(), static_cast<std::size_t>(record.size()))))
            return why;
        const NamedOpening* named = openingOfGame(doc);
        opening = named ? named->id : 0;
        const std::vector<Codes> codes = doc.codesAfterEntries();
        const std::size_t last = std::min<std::size_t>(codes.size(), PositionIndex::MaxEntry + 1);
        for (std::size_t n = 1; n < last; ++n) out.push_back({codes[n], static_cast<int>(n)});
        return std::nullopt;
    };

    // Pass 1: the games. Which games exist (one bit each), which cannot be read, and the sums
    // of their occurrences per group.
    std::vector<bool> stored;
    std::unordered_set<std::int64_t> unreadable;
    Sums fromGames;
    std::vector<std::pair<Codes, int>> occurrences;
    {
        std::optional<QSqlQuery> q = m_db.select(QString::fromLatin1(GamesSql));
        if (!q) return m_db.lastError();
        while (q->next()) {
            const std::int64_t id = q->value(0).toLongLong();
            ++report.games;
            if (id < 1 || id > PositionIndex::MaxGameId) continue; // such a game has no index entries
            if (stored.size() <= static_cast<std::size_t>(id)) stored.resize(static_cast<std::size_t>(id) + 1, false);
            stored[static_cast<std::size_t>(id)] = true;
            int opening = 0;
            if (const std::optional<std::string> why = expected(bytesOf(q->value(1)), occurrences, opening)) {
                reportProblem(QStringLiteral("Game #%1: its moves cannot be read (%2).")
                                  .arg(id)
                                  .arg(QString::fromStdString(*why)));
                unreadable.insert(id);
                continue;
            }
            // Null: not worked out yet (a game an older program saved), which is no fault.
            if (!q->value(2).isNull() && q->value(2).toInt() != opening)
                reportProblem(QStringLiteral("Game #%1: its opening (%2) is not the one its main line reaches (%3).")
                                  .arg(id)
                                  .arg(q->value(2).toInt())
                                  .arg(opening));
            const int group = groupOf(id);
            for (const auto& [codes, entry] : occurrences)
                fromGames.add(group, occurrence(codes, PositionIndex::entryWord(id, entry)));
        }
    }
    auto isStored = [&](std::int64_t id) {
        return id >= 0 && static_cast<std::size_t>(id) < stored.size() && stored[static_cast<std::size_t>(id)];
    };

    // Pass 2: the index, summed the same way.
    Sums fromIndex;
    // Rows whose bytes are no whole number of entries are reported in the first pass over them.
    bool firstIndexPass = true;
    auto forEachIndexEntry = [&](auto&& visit) -> std::optional<QString> {
        std::optional<QSqlQuery> q = m_db.select(QString::fromLatin1(PositionsSql));
        if (!q) return m_db.lastError();
        while (q->next()) {
            const Codes codes = codesOf(*q);
            const QByteArray games = bytesOf(q->value(3));
            if (firstIndexPass && games.size() % 4 != 0)
                reportProblem(QStringLiteral("Index row %1: its games list is %2 bytes long, not a whole number of entries.")
                                  .arg(codesText(codes))
                                  .arg(games.size()));
            for (qsizetype at = 0; at + 4 <= games.size(); at += 4) visit(codes, wordAt(games, at));
        }
        firstIndexPass = false;
        return std::nullopt;
    };
    if (std::optional<QString> error = forEachIndexEntry([&](const Codes& codes, std::uint32_t word) {
            const std::int64_t id = word & 0xFFFFFF;
            if (!isStored(id)) {
                ++report.staleEntries;
                return;
            }
            ++report.indexEntries;
            if (unreadable.count(id)) return;
            fromIndex.add(groupOf(id), occurrence(codes, word));
        }))
        return error;

    std::vector<bool> differs(Groups, false);
    bool anyDiffers = false;
    for (int g = 0; g < Groups; ++g) {
        if (fromGames.sum[g] != fromIndex.sum[g] || fromGames.count[g] != fromIndex.count[g]) {
            differs[g] = true;
            anyDiffers = true;
        }
    }
    if (!anyDiffers) return std::nullopt;

    // Pass 3, only for the groups that disagree: their index entries, then their games compared
    // entry by entry. Memory grows with the damage, not with the library.
    using Occurrence = std::tuple<std::int32_t, std::int32_t, std::int32_t, int>; // codes, entry
    std::map<std::int64_t, std::multiset<Occurrence>> listed;
    if (std::optional<QString> error = forEachIndexEntry([&](const Codes& codes, std::uint32_t word) {
            const std::int64_t id = word & 0xFFFFFF;
            if (!isStored(id) || unreadable.count(id) || !differs[groupOf(id)]) return;
            listed[id].insert({codes.c1, codes.c2, codes.c3, static_cast<int>(word >> 24)});
        }))
        return error;

    std::optional<QSqlQuery> q = m_db.select(QString::fromLatin1(GamesSql));
    if (!q) return m_db.lastError();
    while (q->next()) {
        const std::int64_t id = q->value(0).toLongLong();
        if (!isStored(id) || unreadable.count(id) || !differs[groupOf(id)]) continue;
        int opening = 0;
        if (expected(bytesOf(q->value(1)), occurrences, opening)) continue;
        std::multiset<Occurrence>& have = listed[id];
        for (const auto& [codes, entry] : occurrences) {
            const Occurrence o{codes.c1, codes.c2, codes.c3, entry};
            const auto found = have.find(o);
            if (found == have.end()) {
                reportProblem(QStringLiteral("Game #%1: the position after entry %2 is not in the index.").arg(id).arg(entry));
                continue;
            }
            have.erase(found);
        }
        for (const Occurrence& o : have) {
            const Codes codes{std::get<0>(o), std::get<1>(o), std::get<2>(o)};
            const bool reached = std::any_of(occurrences.begin(), occurrences.end(), [&](const auto& e) {
                return e.first == codes && e.second == std::get<3>(o);
            });
            reportProblem(reached ? QStringLiteral("Game #%1: the index lists entry %2 more than once (position %3).")
                                        .arg(id)
                                        .arg(std::get<3>(o))
                                        .arg(codesText(codes))
                                  : QStringLiteral("Game #%1: the index lists entry %2 at a position the game does not "
                                                   "reach there (position %3).")
                                        .arg(id)
                                        .arg(std::get<3>(o))
                                        .arg(codesText(codes)));
        }
    }
    return std::nullopt;
}

} // namespace cb
