#pragma once

#include "resultstatistics.h"
#include "statisticswindow.h"

class QLabel;

namespace cb {

class BarGraph;

// The results window ("Statistics (Results)"): the games won by Black, won by White and drawn,
// the unrecognised rest, how often a game is decisive, and the three counts as a bar graph.
// Walks "Games".
class frmStatResults : public StatisticsWindow {
    Q_OBJECT

public:
    static constexpr const char* Title = "Statistics (Results)";
    // The colour index of the graph's bars.
    static constexpr int BarColour = 9;

    // games: the library's count of games, the total of the progress.
    frmStatResults(AppContext& context, std::int64_t games, QWidget* parent = nullptr);

    QLabel* drawsLabel() const { return m_lblDraws; }
    QLabel* whiteWinsLabel() const { return m_lblWhiteWins; }
    QLabel* blackWinsLabel() const { return m_lblBlackWins; }
    QLabel* othersLabel() const { return m_lblOthers; }
    QLabel* decisiveLabel() const { return m_lblDecisive; }
    BarGraph* graph() const { return m_gphGames; }

protected:
    void showResult(bool tick) override;

private:
    ResultStatistics m_walk;
    QLabel* m_lblDraws = nullptr;
    QLabel* m_lblWhiteWins = nullptr;
    QLabel* m_lblBlackWins = nullptr;
    QLabel* m_lblOthers = nullptr;
    QLabel* m_lblDecisive = nullptr;
    BarGraph* m_gphGames = nullptr;
};

} // namespace cb
