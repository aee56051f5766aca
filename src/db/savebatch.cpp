/*
 * Writes games one at a time inside an open transaction and makes them lasting batch by batch. A
 * non-null m_transaction marks the run as going: begin() sets it, and save(), flush() and finish()
 * turn the caller away without it. Index entries wait in m_index until commitPending() writes them
 * just before the commit, so both land together.
 */
#include "savebatch.h"

#include "database.h"
#include "gamedocument.h"
#include "transaction.h"

#include <algorithm>

namespace cb {

SaveBatch::SaveBatch(Database& db, int flushEvery)
    : m_db(db), m_flushEvery(std::max(flushEvery, 1)), m_writer(db), m_index(db)
{
}

SaveBatch::~SaveBatch()
{
    abort();
}

std::optional<QString> SaveBatch::begin()
{
    // A run still going would put its lost games in m_lost, so abort() comes before the counters
    // are cleared.
    abort();
    m_stored = 0;
    m_lost = 0;
    auto transaction = std::make_unique<Transaction>(m_db);
    if (!transaction->ok()) return m_db.lastError();
    m_transaction = std::move(transaction);
    return std::nullopt;
}

std::optional<SaveFailure> SaveBatch::save(GameDocument& doc)
{
    if (!m_transaction) return SaveFailure{SaveFailure::Kind::Engine, QStringLiteral("The save run has ended.")};
    std::int64_t newId = -1;
    if (std::optional<SaveFailure> failure = m_writer.write(doc, m_index, newId)) {
        if (failure->kind == SaveFailure::Kind::Engine) abort();
        return failure;
    }
    ++m_pending;
    doc.setGameNumber(static_cast<int>(newId));
    doc.setModified(false);
    if (m_pending >= m_flushEvery) {
        if (std::optional<QString> error = commitPending(true)) return SaveFailure{SaveFailure::Kind::Engine, *error};
    }
    return std::nullopt;
}

std::optional<QString> SaveBatch::flush()
{
    if (!m_transaction) return QStringLiteral("The save run has ended.");
    return commitPending(true);
}

std::optional<QString> SaveBatch::finish()
{
    if (!m_transaction) return QStringLiteral("The save run has ended.");
    return commitPending(false);
}

std::optional<QString> SaveBatch::commitPending(bool beginNext)
{
    std::optional<QString> error = m_index.flush();
    if (!error && !m_transaction->commit()) error = m_db.lastError();
    if (error) {
        abort();
        return error;
    }
    m_stored += m_pending;
    m_pending = 0;
    m_transaction.reset();
    if (beginNext) {
        auto transaction = std::make_unique<Transaction>(m_db);
        // The games just committed stay counted as stored when this fails; the run has then ended
        // with nothing lost.
        if (!transaction->ok()) return m_db.lastError();
        m_transaction = std::move(transaction);
    }
    return std::nullopt;
}

void SaveBatch::abort()
{
    // Without this check a second abort(), such as the destructor's, would overwrite m_lost with a
    // zero m_pending.
    if (!m_transaction) return;
    m_transaction->rollback();
    m_transaction.reset();
    m_index.clear();
    m_lost = m_pending;
    m_pending = 0;
}

} // namespace cb
