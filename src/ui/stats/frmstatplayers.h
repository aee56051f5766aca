#pragma once

#include "playerstatistics.h"
#include "statisticswindow.h"

class QLabel;
class QListWidget;
class QRadioButton;

namespace cb {

// The players window ("Statistics (Players)"): every player named in a game with the games
// played, won, drawn and lost and the win percentage, ordered by name or by win percentage.
// Walks "Games".
class frmStatPlayers : public StatisticsWindow {
    Q_OBJECT

public:
    static constexpr const char* Title = "Statistics (Players)";

    // games: the library's count of games, the total of the progress.
    frmStatPlayers(AppContext& context, std::int64_t games, QWidget* parent = nullptr);

    // optOrderBy(0) "Name" (selected at the start) and optOrderBy(1) "Win percentage".
    QRadioButton* orderOption(int index) const { return index == 0 ? m_optName : m_optPercentage; }
    QListWidget* list() const { return m_lstPlayers; }
    // "(N Players)" from the first display step on.
    QLabel* countLabel() const { return m_lblPlayers; }

protected:
    void showResult(bool tick) override;

private:
    PlayerStatistics m_walk;
    QRadioButton* m_optName = nullptr;
    QRadioButton* m_optPercentage = nullptr;
    QListWidget* m_lstPlayers = nullptr;
    QLabel* m_lblPlayers = nullptr;
    bool m_namesFailed = false;
};

} // namespace cb
