#include "statisticswalk.h"

#include "database.h"

#include <QSqlError>

namespace cb {

StatisticsWalk::StatisticsWalk() : m_clock([] { return std::chrono::steady_clock::now(); }) {}

StatisticsWalk::~StatisticsWalk() = default;

bool StatisticsWalk::start(Database& db)
{
    m_rows.reset();
    m_processed = 0;
    m_started = true;
    m_atEnd = false;
    m_error.reset();
    if (std::optional<QString> error = begin(db)) {
        endWalk(std::move(error));
        return false;
    }
    m_rows = db.select(statement());
    if (!m_rows) {
        endWalk(db.lastError());
        return false;
    }
    return true;
}

void StatisticsWalk::stop()
{
    if (m_started && !m_atEnd) endWalk(std::nullopt);
}

bool StatisticsWalk::runSlice()
{
    if (m_atEnd || !m_rows) return true;
    const TimePoint began = m_clock();
    for (;;) {
        if (m_processed % RowsPerClockRead == 0 && m_clock() - began > SliceLength) {
            endSlice();
            return false;
        }
        if (!m_rows->next()) {
            const QSqlError error = m_rows->lastError();
            endWalk(error.isValid() ? std::optional<QString>(error.text()) : std::nullopt);
            return true;
        }
        if (std::optional<QString> error = take(*m_rows)) {
            endWalk(std::move(error));
            return true;
        }
        ++m_processed;
    }
}

bool StatisticsWalk::runToEnd()
{
    while (!runSlice()) {
    }
    return !failed();
}

void StatisticsWalk::endWalk(std::optional<QString> error)
{
    endSlice();
    m_rows.reset();
    m_atEnd = true;
    m_error = std::move(error);
}

std::optional<std::int64_t> StatisticsWalk::percent(std::int64_t processed, std::int64_t total)
{
    if (total == 0) return std::nullopt;
    return processed * 100 / total;
}

} // namespace cb
