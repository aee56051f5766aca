#include "gamessort.h"

#include "enginehandle.h"
#include "gameskeys.h"
#include "parallelload.h"
#include "parallelsort.h"
#include "readerthreads.h"
#include "transaction.h"

#include <QSqlQuery>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <limits>
#include <map>
#include <mutex>
#include <numeric>
#include <string>
#include <unordered_set>

namespace cb {
namespace {

struct KeyColumns {
    SortKey key;
    const char* name;
    // The sort term over the columns of qryGamesList.
    const char* term;
};

// In the order of SortKey, so that a key indexes its row. Names sort without regard to letter
// case, as people read them. Black and White sort by last name then first names; the view
// gives both as texts that are never Null, but a Null in either would make the whole key Null,
// so each side is guarded. A Null date sorts with the games that have none (0).
//
// Wrapping Date (and the game number after the first term, below) in COALESCE also keeps
// SQLite from walking an index of "Games" for the order: without statistics it would do so
// for such lists, reading the games in random order, several times slower than reading them
// in turn and sorting.
constexpr std::array<KeyColumns, 8> Keys{{
    {SortKey::GameNumber, "Game #", R"(COALESCE("GameID",0))"},
    {SortKey::Black, "Black", R"(lower(COALESCE("l1",'')||COALESCE("f1",'')))"},
    {SortKey::White, "White", R"(lower(COALESCE("l2",'')||COALESCE("f2",'')))"},
    {SortKey::Result, "Result", R"(lower("r"))"},
    {SortKey::Date, "Date", R"(COALESCE("Date",0))"},
    {SortKey::Event, "Event", R"(lower("e"))"},
    {SortKey::Site, "Site", R"(lower("s"))"},
    {SortKey::Opening, "Opening", R"(lower("o"))"},
}};

// The keys of the default sort order: all but Opening.
constexpr std::size_t DefaultKeys = 7;

// As the first term the game number is the order in which the games are stored, which the
// engine reads without sorting.
constexpr const char* LeadingGameNumberTerm = R"("GameID")";

const KeyColumns& columnsOf(SortKey key)
{
    return Keys[static_cast<std::size_t>(key)];
}

const QString Separator = QStringLiteral(" - ");

} // namespace

QString defaultSortSpecification()
{
    std::vector<SortItem> items;
    for (std::size_t k = 0; k < DefaultKeys; ++k) items.push_back({Keys[k].key, false});
    return sortSpecificationText(items);
}

QString sortKeyName(SortKey key)
{
    return QString::fromLatin1(columnsOf(key).name);
}

std::optional<SortKey> sortKeyFromName(const QString& name)
{
    for (const KeyColumns& k : Keys)
        if (name.compare(QLatin1String(k.name), Qt::CaseInsensitive) == 0) return k.key;
    return std::nullopt;
}

std::vector<SortItem> parseSortSpecification(const QString& specification)
{
    std::vector<SortItem> items;
    for (const QString& item : specification.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const qsizetype separator = item.indexOf(Separator);
        const QString name = (separator < 0 ? item : item.left(separator)).trimmed();
        const std::optional<SortKey> key = sortKeyFromName(name);
        if (!key) continue;
        const bool repeated =
            std::any_of(items.begin(), items.end(), [&](const SortItem& i) { return i.key == *key; });
        if (repeated) continue;
        items.push_back({*key, item.contains(QStringLiteral("Descending"), Qt::CaseInsensitive)});
    }
    return items;
}

QString sortSpecificationText(const std::vector<SortItem>& items)
{
    QString text;
    for (const SortItem& item : items)
        text += sortKeyName(item.key) + Separator +
                (item.descending ? QStringLiteral("Descending") : QStringLiteral("Ascending")) +
                QLatin1Char(',');
    return text;
}

QString usableSortSpecification(const QString& stored)
{
    const std::vector<SortItem> items = parseSortSpecification(stored);
    return items.empty() ? defaultSortSpecification() : sortSpecificationText(items);
}

std::vector<SortItem> orderItems(const QString& specification)
{
    std::vector<SortItem> items = parseSortSpecification(specification);
    if (items.empty()) items = parseSortSpecification(defaultSortSpecification());
    // Without the game number, games equal in every key would come in whatever order the
    // engine finds them, which may differ between two reads of the same list.
    if (std::none_of(items.begin(), items.end(),
                     [](const SortItem& i) { return i.key == SortKey::GameNumber; }))
        items.push_back({SortKey::GameNumber, false});
    // No two games share a number, so the keys after it could never decide anything; the
    // engine would still work them out for every game it sorts.
    const auto number = std::find_if(items.begin(), items.end(),
                                     [](const SortItem& i) { return i.key == SortKey::GameNumber; });
    items.erase(number + 1, items.end());
    return items;
}

QString orderByClause(const QString& specification)
{
    QStringList terms;
    for (const SortItem& item : orderItems(specification)) {
        const bool leading = terms.isEmpty() && item.key == SortKey::GameNumber;
        terms << QString::fromLatin1(leading ? LeadingGameNumberTerm : columnsOf(item.key).term) +
                     (item.descending ? QStringLiteral(" desc") : QString());
    }
    return QStringLiteral(" ORDER BY ") + terms.join(QLatin1Char(','));
}

} // namespace cb

