#include "codecolumns.h"

#include "enginehandle.h"
#include "indexpages.h"
#include "parallelload.h"
#include "servercopy.h"
#include "serversnapshot.h"

#include <sqlite3.h>

#include <algorithm>
#include <map>
#include <memory>
#include <thread>
#include <tuple>

namespace cb {
namespace {

auto key(const Codes& c)
{
    return std::tie(c.c1, c.c2, c.c3);
}

bool codesLess(const Codes& a, const Codes& b)
{
    return key(a) < key(b);
}

std::map<Database*, std::unique_ptr<CodeColumns>>& registry()
{
    static std::map<Database*, std::unique_ptr<CodeColumns>> columns;
    return columns;
}

// The code order of "Positions", which is the order its rows are kept in.
const QString LoadSql = QStringLiteral(
    R"(SELECT "Position1to4", "Position5to8", "Position9to12" FROM "Positions" )"
    R"(ORDER BY "Position1to4", "Position5to8", "Position9to12")");

} // namespace

CodeColumns& CodeColumns::of(Database& db)
{
    std::unique_ptr<CodeColumns>& columns = registry()[&db];
    if (!columns) columns = std::make_unique<CodeColumns>(db);
    return *columns;
}

CodeColumns::CodeColumns(Database& db) : m_db(&db)
{
    db.addIndexObserver(this);
}

CodeColumns::~CodeColumns()
{
    if (m_db) m_db->removeIndexObserver(this);
}

Codes CodeColumns::codesAt(std::size_t row) const
{
    return Codes{static_cast<std::int32_t>(m_c1[row]), static_cast<std::int32_t>(m_c2[row]),
                 static_cast<std::int32_t>(m_c3[row])};
}

void CodeColumns::positionsWritten(const std::vector<Codes>& codes)
{
    if (!m_loaded) return;
    if (m_pending.size() + codes.size() > MergeLimit + size() / 2) {
        forget();
        return;
    }
    m_pending.insert(m_pending.end(), codes.begin(), codes.end());
}

void CodeColumns::libraryClosed(bool destroyed)
{
    forget();
    if (!destroyed) return;
    Database* db = m_db;
    m_db = nullptr;
    auto& columns = registry();
    const auto it = columns.find(db);
    // Erasing destroys this object when the registry made it: nothing may follow.
    if (it != columns.end() && it->second.get() == this) columns.erase(it);
}

void CodeColumns::forget()
{
    m_loaded = false;
    m_dataVersion.reset();
    m_serverSnapshot.reset();
    m_pending.clear();
    m_pending.shrink_to_fit();
    std::vector<std::uint32_t>().swap(m_c1);
    std::vector<std::uint32_t>().swap(m_c2);
    std::vector<std::uint32_t>().swap(m_c3);
}

std::optional<QString> CodeColumns::refresh()
{
    if (!m_db || !m_db->isOpen()) {
        forget();
        return QStringLiteral("No library is open");
    }
    // The data version changes with every commit of another connection and never with this
    // connection's own. A server has none (and a statement it refuses would end the search's
    // transaction); its snapshot, taken before the columns are read, tells which transactions
    // had ended, so a later one tells whether any has ended since, which may have written
    // index rows (this connection's own saves among them: their transactions cannot be told
    // from the savepoints' inside them).
    if (m_db->onServer()) return refreshFromServer();
    const std::optional<QVariant> version = m_db->scalar(QStringLiteral("PRAGMA data_version"));
    const std::optional<std::int64_t> now =
        version && version->isValid() && !version->isNull() ? std::optional(version->toLongLong()) : std::nullopt;
    if (m_loaded && now && m_dataVersion == now) {
        mergePending();
        return std::nullopt;
    }
    if (std::optional<QString> error = reload()) return error;
    m_dataVersion = now;
    return std::nullopt;
}

std::optional<QString> CodeColumns::reload()
{
    forget();
    if (std::optional<QString> error = load()) {
        forget();
        return error;
    }
    m_loaded = true;
    ++m_loads;
    return std::nullopt;
}

std::optional<QString> CodeColumns::refreshFromServer()
{
    const std::optional<QVariant> snapshot = m_db->scalar(QStringLiteral("SELECT CAST(txid_current_snapshot() AS TEXT)"));
    if (!snapshot) {
        forget();
        return m_db->lastError();
    }
    const QString now = snapshot->toString();
    if (m_loaded && m_serverSnapshot && !transactionsEndedBetween(*m_serverSnapshot, now)) {
        m_serverSnapshot = now;
        return std::nullopt;
    }
    if (std::optional<QString> error = reload()) return error;
    m_serverSnapshot = now;
    return std::nullopt;
}

unsigned CodeColumns::s_loadThreads = 0;

void CodeColumns::setLoadThreads(unsigned threads)
{
    s_loadThreads = threads;
}

unsigned CodeColumns::loadThreads()
{
    if (s_loadThreads > 0) return s_loadThreads;
    return std::clamp(std::thread::hardware_concurrency(), 1u, MaxLoadThreads);
}

std::optional<QString> CodeColumns::load()
{
    sqlite3* engine = sqliteHandle(m_db->connection());
    if (!engine) return loadThroughQt();
    // The engine spends some 100 ns on each row whatever is read of it: the codes are read from
    // the file's pages where the engine's lock keeps the file as this connection sees it, and
    // otherwise a large index is read by several threads at once.
    const std::optional<QVariant> pages = m_db->scalar(QStringLiteral("PRAGMA page_count"));
    const bool large = s_loadThreads > 1 || (pages && pages->toLongLong() >= ParallelLoadPages);
    if (s_loadThreads != 1 && loadCodesFromPages(engine, large ? loadThreads() : 1, m_c1, m_c2, m_c3)) {
        ++m_pageLoads;
        return std::nullopt;
    }
    forget();
    if (large && loadThreads() > 1 &&
        loadCodesInParallel(engine, loadThreads(), m_c1, m_c2, m_c3)) {
        ++m_parallelLoads;
        return std::nullopt;
    }
    forget();
    // Millions of rows: straight through the engine, without a value object per column.
    const QByteArray sql = LoadSql.toUtf8();
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(engine, sql.constData(), static_cast<int>(sql.size()), &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return QString::fromUtf8(sqlite3_errmsg(engine));
    }
    int step;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
        m_c1.push_back(static_cast<std::uint32_t>(sqlite3_column_int(statement, 0)));
        m_c2.push_back(static_cast<std::uint32_t>(sqlite3_column_int(statement, 1)));
        m_c3.push_back(static_cast<std::uint32_t>(sqlite3_column_int(statement, 2)));
    }
    std::optional<QString> error;
    if (step != SQLITE_DONE) error = QString::fromUtf8(sqlite3_errmsg(engine));
    sqlite3_finalize(statement);
    return error;
}

