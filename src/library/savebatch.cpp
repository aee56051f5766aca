#include "savebatch.h"

#include "database.h"
#include "gamedocument.h"
#include "transaction.h"

#include <algorithm>
#include <mutex>
#include <utility>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace cb {
namespace {

const QString RunEnded = QStringLiteral("The save run has ended.");

} // namespace

int SaveBatch::s_writeAheadGames = WriteAheadGames;

SaveBatch::SaveBatch(Database& db, int flushEvery, double indexGrowth)
    : m_db(db), m_flushEvery(std::max(flushEvery, 1)), m_indexGrowth(std::max(indexGrowth, 0.0)),
      m_writer(db, GameWriter::Keys::RememberedForTheRun), m_index(db)
{
}

SaveBatch::~SaveBatch()
{
    abort();
}

std::optional<QString> SaveBatch::begin()
{
#ifdef __GLIBC__
    // A batch allocates and frees blocks of tens of megabytes (its gathered entries, the sort's
    // room, the table a rewrite holds). Once the first is freed, the C library raises the size
    // from which it maps a block of its own to that block's size, and keeps every later one
    // below it in the heap, where what is freed cannot go back to the system: a long import's
    // memory grew by it flush after flush (bench/formats/pdnimport_bench --memory). A fixed
    // size keeps such blocks mapped, and gives them back when they go.
    static std::once_flag fixed;
    std::call_once(fixed, [] { mallopt(M_MMAP_THRESHOLD, 1 << 20); });
#endif
    abort();
    m_stored = 0;
    m_lost = 0;
    m_indexRows.reset();
    m_writer.forgetKeys();
    // The room of a long batch at once, in place of growing it step by step with copies: a
    // flush is due once MaxPendingEntries wait, so the game that passes it adds at most
    // PositionIndex::MaxEntry more, which must not double the room.
    m_index.reserve(std::min<std::size_t>(MaxPendingEntries + PositionIndex::MaxEntry,
                                          static_cast<std::size_t>(m_flushEvery) * 64));
    // The run works without its bulk settings too, so their refusal is no failure. Into an
    // empty index the first flush writes new pages only, which the rollback journal writes once.
    m_journalFirst = !m_db.onServer() && indexIsEmpty();
    m_db.enterBulkMode(m_journalFirst ? Database::BulkStart::InJournal : Database::BulkStart::InLog);
    return beginTransaction();
}

std::optional<QString> SaveBatch::beginTransaction()
{
    auto transaction = std::make_unique<Transaction>(m_db);
    if (!transaction->ok()) {
        const QString error = m_db.lastError();
        m_db.leaveBulkMode();
        return error;
    }
    m_transaction = std::move(transaction);
    return std::nullopt;
}

std::optional<SaveFailure> SaveBatch::save(GameDocument& doc, const GameMoveParts* parts)
{
    if (m_paused) {
        // Others may have changed the rows the run had looked up.
        m_paused = false;
        m_writer.forgetKeys();
        m_db.enterBulkMode();
        if (std::optional<QString> error = beginTransaction()) return SaveFailure{SaveFailure::Kind::Engine, *error};
    }
    if (!m_transaction) return SaveFailure{SaveFailure::Kind::Engine, RunEnded};
    std::int64_t newId = -1;
    if (std::optional<SaveFailure> failure = m_writer.write(doc, m_index, newId, parts)) {
        if (failure->kind == SaveFailure::Kind::Engine) abort();
        return failure;
    }
    ++m_pending;
    doc.setGameNumber(static_cast<int>(newId));
    doc.setModified(false);
    if (flushDue()) {
        if (std::optional<QString> error = commitPending(Then::BeginNext))
            return SaveFailure{SaveFailure::Kind::Engine, *error};
    } else if (m_writer.gatheredGames() >= s_writeAheadGames) {
        if (std::optional<QString> error = writeGathered()) {
            abort();
            return SaveFailure{SaveFailure::Kind::Engine, *error};
        }
    }
    return std::nullopt;
}

std::optional<QString> SaveBatch::writeGathered()
{
    std::optional<QString> error = m_beforeFlush ? m_beforeFlush() : std::nullopt;
    if (!error) error = m_writer.writeGathered(m_beforeInsert);
    if (error) return firstFailure(*error);
    return std::nullopt;
}

// Once rows sent ahead have failed, the server refuses every later statement of the
// transaction; the message that says what went wrong is theirs.
QString SaveBatch::firstFailure(const QString& error)
{
    return m_db.awaitAhead().value_or(error);
}

bool SaveBatch::indexIsEmpty()
{
    const std::optional<QVariant> held =
        m_db.scalar(QStringLiteral(R"(SELECT EXISTS (SELECT 1 FROM "Positions"))"));
    return held && held->toInt() == 0;
}

bool SaveBatch::flushDue()
{
    const std::size_t entries = m_index.pendingEntries();
    if (entries >= MaxPendingEntries) return true;
    if (m_pending < m_flushEvery) return false;
    if (m_indexGrowth == 0) return true;
    if (!m_indexRows) {
        // An engine error here shows again in the flush, which then reports it.
        const std::optional<QVariant> rows =
            m_db.scalar(QStringLiteral(R"(SELECT count(*) FROM "Positions")"));
        if (!rows) return true;
        m_indexRows = rows->toLongLong();
    }
    return static_cast<double>(entries) >= m_indexGrowth * static_cast<double>(*m_indexRows);
}

std::optional<QString> SaveBatch::flush()
{
    if (m_paused) return std::nullopt;
    if (!m_transaction) return RunEnded;
    return commitPending(Then::BeginNext);
}

std::optional<QString> SaveBatch::pause()
{
    if (m_paused) return std::nullopt;
    if (!m_transaction) return RunEnded;
    return commitPending(Then::Pause);
}

std::optional<QString> SaveBatch::finish()
{
    if (m_paused) {
        // Nothing waits to be committed: ending the run is all there is to do.
        abort();
        return std::nullopt;
    }
    if (!m_transaction) return RunEnded;
    return commitPending(Then::End);
}

std::optional<QString> SaveBatch::commitPending(Then then)
{
    // The index's entries are sorted while the rows before them are written; on a server the
    // games' rows go ahead, and the index's rows are made ready while the server adds them.
    m_index.sortAhead();
    std::optional<QString> error = writeGathered();
    if (!error) error = m_index.flush();
    if (!error && !m_transaction->commit()) error = m_db.lastError();
    if (error) {
        error = firstFailure(*error);
        abort();
        return error;
    }
    m_stored += m_pending;
    m_pending = 0;
    m_indexRows.reset();
    m_transaction.reset();
    if (then != Then::BeginNext) {
        // A pause leaves the library in its rollback journal, as any program expects to find
        // it: one that opens it meanwhile would otherwise switch it there under the log this
        // connection still reads from, and later writes of either would go astray.
        m_db.leaveBulkMode();
        m_paused = then == Then::Pause;
        return std::nullopt;
    }
    // The later flushes change pages the library holds: through the log from now on.
    if (std::exchange(m_journalFirst, false)) m_db.enterBulkMode();
    // The games are committed whatever the checkpoint does; one that cannot run now leaves a
    // longer log for the next one.
    m_db.checkpoint();
    return beginTransaction();
}

void SaveBatch::abort()
{
    if (!m_transaction && !m_paused) return;
    if (m_transaction) m_transaction->rollback();
    m_transaction.reset();
    m_paused = false;
    m_index.clear();
    m_writer.dropGathered();
    m_writer.forgetKeys();
    m_lost = m_pending;
    m_pending = 0;
    m_db.leaveBulkMode();
}

} // namespace cb
