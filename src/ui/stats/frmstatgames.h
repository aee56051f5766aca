#pragma once

#include "gamelengthstatistics.h"
#include "statisticswindow.h"

class QLabel;
class QPlainTextEdit;

namespace cb {

class BarGraph;

// The game-length window ("Statistics (Games)"): the shortest, the longest and the average
// game in trunk moves, the games that hold the extremes, and a histogram of the lengths. Walks
// "Games"; only games from the standard start position are measured. Its progress caption
// counts the games measured, so in a library with other games it stays below 100% until the
// bare title shows.
class frmStatGames : public StatisticsWindow {
    Q_OBJECT

public:
    static constexpr const char* Title = "Statistics (Games)";
    // The colour index of the histogram's bars.
    static constexpr int BarColour = 1;

    // games: the library's count of games, the total of the progress.
    frmStatGames(AppContext& context, std::int64_t games, QWidget* parent = nullptr);

    QLabel* shortestLabel() const { return m_lblShortest; }
    QLabel* longestLabel() const { return m_lblLongest; }
    QLabel* averageLabel() const { return m_lblAverage; }
    // The games of the shortest and of the longest length, "  &&  " between them; a scrolling
    // text, as many games can share a length.
    QPlainTextEdit* shortestGames() const { return m_lblShortestGame; }
    QPlainTextEdit* longestGames() const { return m_lblLongestGame; }
    BarGraph* graph() const { return m_gphGames; }

protected:
    void showResult(bool tick) override;
    std::int64_t progressCount() const override;

private:
    GameLengthStatistics m_walk;
    QLabel* m_lblShortest = nullptr;
    QLabel* m_lblLongest = nullptr;
    QLabel* m_lblAverage = nullptr;
    QPlainTextEdit* m_lblShortestGame = nullptr;
    QPlainTextEdit* m_lblLongestGame = nullptr;
    BarGraph* m_gphGames = nullptr;
};

} // namespace cb