std::optional<QString> CodeColumns::loadThroughQt()
{
    // A server sends millions of rows far faster as one copy than as a statement's rows.
    if (canCopy(m_db->connection())) {
        std::optional<QString> failure = copyWordsOut(m_db->connection(), LoadSql, m_c1, m_c2, m_c3);
        if (failure) m_db->noteFailure(*failure, LoadSql);
        return failure;
    }
    std::optional<QSqlQuery> rows = m_db->select(LoadSql);
    if (!rows) return m_db->lastError();
    while (rows->next()) {
        m_c1.push_back(static_cast<std::uint32_t>(rows->value(0).toInt()));
        m_c2.push_back(static_cast<std::uint32_t>(rows->value(1).toInt()));
        m_c3.push_back(static_cast<std::uint32_t>(rows->value(2).toInt()));
    }
    return std::nullopt;
}

bool CodeColumns::contains(const Codes& codes) const
{
    std::size_t lo = 0, hi = size();
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (codesLess(codesAt(mid), codes))
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo < size() && codesAt(lo) == codes;
}

// The positions new to the index go in at their places in code order, in one pass from the
// back: each row moves once, however many positions come in.
void CodeColumns::mergePending()
{
    if (m_pending.empty()) return;
    std::sort(m_pending.begin(), m_pending.end(), codesLess);
    m_pending.erase(std::unique(m_pending.begin(), m_pending.end()), m_pending.end());
    std::vector<Codes> fresh;
    for (const Codes& c : m_pending)
        if (!contains(c)) fresh.push_back(c);
    m_pending.clear();
    if (fresh.empty()) return;

    std::size_t old = size();
    std::size_t out = old + fresh.size();
    m_c1.resize(out);
    m_c2.resize(out);
    m_c3.resize(out);
    std::size_t next = fresh.size();
    while (next > 0) {
        --out;
        if (old > 0 && codesLess(fresh[next - 1], codesAt(old - 1))) {
            --old;
            m_c1[out] = m_c1[old];
            m_c2[out] = m_c2[old];
            m_c3[out] = m_c3[old];
        } else {
            --next;
            m_c1[out] = static_cast<std::uint32_t>(fresh[next].c1);
            m_c2[out] = static_cast<std::uint32_t>(fresh[next].c2);
            m_c3[out] = static_cast<std::uint32_t>(fresh[next].c3);
        }
    }
}

} // namespace cb
