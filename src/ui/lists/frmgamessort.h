#pragma once

#include <QDialog>
#include <QString>

class QListWidget;
class QPushButton;

namespace cb {

// The sort dialog of a games list ("Sort  Games List"): one line per item of the sort
// order ("Date - Descending"), which the user turns ascending or descending and moves
// up or down. OK accepts, and so does closing the window; Cancel and Escape leave everything
// as it was.
class frmGamesSort : public QDialog {
    Q_OBJECT

public:
    static constexpr int HelpTopic = 107;

    // sort order: items separated and ended by "," (gamessort.h); each item becomes a line,
    // in order, and the first line is selected.
    explicit frmGamesSort(const QString& specification, QWidget* parent = nullptr);

    // Every line in order, each followed by ",".
    QString specification() const;

    QListWidget* lstSort() const { return m_lstSort; }

public slots:
    // The selected line keeps its text up to and including " - " and ends in "Ascending" or
    // "Descending". Nothing happens without a selected line.
    void cmdAscending_Click();
    void cmdDescending_Click();
    // The selected line changes places with the one above / below and stays selected; the
    // first line does not go up, the last does not go down.
    void cmdUp_Click();
    void cmdDown_Click();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void setDirection(const QString& direction);
    void moveSelected(int step);

    QListWidget* m_lstSort = nullptr;
    QPushButton* m_cmdAscending = nullptr;
    QPushButton* m_cmdDescending = nullptr;
    QPushButton* m_cmdUp = nullptr;
    QPushButton* m_cmdDown = nullptr;
    QPushButton* m_cmdOK = nullptr;
    QPushButton* m_cmdCancel = nullptr;
};

} // namespace cb
