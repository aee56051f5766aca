#pragma once

#include "resultscores.h"
#include "statisticswalk.h"

#include <cstdint>

namespace cb {

// What the results window shows, one text per label; an empty text leaves its label empty.
struct ResultTexts {
    QString draws;     // "N Draws"
    QString whiteWins; // "N White Wins"
    QString blackWins; // "N Black Wins"
    QString others;    // "N others unrecognised", empty when there are none
    QString decisive;  // "A decisive result every R to R+1 games", empty without a win
};

// Result statistics: the games won by Black, won by White and drawn, by the fundamental result
// their result counts as. Walks "Games"; a game whose result has no "Results" row, or counts
// as none of the three (such as a result an import added without a meaning), is unrecognised.
class ResultStatistics : public StatisticsWalk {
public:
    std::int64_t draws() const { return m_draws; }
    std::int64_t whiteWins() const { return m_whiteWins; }
    std::int64_t blackWins() const { return m_blackWins; }
    std::int64_t others() const { return m_others; }

    // R = (draws + wins) ÷ wins in whole numbers.
    ResultTexts texts() const;

protected:
    QString statement() const override;
    std::optional<QString> begin(Database& db) override;
    std::optional<QString> take(const WalkRow& row) override;
    QString partStatement() const override;

private:
    ResultScores m_scores;
    std::int64_t m_draws = 0;
    std::int64_t m_whiteWins = 0;
    std::int64_t m_blackWins = 0;
    std::int64_t m_others = 0;
};

} // namespace cb
