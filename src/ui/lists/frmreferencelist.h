#pragma once

#include "childwindow.h"
#include "referencedata.h"

#include <functional>
#include <optional>

class QAbstractItemModel;
class QLineEdit;
class QListView;
class QPushButton;
class QSqlQueryModel;

namespace cb {

class NameListModel;
struct ReferenceKind;

// A reference list window (frmEvents, frmMarkers, frmPlayers, frmResults, frmSites): the rows
// of one reference table from its stored query, in a list that fills the window with a margin
// of 8 pixels (120 twips) above a row of three buttons, "Delete Event", "Add Event" and "Edit
// Event" (and so on for each table). It opens with its first row selected. The buttons and its
// menu commands, also reached from the toolbar, edit, add and delete rows through the table's
// record editor; a double click or Return runs Edit, the Delete key runs Delete.
//
// The names come in natural order ("game 2" before "game 10"; markers in stored order), and a
// find box above the list narrows it, as one types, to the rows that hold the text; Up and
// Down in the box move through the rows it leaves, and Return edits the selected one.
//
// Edit and Delete do nothing without a selected row. The results 1 to 4 (the not-given result
// and the three fundamental ones) can be neither edited nor deleted; a row used in one or more
// games is never deleted (that check comes first); a delete is confirmed first.
class frmReferenceList : public ChildWindow {
    Q_OBJECT

public:
    static constexpr int HelpTopic = 103;
    // The menu selection codes of the window's menu.
    static constexpr int EditCommand = 0;
    static constexpr int AddCommand = 1;
    static constexpr int DeleteCommand = 2;

    // The refusals for the rows that stand for information not given.
    static constexpr const char* NotSpecifiedPlayerEdit =
        "You cannot edit the not-specified player: it stands for every player who was not given.";
    static constexpr const char* NotSpecifiedPlayerDelete =
        "You cannot delete the not-specified player: it stands for every player who was not given.";
    static constexpr const char* NoMarkerDelete =
        "You cannot delete the first marker: it stands for a move without marker.";

    // context is not owned and must outlive the window.
    frmReferenceList(AppContext& context, ReferenceTable table, QWidget* parent = nullptr);

    // What the main window registers for the table's kind of child window.
    static std::function<ChildWindow*(AppContext&)> factory(ReferenceTable table);

    // Runs the command of the menu selection code (slot 1): 0 Edit, 1 Add, 2 Delete; any other
    // code does nothing.
    void ProcessMenuSelection() override;

    // Edit: the selected row's key goes to the editor in slot 1; when it comes back not
    // cancelled the row with that same key is written from slots 1, 2, ...
    void editSelected();
    // Add: runAddition, then the new row is selected.
    void addRow();
    void deleteSelected();

    // The addition of one table, also run by the game information dialog's "+" buttons: the
    // record editor opens for a new row (slot 1 = -1); unless it is cancelled, the row is added
    // from slots 1, 2, ... (a result with Category 1) and its key returned. The slots keep what
    // the editor handed back; a player addition also puts the new PlayerID in slot 9. Nothing
    // when cancelled or when the engine failed (its message has been shown).
    static std::optional<qint64> runAddition(AppContext& context, ReferenceTable table, QWidget* parent);

    // Reads the rows again; the selection goes (the callers choose the row to select).
    void refresh();
    std::optional<qint64> selectedKey() const;
    // Selects the row with that key; false when there is none.
    bool selectKey(qint64 key);
    // Selects the row with that key after an edit or an addition, emptying the find box when it
    // hides the row; the first row when there is no such row.
    void showKey(qint64 key);
    // Selects row `row` of the rows shown, or the last row when there are fewer; nothing on an
    // empty list.
    void selectRow(int row);
    // The find box: narrows the list to the rows holding `text` and selects the first of them
    // unless the selected row is among them.
    void find(const QString& text);

    ReferenceTable table() const { return m_table; }
    QListView* list() const { return m_list; }
    QLineEdit* findBox() const { return m_txtFind; }
    // The buttons below the list: cmdDelete, cmdAdd, cmdEdit.
    QPushButton* deleteButton() const { return m_cmdDelete; }
    QPushButton* addButton() const { return m_cmdAdd; }
    QPushButton* editButton() const { return m_cmdEdit; }
    // The rows as the list shows them (ordered and narrowed by the find box), and the rows as read.
    QAbstractItemModel* model() const;
    QSqlQueryModel* sourceModel() const { return m_model; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* dialogParent();
    int selectedRow() const;
    qint64 keyAt(int row) const;
    void layOut();
    // True, after telling the user, when key is a row that stands for information not given
    // (message then) or when the engine fails to say.
    bool refusedForNothingGiven(qint64 key, const char* message);

    ReferenceTable m_table;
    const ReferenceKind& m_kind;
    ReferenceData m_data;
    QSqlQueryModel* m_model = nullptr;
    NameListModel* m_shown = nullptr;
    QListView* m_list = nullptr;
    QLineEdit* m_txtFind = nullptr;
    QPushButton* m_cmdDelete = nullptr;
    QPushButton* m_cmdAdd = nullptr;
    QPushButton* m_cmdEdit = nullptr;
};

} // namespace cb