// ---- The keys of every game held in memory (gameskeys.h) -----------------------------------

namespace cb {
namespace {

// A key column's Null (a reference not given, no date).
constexpr std::int32_t Null = std::numeric_limits<std::int32_t>::min();
// Reference keys up to this are ranked through a table indexed by the key; a library whose keys
// go beyond is listed through its SQL.
constexpr std::int64_t MaxRankedKey = std::int64_t{1} << 24;
// Game numbers a part of the keys covers when reader threads read them.
std::int64_t s_partKeys = GamesKeys::PartKeys;

const char* const KeysSql =
    R"(SELECT "GameID", "Player1", "Player2", "Result", "Event", "Site", "Date", "Opening" FROM "Games")";

const QByteArray PartSql =
    QByteArray(KeysSql) + R"( WHERE "GameID" >= ?1 AND "GameID" < ?2 ORDER BY "GameID")";

bool s_alwaysInParallel = false;

// Whether a library of this many pages has its keys read on reader threads.
bool inParallel(const std::optional<QVariant>& pages)
{
    return s_alwaysInParallel || (pages && pages->toLongLong() >= GamesKeys::ParallelPages);
}

std::map<Database*, std::unique_ptr<GamesKeys>>& registry()
{
    static std::map<Database*, std::unique_ptr<GamesKeys>> keys;
    return keys;
}

// The keys of games in the order of their numbers. `usable` is false when a key does not fit
// (the list then reads its SQL).
struct GameKeyColumns {
    bool usable = true;
    std::vector<std::int64_t> id;
    std::vector<std::int32_t> black, white, result, event, site, date, opening;

    std::size_t size() const { return id.size(); }

    // Takes one row of KeysSql's columns; false (and the columns unusable) for a key that does
    // not fit.
    bool add(sqlite3_stmt* row)
    {
        auto key = [&](int column, bool reference) -> std::int32_t {
            switch (sqlite3_column_type(row, column)) {
            case SQLITE_NULL:
                return Null;
            case SQLITE_INTEGER: {
                const sqlite3_int64 v = sqlite3_column_int64(row, column);
                if (v > std::numeric_limits<std::int32_t>::max() || v <= Null ||
                    (reference && v >= MaxRankedKey))
                    usable = false;
                return static_cast<std::int32_t>(v);
            }
            default:
                usable = false;
                return Null;
            }
        };
        id.push_back(sqlite3_column_int64(row, 0));
        black.push_back(key(1, true));
        white.push_back(key(2, true));
        result.push_back(key(3, true));
        event.push_back(key(4, true));
        site.push_back(key(5, true));
        date.push_back(key(6, false));
        opening.push_back(key(7, true));
        return usable;
    }

    void reserve(std::size_t rows)
    {
        for (std::vector<std::int32_t>* column : {&black, &white, &result, &event, &site, &date, &opening})
            column->reserve(rows);
        id.reserve(rows);
    }

