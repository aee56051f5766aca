#pragma once

#include <QString>
#include <QStringView>
#include <QVariantList>

#include <algorithm>
#include <utility>
#include <vector>

namespace cb {

// The order of the lists people read (events, players, sites, results, the filter's choices):
// letters without regard to letter case, and each run of digits by the number it writes, so
// "game 2" comes before "game 10" and "Round 9" before "round 10". It is worked out here rather
// than by the engine, so that it is the same on every engine.
//
// Texts that differ only in letter case, or in the leading zeros of a number ("02" and "2"),
// compare equal (0): the caller keeps its own order for those. Negative when a comes first.
int naturalCompare(QStringView a, QStringView b);

// The same over lists of sort values, the first that differ deciding: numbers (integers and
// reals) by value, everything else as text by naturalCompare, Null as an empty text. A shorter
// list that is the beginning of the other comes first.
int naturalCompare(const QVariantList& a, const QVariantList& b);

// Orders rows by their sort values (naturalCompare), keeping the order rows with equal values
// came in: a statement's own order stays the tie-break.
template <class Row> void sortNaturally(std::vector<std::pair<QVariantList, Row>>& rows)
{
    std::stable_sort(rows.begin(), rows.end(),
                     [](const auto& a, const auto& b) { return naturalCompare(a.first, b.first) < 0; });
}

} // namespace cb
