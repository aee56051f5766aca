#pragma once

#include "librarycounts.h"

#include <QDialog>
#include <QPointer>

#include <array>

class QLabel;
class QPushButton;

namespace cb {

struct AppContext;
class StatisticsWindow;

// The Statistics window (Help > "&Statistics..."), a modal dialog: "Database contains N games
// and M unique positions.", and under "Generate further statistics about :-" five buttons
// cmdStats, each opening its statistics window modally: 0 "Games" (game lengths), 1
// "Openings", 2 "Results", 3 "Players", 4 "Placement". A statistics window is made when its
// button is first pressed and walks the library from then on; closed, it is only hidden, and
// the button shows it again with its current result. "Done" (the default button) closes the
// window, and the five statistics windows go with it, discarding what they gathered.
//
// Escape anywhere in the window raises the shared interrupt flag (SessionFlags::interrupted),
// the flag the Interrupt button of the scan status window raises, and then closes the window as
// "Done" does; the openings window reads the flag when it is closed. Neither this window nor the
// statistics windows clear it: it stays raised, also for later sessions, until a scan's status
// window opens.
class frmStatistics : public QDialog {
    Q_OBJECT

public:
    static constexpr int HelpTopic = 110;
    enum StatsButton { Games = 0, Openings = 1, Results = 2, Players = 3, Placement = 4 };
    static constexpr int ButtonCount = 5;

    // Counts the games and the distinct positions under the busy pointer. context must
    // outlive the window. When the counts fail, ok() is false and the engine's message has
    // been shown ("Error!").
    explicit frmStatistics(AppContext& context, QWidget* parent = nullptr);
    ~frmStatistics() override;

    bool ok() const { return m_ok; }
    const LibraryCounts& counts() const { return m_counts; }

    QLabel* gamesLabel() const { return m_lblGames; }
    QPushButton* statsButton(int index) const { return m_cmdStats.at(static_cast<std::size_t>(index)); }
    QPushButton* doneButton() const { return m_cmdDone; }

    // The statistics window of a button while it is loaded; nullptr before its first opening
    // and after it was unloaded.
    StatisticsWindow* statisticsWindow(int index) const;

    // A click on button `index`: makes its window when none is loaded and shows it modally.
    void cmdStats_Click(int index);

    // Unloads the statistics windows, then closes.
    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    StatisticsWindow* makeWindow(int index);

    AppContext& m_context;
    LibraryCounts m_counts;
    bool m_ok = false;
    QLabel* m_lblGames = nullptr;
    std::array<QPushButton*, ButtonCount> m_cmdStats{};
    QPushButton* m_cmdDone = nullptr;
    std::array<QPointer<StatisticsWindow>, ButtonCount> m_windows{};
};

// Help > "&Statistics...": the Statistics window over the open library, shown modally
// (showModal) over the main window.
void showStatistics(AppContext& context);

} // namespace cb