    // The parts read in order, one after another.
    void join(const std::vector<GameKeyColumns>& parts)
    {
        std::size_t total = 0;
        for (const GameKeyColumns& part : parts) total += part.size();
        reserve(total);
        for (const GameKeyColumns& other : parts) {
            usable = usable && other.usable;
            for (auto [to, from] : {std::pair{&black, &other.black}, std::pair{&white, &other.white},
                                    std::pair{&result, &other.result}, std::pair{&event, &other.event},
                                    std::pair{&site, &other.site}, std::pair{&date, &other.date},
                                    std::pair{&opening, &other.opening}})
                to->insert(to->end(), from->begin(), from->end());
            id.insert(id.end(), other.id.begin(), other.id.end());
        }
    }
};

} // namespace

// The keys of every game, in the order of the game numbers, with the ranks of the reference
// rows' sort texts and the orders of all games sorted so far.
struct GamesKeys::Table : GameKeyColumns {
    struct Ranks {
        std::vector<std::int32_t> byKey; // -1 where no row has the key
        std::int32_t empty = 0;          // the rank of the empty text: Null, or a key no row has
        std::int32_t count = 1;          // distinct texts

        std::int32_t of(std::int32_t key) const
        {
            if (key < 0 || static_cast<std::size_t>(key) >= byKey.size() ||
                byKey[static_cast<std::size_t>(key)] < 0)
                return empty;
            return byKey[static_cast<std::size_t>(key)];
        }
    };

    Ranks players, results, events, sites, openings;
    // The lowest and highest date as the list sorts them (no date as 0).
    std::int64_t dateLow = 0;
    std::int64_t dateHigh = 0;
    // The orders of all games sorted so far, the most recent first (GamesKeys::KeptOrders).
    mutable std::mutex ordersMutex;
    mutable std::vector<std::pair<std::vector<SortItem>, WholeOrder>> orders;

