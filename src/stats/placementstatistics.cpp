/*
 * Tallies what stands on each square over all positions. take() adds a row's codes to the 32-bit
 * slice counters, and endSlice() moves those into the totals that group() reads.
 */
#include "placementstatistics.h"

#include "boardtypes.h"
#include "positioncodes.h"

namespace cb {

PlacementStatistics::Counts PlacementStatistics::group(PlacementGroup group) const
{
    Counts counts{};
    // Groups lie one after another, 32 squares each: WhiteKings, group 3, starts at 96.
    const std::size_t first = static_cast<std::size_t>(group) * SquareCount;
    for (std::size_t s = 0; s < counts.size(); ++s) counts[s] = m_counts[first + s];
    return counts;
}

QString PlacementStatistics::statement() const
{
    return QStringLiteral(R"(SELECT "Position1to4", "Position5to8", "Position9to12" FROM "Positions")");
}

std::optional<QString> PlacementStatistics::begin(Database&)
{
    m_slice = {};
    m_counts = {};
    return std::nullopt;
}

std::optional<QString> PlacementStatistics::take(const QSqlQuery& row)
{
    const Codes codes{row.value(0).toInt(), row.value(1).toInt(), row.value(2).toInt()};
    accumulate(codes, m_slice.data());
    return std::nullopt;
}

void PlacementStatistics::endSlice()
{
    for (std::size_t i = 0; i < m_counts.size(); ++i) m_counts[i] += m_slice[i];
    // Cleared so that the next slice does not add these rows again.
    m_slice = {};
}

} // namespace cb
