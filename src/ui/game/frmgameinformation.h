#pragma once

#include <QDialog>

#include <QStringList>

#include <array>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace cb {

struct AppContext;
class GameDocument;
class ReferenceData;

// The game information dialog: event, site, date, round, the two players, result and notes of
// one game, chosen from the reference tables, with "+" buttons that add an event, site, player
// or result through its record editor on the spot. It writes nothing to the library itself
// but those additions.
//
// Hand-over through the record buffer, filled by the caller before the dialog is made:
//   0 game number (in only)        5 Black's PlayerID
//   1 event text                   6 White's PlayerID
//   2 site text                    7 result text
//   3 date number                  8 notes text
//   4 round text                   9 the not-specified player's PlayerID (in only)
// The dialog clears the cancelled flag when it opens. OK, and closing the window any other way
// than Cancel, write slots 1-8 from the controls: a list without a selection gives an empty
// text, a player list without a selection keeps the slot's player (a chosen player cannot be
// turned back into the not-specified one here), the date is day + 256 × month + 65536 × year
// with 0 for each part not given. Cancel (or Escape) sets the cancelled flag and writes nothing.
class frmGameInformation : public QDialog {
    Q_OBJECT

public:
    static constexpr int HelpTopic = 108;

    // The combos cmbInformation(0..6): event, site, Black, White, result, day, month.
    enum Combo { EventList, SiteList, BlackList, WhiteList, ResultList, DayList, MonthList };
    // The text boxes txtInformation(0..2).
    enum Text { YearBox, RoundBox, NotesBox };
    // The "+" buttons cmdAdd(0..4).
    enum Addition { AddEvent, AddSite, AddBlack, AddWhite, AddResult };

    // Opens the dialog over the slots: fills the lists and selects what the slots name, splits
    // the date, and centres it over the main window. context is not owned and must outlive it.
    explicit frmGameInformation(AppContext& context, QWidget* parent = nullptr);

    // Each refills its list(s) from the library and selects the line the slots name (the last
    // one when several match; none when nothing matches).
    void RefreshEvents();
    void RefreshSites();
    void RefreshPlayers();
    void RefreshResults();

    // A "+" button: the addition of that table; unless it is cancelled, the new row is selected
    // in its list (for a player, in the list whose "+" was pressed; the other list keeps its
    // choice). A cancelled addition changes nothing.
    void cmdAdd_Click(int index);

    // OK and Cancel.
    void confirm();
    void cancel();
    void reject() override;

    QComboBox* combo(int index) const { return m_cmbInformation.at(static_cast<std::size_t>(index)); }
    QLineEdit* textBox(int index) const { return m_txtInformation.at(static_cast<std::size_t>(index)); }
    QPushButton* addButton(int index) const { return m_cmdAdd.at(static_cast<std::size_t>(index)); }
    QPushButton* okButton() const { return m_cmdOK; }
    QPushButton* cancelButton() const { return m_cmdCancel; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void showDate(qint64 date);
    void writeSlots();
    // Refills a list of texts and selects the line equal to the slot's text.
    void refreshTextList(int index, std::optional<QStringList> (ReferenceData::*choices)(), int slot);
    void refreshPlayerList(QComboBox* list, const QVariant& player);

    AppContext& m_context;
    std::array<QComboBox*, 7> m_cmbInformation{};
    std::array<QLineEdit*, 3> m_txtInformation{};
    std::array<QPushButton*, 5> m_cmdAdd{};
    std::array<QLabel*, 12> m_lblInformation{};
    QPushButton* m_cmdOK = nullptr;
    QPushButton* m_cmdCancel = nullptr;
};

// Shows the dialog modally over the slots the caller filled (above) and returns when it has
// closed; the slots and the cancelled flag then hold the outcome. This is the game window's
// information hook.
void showGameInformation(AppContext& context, QWidget* parent = nullptr);

// The game window's Information command in one call: fills slots 0-9 from the document, shows
// the dialog modally and, unless it was cancelled, gives the document the information of slots
// 1-8 (the players' names read from the library) and marks it modified. True when the document
// took the new information. Saving a new game with missing information opens the dialog
// through this same function.
bool editGameInformation(AppContext& context, GameDocument& document, QWidget* parent = nullptr);

} // namespace cb