    void measureDates()
    {
        dateLow = dateHigh = 0;
        for (const std::int32_t d : date) {
            const std::int64_t v = d == Null ? 0 : d;
            dateLow = std::min(dateLow, v);
            dateHigh = std::max(dateHigh, v);
        }
    }
};

namespace {

// Reads the keys of the games whose numbers lie in part `part` of PartKeys numbers.
void readPart(sqlite3* reader, std::size_t part, GameKeyColumns& to, std::optional<QString>& failure,
              std::mutex& mutex)
{
    to.reserve(static_cast<std::size_t>(s_partKeys));
    sqlite3_stmt* statement = nullptr;
    int step = SQLITE_ERROR;
    if (sqlite3_prepare_v2(reader, PartSql.constData(), static_cast<int>(PartSql.size()), &statement,
                           nullptr) == SQLITE_OK) {
        sqlite3_bind_int64(statement, 1, static_cast<std::int64_t>(part) * s_partKeys);
        sqlite3_bind_int64(statement, 2, static_cast<std::int64_t>(part + 1) * s_partKeys);
        while ((step = sqlite3_step(statement)) == SQLITE_ROW) to.add(statement);
    }
    if (step != SQLITE_DONE) {
        std::lock_guard lock(mutex);
        if (!failure) failure = engineMessage(reader);
    }
    sqlite3_finalize(statement);
}

} // namespace

// A reading of the keys under way on reader threads: its parts, and the library's state when
// it began.
struct GamesKeys::Preload {
    ReaderThreads readers;
    std::vector<GameKeyColumns> parts;
    std::atomic<std::size_t> next = 0;
    std::mutex mutex;
    std::optional<QString> failure;
    std::int64_t dataVersion = 0;
    std::int64_t changes = 0;
};

void GamesKeys::readAlwaysInParallel(bool always, std::int64_t partKeys)
{
    s_alwaysInParallel = always;
    s_partKeys = std::max<std::int64_t>(1, partKeys);
}

GamesKeys& GamesKeys::of(Database& db)
{
    std::unique_ptr<GamesKeys>& keys = registry()[&db];
    if (!keys) keys = std::make_unique<GamesKeys>(db);
    return *keys;
}

GamesKeys::GamesKeys(Database& db) : m_db(&db)
{
    db.addIndexObserver(this);
}

GamesKeys::~GamesKeys()
{
    m_preload.reset();
    if (m_db) m_db->removeIndexObserver(this);
}

void GamesKeys::preload()
{
    if (m_preload || current() || !m_db || !m_db->isOpen() || m_db->onServer()) return;
    sqlite3* engine = sqliteHandle(m_db->connection());
    if (!engine) return;
    if (!inParallel(m_db->scalar(QStringLiteral("PRAGMA page_count")))) return;
    // The readers take their snapshots while this connection's holds writers back; it ends when
    // they have.
    Transaction snapshot(*m_db, Transaction::Kind::Snapshot);
    if (!snapshot.ok()) return;
    const std::optional<QVariant> version = m_db->scalar(QStringLiteral("PRAGMA data_version"));
    const std::optional<QVariant> last = m_db->scalar(QStringLiteral(R"(SELECT max("GameID") FROM "Games")"));
    if (!version || !last || last->isNull() || !holdsWritersBack(engine)) return;
    auto preload = std::make_unique<Preload>();
    preload->parts.resize(
        static_cast<std::size_t>(std::max<std::int64_t>(0, last->toLongLong()) / s_partKeys + 1));
    preload->dataVersion = version->toLongLong();
    preload->changes = sqlite3_total_changes64(engine);
    Preload* p = preload.get();
    if (!preload->readers.start(engine, ReaderThreads::threads(), [p](sqlite3* reader, unsigned) {
            for (std::size_t i; (i = p->next++) < p->parts.size();)
                readPart(reader, i, p->parts[i], p->failure, p->mutex);
        }))
        return;
    m_preload = std::move(preload);
}

// The keys a preload read, when it read them whole and the library has not changed since it
// began.
bool GamesKeys::takePreload()
{
    std::unique_ptr<Preload> preload = std::move(m_preload);
    preload->readers.join();
    sqlite3* engine = sqliteHandle(m_db->connection());
    const std::optional<QVariant> version = m_db->scalar(QStringLiteral("PRAGMA data_version"));
    if (preload->failure || preload->readers.failed() || !engine || !version ||
        version->toLongLong() != preload->dataVersion ||
        sqlite3_total_changes64(engine) != preload->changes)
        return false;
    auto table = std::make_shared<Table>();
    table->join(preload->parts);
    table->measureDates();
    m_table = std::move(table);
    if (!readRanks()) {
        forget();
        return false;
    }
    m_dataVersion = preload->dataVersion;
    m_changes = preload->changes;
    ++m_loads;
    return true;
}

void GamesKeys::libraryClosed(bool destroyed)
{
    forget();
    if (!destroyed) return;
    Database* db = m_db;
    m_db = nullptr;
    auto& keys = registry();
    const auto it = keys.find(db);
    // Erasing destroys this object when the registry made it: nothing may follow.
    if (it != keys.end() && it->second.get() == this) keys.erase(it);
}

void GamesKeys::forget()
{
    m_preload.reset();
    m_table.reset();
    m_dataVersion.reset();
    m_changes = -1;
}

std::size_t GamesKeys::size() const
{
    return m_table ? m_table->size() : 0;
}

bool GamesKeys::current()
{
    if (!m_table || !m_table->usable || !m_db || !m_db->isOpen() || m_db->onServer()) return false;
    sqlite3* engine = sqliteHandle(m_db->connection());
    const std::optional<QVariant> version = m_db->scalar(QStringLiteral("PRAGMA data_version"));
    return engine && version && m_dataVersion == version->toLongLong() &&
           m_changes == sqlite3_total_changes64(engine);
}

bool GamesKeys::refresh()
{
    if (!m_db || !m_db->isOpen() || m_db->onServer()) {
        forget();
        return false;
    }
    sqlite3* engine = sqliteHandle(m_db->connection());
    if (!engine) return false;
    // The data version changes with every commit of another connection; this connection's own
    // changes count in its total of changed rows.
    const std::optional<QVariant> version = m_db->scalar(QStringLiteral("PRAGMA data_version"));
    if (!version) {
        forget();
        return false;
    }
    const std::int64_t changes = sqlite3_total_changes64(engine);
    if (m_table && m_dataVersion == version->toLongLong() && m_changes == changes) return m_table->usable;
    if (m_preload && takePreload()) return m_table->usable;
    forget();
    if (!load()) {
        forget();
        return false;
    }
    m_dataVersion = version->toLongLong();
    // What an open write transaction of this connection wrote may yet be rolled back, which
    // moves neither stamp: keys read inside one are read again by the next refresh.
    m_changes = sqlite3_txn_state(engine, "main") == SQLITE_TXN_WRITE ? -1 : changes;
    return m_table->usable;
}

bool GamesKeys::load()
{
    sqlite3* engine = sqliteHandle(m_db->connection());
    // The keys and the ranks from one snapshot, which the reader threads share.
    std::optional<Transaction> snapshot;
    snapshot.emplace(*m_db, Transaction::Kind::Snapshot);
    if (!snapshot->ok()) snapshot.reset(); // inside a transaction of the caller's: its view
    const std::optional<QVariant> bounds =
        m_db->scalar(QStringLiteral(R"(SELECT max("GameID") FROM "Games")"));
    const std::optional<QVariant> pages = m_db->scalar(QStringLiteral("PRAGMA page_count"));
    if (!bounds || !pages) return false;
    auto table = std::make_shared<Table>();

    std::optional<QString> failure;
    bool read = false;
    if (inParallel(pages) && !bounds->isNull() && holdsWritersBack(engine)) {
        const std::int64_t last = bounds->toLongLong();
        const auto parts = static_cast<std::size_t>(std::max<std::int64_t>(0, last) / s_partKeys + 1);
        std::vector<GameKeyColumns> out(parts);
        std::mutex mutex;
        read = runOnReaderThreads(
            engine, ReaderThreads::threads(), parts,
            [&](sqlite3* reader, std::size_t part) { readPart(reader, part, out[part], failure, mutex); });
        if (read) table->join(out);
    }
    if (!read) {
        // Through the connection, in the order of the game numbers.
        const QByteArray sql = QByteArray(KeysSql) + R"( ORDER BY "GameID")";
        sqlite3_stmt* statement = nullptr;
        int step = SQLITE_ERROR;
        if (sqlite3_prepare_v2(engine, sql.constData(), static_cast<int>(sql.size()), &statement, nullptr) ==
            SQLITE_OK)
            while ((step = sqlite3_step(statement)) == SQLITE_ROW) table->add(statement);
        if (step != SQLITE_DONE) failure = engineMessage(engine);
        sqlite3_finalize(statement);
    }
    if (failure) {
        m_db->noteFailure(*failure, QString::fromLatin1(KeysSql));
        return false;
    }
    table->measureDates();
    m_table = std::move(table);
    if (!readRanks()) return false;
    ++m_loads;
    return true;
}

// The sort texts of the reference rows as the list's SQL sorts them (lower() of the engine,
// compared byte by byte), ranked: equal texts share a rank, and the empty text (a Null key, or a
// key no row has) has one of its own among them.
bool GamesKeys::readRanks()
{
    sqlite3* engine = sqliteHandle(m_db->connection());
    struct Source {
        const char* sql;
        Table::Ranks Table::*ranks;
    };
    const Source sources[] = {
        {R"sql(SELECT "PlayerID", lower(COALESCE("Last Name", '') || COALESCE("First Name(s)", '')) FROM "Players")sql",
         &Table::players},
        {R"(SELECT "ResultID", lower(COALESCE("Result Description", '')) FROM "Results")", &Table::results},
        {R"(SELECT "EventID", lower(COALESCE("Event Description", '')) FROM "Events")", &Table::events},
        {R"(SELECT "SiteID", lower(COALESCE("Site Description", '')) FROM "Sites")", &Table::sites},
        {R"(SELECT "OpeningID", lower(COALESCE("Opening Name", '')) FROM "Openings")", &Table::openings},
    };
    for (const Source& source : sources) {
        std::vector<std::pair<std::string, std::int64_t>> texts{{std::string(), -1}};
        sqlite3_stmt* statement = nullptr;
        int step = SQLITE_ERROR;
        if (sqlite3_prepare_v2(engine, source.sql, -1, &statement, nullptr) == SQLITE_OK) {
            while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
                const sqlite3_int64 key = sqlite3_column_int64(statement, 0);
                if (key < 0 || key >= MaxRankedKey) m_table->usable = false;
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 1));
                texts.push_back({std::string(text ? text : "",
                                             static_cast<std::size_t>(sqlite3_column_bytes(statement, 1))),
                                 key});
            }
        }
        std::optional<QString> failure;
        if (step != SQLITE_DONE) failure = engineMessage(engine);
        sqlite3_finalize(statement);
        if (failure) {
            m_db->noteFailure(*failure, QString::fromLatin1(source.sql));
            return false;
        }
        if (!m_table->usable) return true;
        std::sort(texts.begin(), texts.end());
        Table::Ranks& ranks = (*m_table).*(source.ranks);
        std::int64_t highest = -1;
        for (const auto& [text, key] : texts) highest = std::max(highest, key);
        ranks.byKey.assign(static_cast<std::size_t>(highest + 1), -1);
        std::int32_t rank = -1;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            if (i == 0 || texts[i].first != texts[i - 1].first) ++rank;
            if (texts[i].second < 0)
                ranks.empty = rank;
            else
                ranks.byKey[static_cast<std::size_t>(texts[i].second)] = rank;
        }
        ranks.count = rank + 1;
    }
    return true;
}

