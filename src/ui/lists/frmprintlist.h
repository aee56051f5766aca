#pragma once

#include <QDialog>

class QRadioButton;

namespace cb {

// "Print Listed Games": how a games list is printed, each game on pages of its own (its
// information, diagrams and moves) or the list as a table with a line per game. The form goes
// in and comes back out; OK accepts, Cancel and Escape cancel.
class frmPrintList : public QDialog {
    Q_OBJECT

public:
    enum class Form { EachGame, Table };

    frmPrintList(Form form, int games, QWidget* parent = nullptr);

    Form form() const;
    QRadioButton* eachGameButton() const { return m_optEachGame; }
    QRadioButton* tableButton() const { return m_optTable; }

private:
    QRadioButton* m_optEachGame = nullptr;
    QRadioButton* m_optTable = nullptr;
};

} // namespace cb
