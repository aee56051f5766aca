#pragma once

#include "statisticswalk.h"

#include <array>
#include <cstdint>

namespace cb {

// The piece groups of the placement counts, in the position library's order.
enum class PlacementGroup { Empty = 0, BlackMen = 1, BlackKings = 2, WhiteKings = 3, WhiteMen = 4 };

// Placement statistics: for every playable square, how many distinct positions of the library
// hold an empty square, a black man, a black king, a white king or a white man there. Walks
// "Positions", one row per distinct position, so a position that many games pass through counts
// once; a position with White to move is counted as its colour-reversed twin with Black to move,
// the form the codes store it in.
class PlacementStatistics : public StatisticsWalk {
public:
    static constexpr int GroupCount = 5;
    static constexpr int SquareCount = 32;
    using Counts = std::array<std::int64_t, SquareCount>;

    // The group's counters by square, index 0 for standard square 1.
    Counts group(PlacementGroup group) const;

protected:
    QString statement() const override;
    std::optional<QString> begin(Database& db) override;
    std::optional<QString> take(const WalkRow& row) override;
    void endSlice() override;
    bool sumsPositions() const override { return true; }
    void addPositionSums(const std::int32_t* sums160, std::int64_t count) override;

private:
    // The position library adds to 32-bit counters; rows are gathered in them and added to the
    // 64-bit totals at the end of every slice, long before they could overflow.
    std::array<std::int32_t, GroupCount * SquareCount> m_slice{};
    std::array<std::int64_t, GroupCount * SquareCount> m_counts{};
};

} // namespace cb