std::optional<std::vector<std::uint32_t>> GamesKeys::select(const GamesSelection& selection)
{
    const Table& t = *m_table;
    // The key sets of the conditions, one bit a key (a key is below 2^24); a key no game can hold
    // matches none.
    using KeySet = std::vector<bool>;
    auto keySet = [](const QList<qint64>& keys) {
        KeySet set;
        for (const qint64 k : keys) {
            if (k < 0 || k >= MaxRankedKey) continue;
            if (static_cast<std::size_t>(k) >= set.size()) set.resize(static_cast<std::size_t>(k) + 1, false);
            set[static_cast<std::size_t>(k)] = true;
        }
        return set;
    };
    auto has = [](const KeySet& set, std::int32_t key) {
        return key >= 0 && static_cast<std::size_t>(key) < set.size() && set[static_cast<std::size_t>(key)];
    };
    const GamesFilter f = selection.filter.value_or(GamesFilter{});
    const bool anyPlayer = f.players.isEmpty(), anyResult = f.results.isEmpty(),
               anyEvent = f.events.isEmpty(), anyOpening = f.openings.isEmpty();
    const KeySet players = keySet(f.players);
    const KeySet results = keySet(f.results);
    const KeySet events = keySet(f.events);
    const KeySet openings = keySet(f.openings);
    const std::optional<std::int32_t> start = startDateNumber(f.startDate);
    const std::optional<std::int32_t> finish = finishDateNumber(f.finishDate);

    // The players, events and openings whose names hold the quick search's text.
    std::optional<std::array<KeySet, 3>> found;
    if (const std::optional<QuickSearchKeys> quick = quickSearchKeys(selection.quickSearch)) {
        found.emplace();
        const BoundClause* selects[3] = {&quick->players, &quick->events, &quick->openings};
        for (int i = 0; i < 3; ++i) {
            std::optional<QSqlQuery> q = m_db->select(selects[i]->text, selects[i]->values);
            if (!q) return std::nullopt;
            QList<qint64> keys;
            while (q->next()) keys << q->value(0).toLongLong();
            (*found)[static_cast<std::size_t>(i)] = keySet(keys);
        }
    }

    auto wanted = [&](std::size_t i) {
        if (!anyPlayer && !has(players, t.black[i]) && !has(players, t.white[i])) return false;
        if (!anyResult && !has(results, t.result[i])) return false;
        if (start && (t.date[i] == Null || t.date[i] < *start)) return false;
        if (finish && (t.date[i] == Null || t.date[i] > *finish)) return false;
        if (!anyEvent && !has(events, t.event[i])) return false;
        if (!anyOpening && !has(openings, t.opening[i])) return false;
        if (found && !has((*found)[0], t.black[i]) && !has((*found)[0], t.white[i]) &&
            !has((*found)[1], t.event[i]) && !has((*found)[2], t.opening[i]))
            return false;
        return true;
    };
    std::vector<std::uint32_t> rows;
    if (selection.hitList) {
        std::vector<qint64> hits(selection.hitList->begin(), selection.hitList->end());
        std::sort(hits.begin(), hits.end());
        hits.erase(std::unique(hits.begin(), hits.end()), hits.end());
        for (const qint64 id : hits) {
            const auto at = std::lower_bound(t.id.begin(), t.id.end(), id);
            if (at != t.id.end() && *at == id) {
                const auto i = static_cast<std::size_t>(at - t.id.begin());
                if (wanted(i)) rows.push_back(static_cast<std::uint32_t>(i));
            }
        }
    } else if (anyPlayer && anyResult && anyEvent && anyOpening && !start && !finish && !found) {
        rows.resize(t.size());
        std::iota(rows.begin(), rows.end(), std::uint32_t{0});
    } else {
        rows.reserve(t.size());
        for (std::size_t i = 0; i < t.size(); ++i)
            if (wanted(i)) rows.push_back(static_cast<std::uint32_t>(i));
    }
    return rows;
}

