#pragma once

#include "gamesfilter.h"

#include <QDialog>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace cb {

class Database;
class Prompter;

// The filter dialog of a games list ("Filter Games List"): players, results, events and
// openings to choose from (several of each; none = any) and a range of dates. The players and the events,
// in natural order ("game 2" before "game 10"), each have a find box above them that shows only
// the entries holding the text typed; an entry chosen stays chosen while it is hidden. OK accepts, and so
// does closing the window, once both date boxes hold a date, a year alone or nothing; Cancel and Escape leave
// the filter as it was.
class frmGamesFilter : public QDialog {
    Q_OBJECT

public:
    static constexpr int HelpTopic = 107;

    // Fills the lists from the library and selects the entries whose keys the filter names;
    // a list the engine cannot read is shown empty after its message. Neither db nor prompter
    // is owned; both must outlive the dialog.
    frmGamesFilter(Database& db, Prompter& prompter, const GamesFilter& filter, QWidget* parent = nullptr);

    // The filter as accepted: the keys of the selected entries in list order and the date
    // texts as typed. Before the dialog is accepted, the filter it was given.
    const GamesFilter& filter() const { return m_filter; }

    // Refuses a date box whose text is neither empty, nor a date, nor a year alone: the focus
    // goes to it (the start date is tested first), "Invalid date!" is shown and the dialog
    // stays open.
    void accept() override;

    QListWidget* lstPlayers() const { return m_lstPlayers; }
    QListWidget* lstResults() const { return m_lstResults; }
    QListWidget* lstEvents() const { return m_lstEvents; }
    QLineEdit* txtFindPlayer() const { return m_txtFindPlayer; }
    QLineEdit* txtFindEvent() const { return m_txtFindEvent; }
    QListWidget* lstOpenings() const { return m_lstOpenings; }
    QLineEdit* txtStartDate() const { return m_txtStartDate; }
    QLineEdit* txtFinishDate() const { return m_txtFinishDate; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool checkDate(QLineEdit* box);

    Prompter& m_prompter;
    GamesFilter m_filter;
    QListWidget* m_lstPlayers = nullptr;
    QListWidget* m_lstResults = nullptr;
    QListWidget* m_lstEvents = nullptr;
    QLineEdit* m_txtFindPlayer = nullptr;
    QLineEdit* m_txtFindEvent = nullptr;
    QListWidget* m_lstOpenings = nullptr;
    QLineEdit* m_txtStartDate = nullptr;
    QLineEdit* m_txtFinishDate = nullptr;
    QPushButton* m_cmdOK = nullptr;
    QPushButton* m_cmdCancel = nullptr;
};

} // namespace cb
