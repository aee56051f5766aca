#pragma once

#include "resultscores.h"
#include "statisticswalk.h"

#include <QStringList>

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace cb {

enum class OpeningOrder;

// One named opening and the games whose main line reaches it as their deepest named position.
struct NamedOpeningRecord {
    int opening = 0; // the number of the opening (openingnames.h)
    std::int64_t played = 0;
    std::int64_t blackWins = 0;
    std::int64_t draws = 0;
    std::int64_t whiteWins = 0;

    // (Black wins − White wins) ÷ played.
    double strength() const;
};

// Opening statistics grouped by the openings' names, the choice beside the N-move lines of
// OpeningStatistics: each game under its opening ("Games"."Opening", or worked out from its
// record where the library has not yet). Walks "Games" and counts as OpeningStatistics does: a
// game counts when its result has a "Results" row (a result that is no win and no draw adds to
// the games played only); a game without a named opening is left out, from any start.
class OpeningNameStatistics : public StatisticsWalk {
public:
    // In the order the walk first met them.
    const std::vector<NamedOpeningRecord>& openings() const { return m_openings; }

    // "(N openings)".
    QString countText() const;

    // One list line per opening: its name, then "  Played N, Black Wins N, Draws N, White Wins
    // N, Strength S" as the N-move lines write it. By opening the lines follow the names
    // (without regard to letter case); by strength the strongest for Black come first, equal
    // strengths by name.
    QStringList lines(OpeningOrder order) const;

protected:
    QString statement() const override;
    std::optional<QString> begin(Database& db) override;
    std::optional<QString> take(const WalkRow& row) override;
    QString partStatement() const override;

private:
    ResultScores m_scores;
    std::vector<NamedOpeningRecord> m_openings;
    std::unordered_map<int, std::size_t> m_index;
};

} // namespace cb