bool GamesKeys::isGameNumberOrder(const QString& sortSpecification)
{
    const std::vector<SortItem> items = orderItems(sortSpecification);
    return items.front().key == SortKey::GameNumber && !items.front().descending;
}

bool GamesKeys::isReversedGameNumberOrder(const QString& sortSpecification)
{
    const std::vector<SortItem> items = orderItems(sortSpecification);
    return items.front().key == SortKey::GameNumber && items.front().descending;
}

std::vector<qint64> GamesKeys::ids(const std::vector<std::uint32_t>& rows, bool reversed) const
{
    std::vector<qint64> out;
    out.reserve(rows.size());
    for (const std::uint32_t r : rows) out.push_back(m_table->id[r]);
    if (reversed) std::reverse(out.begin(), out.end());
    return out;
}

namespace {

// A game as it sorts: the leading items packed into one number, highest bits first (each item
// as its place among the values it can take, turned round when descending), and the game.
struct Sorted {
    std::uint64_t packed;
    std::uint32_t row;
};

// The order of a list over a table: the items' values of a row, the leading ones packed.
class SortOrder {
public:
    SortOrder(std::shared_ptr<const GamesKeys::Table> table, const QString& specification)
        : m_table(std::move(table)), m_items(orderItems(specification))
    {
        const GamesKeys::Table& t = *m_table;
        for (const SortItem& item : m_items) {
            Term term{item, 0, 0, 0};
            switch (item.key) {
            case SortKey::GameNumber:
                term.low = t.id.empty() ? 0 : t.id.front();
                term.span = t.id.empty() ? 1 : static_cast<std::uint64_t>(t.id.back() - t.id.front()) + 1;
                break;
            case SortKey::Date:
                term.low = t.dateLow;
                term.span = static_cast<std::uint64_t>(t.dateHigh - t.dateLow) + 1;
                break;
            default:
                term.span = static_cast<std::uint64_t>(ranksOf(item.key).count);
                break;
            }
            const int bits = term.span <= 1 ? 0 : 64 - __builtin_clzll(term.span - 1);
            if (m_packedBits + bits > 64 || m_packed < m_terms.size()) {
                m_terms.push_back(term);
                continue;
            }
            term.shift = 64 - m_packedBits - bits;
            m_packedBits += bits;
            m_terms.push_back(term);
            m_packed = m_terms.size();
        }
    }

