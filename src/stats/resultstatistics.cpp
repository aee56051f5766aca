/*
 * Counts games by the score of their result and words the totals for display; begin() must have
 * read the scores before take() can sort a row into one of the four counters.
 */
#include "resultstatistics.h"

namespace cb {

ResultTexts ResultStatistics::texts() const
{
    ResultTexts t;
    t.draws = QStringLiteral("%1 Draws").arg(m_draws);
    t.whiteWins = QStringLiteral("%1 White Wins").arg(m_whiteWins);
    t.blackWins = QStringLiteral("%1 Black Wins").arg(m_blackWins);
    if (m_others != 0) t.others = QStringLiteral("%1 others unrecognised").arg(m_others);
    const std::int64_t decisive = m_whiteWins + m_blackWins;
    if (decisive != 0) {
        // Whole-number division rounds down, so the true rate lies from R to below R + 1: 30 draws
        // and 20 wins give 50 ÷ 20 = 2, shown as 2 to 3.
        const std::int64_t every = (m_draws + decisive) / decisive;
        t.decisive = QStringLiteral("A decisive result every %1 to %2 games").arg(every).arg(every + 1);
    }
    return t;
}

QString ResultStatistics::statement() const
{
    return gamesStatement(R"("Result")");
}

QString ResultStatistics::partStatement() const
{
    return gamesPartStatement(R"("Result")");
}

std::optional<QString> ResultStatistics::begin(Database& db)
{
    m_draws = m_whiteWins = m_blackWins = m_others = 0;
    return m_scores.read(db);
}

std::optional<QString> ResultStatistics::take(const WalkRow& row)
{
    // A result without a score becomes -1 and so lands in the default branch.
    switch (m_scores.scoreOf(row.integer(0)).value_or(-1)) {
    case static_cast<int>(Score::Draw):
        ++m_draws;
        break;
    case static_cast<int>(Score::WhiteWin):
        ++m_whiteWins;
        break;
    case static_cast<int>(Score::BlackWin):
        ++m_blackWins;
        break;
    default:
        ++m_others;
        break;
    }
    return std::nullopt;
}

} // namespace cb
