/*
 * Counts, per piece group and square, the positions of the library. Rows taken one at a time
 * gather in m_slice, which endSlice() folds into m_counts; block sums from the helpers go straight
 * to m_counts.
 */
#include "placementstatistics.h"

#include "boardtypes.h"
#include "positioncodes.h"

namespace cb {

PlacementStatistics::Counts PlacementStatistics::group(PlacementGroup group) const
{
    Counts counts{};
    // The counters lie group after group, so BlackKings (2) starts at 2 × 32 = 64.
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

std::optional<QString> PlacementStatistics::take(const WalkRow& row)
{
    const auto code = [&](int column) { return static_cast<std::int32_t>(row.integer(column).value_or(0)); };
    const Codes codes{code(0), code(1), code(2)};
    accumulate(codes, m_slice.data());
    return std::nullopt;
}

void PlacementStatistics::addPositionSums(const std::int32_t* sums160, std::int64_t)
{
    for (std::size_t i = 0; i < m_counts.size(); ++i) m_counts[i] += sums160[i];
}

void PlacementStatistics::endSlice()
{
    for (std::size_t i = 0; i < m_counts.size(); ++i) m_counts[i] += m_slice[i];
    // Cleared because the next endSlice() would otherwise add the same rows again.
    m_slice = {};
}

} // namespace cb