    std::uint64_t packed(std::uint32_t row) const
    {
        std::uint64_t p = 0;
        for (std::size_t k = 0; k < m_packed; ++k) {
            const Term& term = m_terms[k];
            if (term.span <= 1) continue;
            std::uint64_t place = static_cast<std::uint64_t>(value(term.item.key, row) - term.low);
            if (term.item.descending) place = term.span - 1 - place;
            p |= place << term.shift;
        }
        return p;
    }

    bool before(const Sorted& a, const Sorted& b) const
    {
        if (a.packed != b.packed) return a.packed < b.packed;
        for (std::size_t k = m_packed; k < m_terms.size(); ++k) {
            const Term& term = m_terms[k];
            const std::int64_t x = value(term.item.key, a.row);
            const std::int64_t y = value(term.item.key, b.row);
            if (x != y) return term.item.descending ? x > y : x < y;
        }
        return false; // the same game: the game number is always among the items
    }

private:
    struct Term {
        SortItem item;
        std::int64_t low;
        std::uint64_t span;
        int shift;
    };

    const GamesKeys::Table::Ranks& ranksOf(SortKey key) const
    {
        const GamesKeys::Table& t = *m_table;
        switch (key) {
        case SortKey::Result:
            return t.results;
        case SortKey::Event:
            return t.events;
        case SortKey::Site:
            return t.sites;
        case SortKey::Opening:
            return t.openings;
        default:
            return t.players;
        }
    }

    std::int64_t value(SortKey key, std::uint32_t row) const
    {
        const GamesKeys::Table& t = *m_table;
        switch (key) {
        case SortKey::GameNumber:
            return t.id[row];
        case SortKey::Black:
            return t.players.of(t.black[row]);
        case SortKey::White:
            return t.players.of(t.white[row]);
        case SortKey::Result:
            return t.results.of(t.result[row]);
        case SortKey::Date:
            return t.date[row] == Null ? 0 : t.date[row];
        case SortKey::Event:
            return t.events.of(t.event[row]);
        case SortKey::Site:
            return t.sites.of(t.site[row]);
        case SortKey::Opening:
            return t.openings.of(t.opening[row]);
        }
        return 0;
    }

