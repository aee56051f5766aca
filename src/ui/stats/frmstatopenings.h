#pragma once

#include "openingnamestatistics.h"
#include "openingstatistics.h"
#include "statisticswindow.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QRadioButton;

namespace cb {

// The openings window ("Statistics (Openings)"): the games grouped by their first N trunk
// moves (txtMoves, 3 at the start), each opening with the games played, Black wins, draws,
// White wins and its strength, ordered by the moves or by strength. Walks "Games". When the
// text of txtMoves has changed to a number from 1 to 9, the walk starts again with that many
// moves once the typing has settled (SettleMs after the last key) or at once on Enter, also
// when the number is that of the walk under way (the library is read again); a text that is no
// such number changes nothing, and so does Enter without a change. Waiting for the typing to
// settle keeps "10" from starting a walk of 1-move openings on its way.
//
// "Opening names" groups the games by the name of their opening instead (OpeningNameStatistics),
// walking again; unticked, the N-move lines come back with the N in the box.
//
// Closing it hides it like the other statistics windows while the shared interrupt flag is
// clear; with the flag raised (Escape in the Statistics window) closing asks to be unloaded,
// so that the next opening starts a new walk with 3 moves.
class frmStatOpenings : public StatisticsWindow {
    Q_OBJECT

public:
    static constexpr const char* Title = "Statistics (Openings)";
    static constexpr int SettleMs = 600;

    // games: the library's count of games, the total of the progress.
    frmStatOpenings(AppContext& context, std::int64_t games, QWidget* parent = nullptr);

    QLineEdit* movesBox() const { return m_txtMoves; }
    // optOrderBy(0) "Opening" (selected at the start) and optOrderBy(1) "Strength".
    QRadioButton* orderOption(int index) const { return index == 0 ? m_optOpening : m_optStrength; }
    QListWidget* list() const { return m_lstOpenings; }
    // "Opening names": the games grouped by their openings' names.
    QCheckBox* namesOption() const { return m_chkNames; }
    // "(N openings)" from the first display step on.
    QLabel* countLabel() const { return m_lblOpenings; }
    // N of the walk under way.
    int moves() const { return m_walkMoves; }

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showResult(bool tick) override;

private:
    void txtMoves_Change();
    void chkNames_Click();
    bool byName() const;

    OpeningStatistics m_walk;
    OpeningNameStatistics m_namesWalk;
    int m_walkMoves = OpeningStatistics::DefaultMoves;
    bool m_edited = false; // the text changed since it was last taken
    QTimer m_settle;
    QLineEdit* m_txtMoves = nullptr;
    QRadioButton* m_optOpening = nullptr;
    QRadioButton* m_optStrength = nullptr;
    QListWidget* m_lstOpenings = nullptr;
    QLabel* m_lblOpenings = nullptr;
    QCheckBox* m_chkNames = nullptr;
};

} // namespace cb