    std::shared_ptr<const GamesKeys::Table> m_table;
    std::vector<SortItem> m_items;
    std::vector<Term> m_terms;
    std::size_t m_packed = 0; // the leading terms packed
    int m_packedBits = 0;
};

std::vector<Sorted> sortedRows(const SortOrder& order, const std::vector<std::uint32_t>& rows,
                               std::size_t threads)
{
    std::vector<Sorted> out(rows.size());
    const std::size_t parts = std::max<std::size_t>(1, std::min(threads, rows.size() / 65536 + 1));
    runParts(parts, parts, [&](std::size_t part) {
        for (std::size_t i = rows.size() * part / parts; i < rows.size() * (part + 1) / parts; ++i)
            out[i] = {order.packed(rows[i]), rows[i]};
    });
    return out;
}

} // namespace

std::vector<qint64> GamesKeys::first(const std::vector<std::uint32_t>& rows, const QString& sortSpecification,
                                     std::size_t count) const
{
    if (const WholeOrder kept = keptOrder(rows, sortSpecification))
        return {kept->begin(), kept->begin() + static_cast<std::ptrdiff_t>(std::min(count, kept->size()))};
    const SortOrder order(m_table, sortSpecification);
    const auto before = [&](const Sorted& a, const Sorted& b) { return order.before(a, b); };
    // The first of each stretch, kept as a heap whose top is the last of them, then the first of
    // those.
    const std::size_t parts =
        std::max<std::size_t>(1, std::min<std::size_t>(ReaderThreads::threads(), rows.size() / 65536 + 1));
    std::vector<std::vector<Sorted>> heads(parts);
    runParts(parts, parts, [&](std::size_t part) {
        std::vector<Sorted>& head = heads[part];
        head.reserve(count + 1);
        for (std::size_t i = rows.size() * part / parts; i < rows.size() * (part + 1) / parts; ++i) {
            const Sorted s{order.packed(rows[i]), rows[i]};
            if (head.size() == count) {
                if (count == 0 || !before(s, head.front())) continue;
                std::pop_heap(head.begin(), head.end(), before);
                head.back() = s;
            } else {
                head.push_back(s);
            }
            std::push_heap(head.begin(), head.end(), before);
        }
    });
    std::vector<Sorted> candidates;
    for (const std::vector<Sorted>& head : heads)
        candidates.insert(candidates.end(), head.begin(), head.end());
    const auto middle = candidates.begin() + static_cast<std::ptrdiff_t>(std::min(count, candidates.size()));
    std::partial_sort(candidates.begin(), middle, candidates.end(), before);
    std::vector<qint64> out;
    for (auto it = candidates.begin(); it != middle; ++it) out.push_back(m_table->id[it->row]);
    return out;
}

GamesKeys::WholeOrder GamesKeys::keptOrder(const std::vector<std::uint32_t>& rows,
                                           const QString& sortSpecification) const
{
    if (!m_table || rows.size() != m_table->size()) return nullptr;
    const std::vector<SortItem> items = orderItems(sortSpecification);
    std::lock_guard lock(m_table->ordersMutex);
    for (const auto& [kept, order] : m_table->orders)
        if (kept == items) return order;
    return nullptr;
}

GamesKeys::Order GamesKeys::order(std::vector<std::uint32_t> rows, const QString& sortSpecification) const
{
    return [table = std::shared_ptr<const Table>(m_table), rows = std::move(rows),
            sortSpecification]() -> WholeOrder {
        const SortOrder order(table, sortSpecification);
        const std::size_t threads = ReaderThreads::threads();
        std::vector<Sorted> sorted = sortedRows(order, rows, threads);
        parallelSort(sorted, threads, [&](const Sorted& a, const Sorted& b) { return order.before(a, b); });
        auto out = std::make_shared<std::vector<qint64>>();
        out->reserve(sorted.size());
        for (const Sorted& s : sorted) out->push_back(table->id[s.row]);
        if (rows.size() == table->size()) {
            std::lock_guard lock(table->ordersMutex);
            table->orders.insert(table->orders.begin(), {orderItems(sortSpecification), out});
            if (table->orders.size() > KeptOrders) table->orders.pop_back();
        }
        return out;
    };
}

} // namespace cb
