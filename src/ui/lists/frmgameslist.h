#pragma once

#include "childwindow.h"
#include "gamesfilter.h"
#include "publishedgame.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QAbstractItemView;
class QDialog;
class QLineEdit;
class QListView;
class QMenu;
class QTableView;

namespace cb {

class GamesListModel;
class ListedGamesExport;

// A games list: a child window with one line per stored game from qryGamesList, narrowed by a
// filter and ordered by a sort. It is opened full from File > "Games &List", or by a search
// with the games it found (a hit list) and the entry at which each game shows the position (a
// ply list). From it the user opens a game, deletes one, reaches the filter, the sort and a
// refresh (Games List menu, toolbar, right mouse button; Delete deletes, a double click or
// Enter opens), and exports the listed games to a PDN file (Games List menu, right mouse
// button, and the File menu while the list is active).
//
// The games show as one line each or as a table with a column per item ("&Table/List", kept
// under [Settings] GamesListView); a click on a table heading sorts by that column. Both views
// act alike in every other way. The quick-search box above them narrows the list as one types
// to the games whose players or event hold the text.
//
// The statement behind it is always SELECT * FROM qryGamesList, its where clause and its
// order-by clause; both clauses are built from numbers and program constants only, and the
// quick search's text is a bound value.
class frmGamesList : public ChildWindow {
    Q_OBJECT

public:
    static constexpr int HelpTopic = 107;
    // The list keeps this margin to every side of the window.
    static constexpr int MarginTwips = 120;

    // Takes the hit list from slot 0 and the ply list from slot 1 of the record buffer (empty
    // texts for a full list) and, with a hit list, from slot 2 what the list holds (said after
    // the caption, " (mask)"), the sort order from [Settings] Sort (the default when it
    // is empty or has no usable item), and refreshes. context must outlive the window.
    explicit frmGamesList(AppContext& context, QWidget* parent = nullptr);
    ~frmGamesList() override;

    // The menu selection code in slot 1 of the record buffer: 0 Filter, 1 Sort, 2 Delete,
    // 3 RefreshData, 4 ExportListedGames, 5 the other view (table or lines), 6
    // exportWebPage; any other code does nothing.
    void ProcessMenuSelection() override;
    // File > "&Print..." and "Print Pre&view...": the listed games, each game or the list as a
    // table (ListedGamesExport::print).
    bool canPrint() const override { return true; }
    void print(bool preview) override;

    // Reads the list again with the current clauses, with the busy pointer and the status line
    // telling "Refreshing games list..." until "Ready". The caption then reads "Games List - N
    // games", after "Pre-Filtered " for a list opened with a hit list and followed by what it
    // holds. An engine failure shows
    // its message under "Error!" and returns false; the list is then empty.
    bool RefreshData();
    // RefreshData, keeping the selected game selected when the list still holds it.
    bool refreshKeepingSelection();
    // Reads every games list open in the main window again, each keeping its filter, its sort
    // and its selected game (after an import, a save or a delete); except is left out.
    static void refreshAll(AppContext& context, const frmGamesList* except = nullptr);
    // Where the entry a search list marks in a game stands after the game was saved again: the
    // entry of the game saved that the same moves reach, nothing when it no longer holds them.
    using EntryMap = std::function<std::optional<int>(int entry)>;
    // Whether an open games list marks an entry of game gameId (a list a search opened).
    static bool anyListMarks(AppContext& context, qint64 gameId);
    // After game `from` was saved under the new number `to` (a saved game always takes a new
    // one): every open list that holds `from` shows `to` in its place (showRenumbered); the
    // others are read again, each keeping its selection. For a new game (from -1) every list is
    // read again.
    static void gameSaved(AppContext& context, qint64 from, qint64 to, const EntryMap& entries);
    // This list's part of gameSaved: `to` takes the line of `from`, in the hit list too, and the
    // ply list's entry for it goes through `entries` (and goes when it maps to nothing), while
    // the game saved still meets the list's filter and quick search; otherwise the list is read
    // again without it. The rest of the order stays until the list is next read. False when the
    // list does not hold `from`.
    bool showRenumbered(qint64 from, qint64 to, const EntryMap& entries);
    // The filter dialog; an accepted one gives the list its filter (applyFilter).
    void Filter();
    // The sort dialog; an accepted one gives the list its sort (applySort).
    void Sort();
    // The order-by clause from the sort order.
    void GenerateSortSQL();
    // Deletes the selected game after "Are you sure you want to delete <line>?" is answered
    // Yes, and refreshes; the line at the same place is selected afterwards. Nothing happens
    // without a selected line; a game that no longer exists gets the refresh question.
    void Delete();
    // Opens the selected game in a new game window (slot 0 the game number, slot 1 the entry
    // character of the ply list or an empty text). Nothing happens without a selected line;
    // a game that no longer exists gets the refresh question instead.
    void openSelectedGame();
    // "&Export Listed Games...": every game of the list, in the list's order, to a PDN file
    // chosen with a save dialog (ListedGamesExport).
    void ExportListedGames();
    // "Export Listed Games as &Web Page...": one web page of every listed game, each at the
    // entry of the ply list (or the end of its main line), with a chooser of games.
    void exportWebPage();
    // The listed games in the list's order, each with its entry of the ply list (-1 for none);
    // nothing when the order cannot be read (the engine's message has been shown).
    std::optional<std::vector<ListedGame>> listedGames();
    ListedGamesExport& listedGamesExport() { return *m_export; }

    // What an accepted filter dialog does: rebuilds the where clause and refreshes.
    void applyFilter(const GamesFilter& filter);
    // What an accepted sort dialog does: writes the sort order to [Settings] Sort,
    // rebuilds the order-by clause and refreshes.
    void applySort(const QString& specification);
    // A click on a table heading: that column becomes the first sort item, ascending, or the
    // other way round when it was first already; the other items follow as they were.
    // Round and Moves sort nothing.
    void sortByColumn(int column);
    // The quick search: narrows the list to the games whose players or event hold the text
    // (empty: no narrowing), keeping the selected game when it is still listed.
    void applyQuickSearch(const QString& text);
    const QString& quickSearchText() const { return m_quickSearch; }

    // Shows the games as a table (true) or as lines, keeps the choice under [Settings]
    // GamesListView, and keeps the selected game selected.
    void showAsTable(bool table);
    bool isTable() const;

    const HitList& hitList() const { return m_hitList; }
    const QString& plyList() const { return m_plyList; }
    const GamesFilter& filter() const { return m_filter; }
    const QString& whereClause() const { return m_where; }
    const QString& sortSpecification() const { return m_sortSpecification; }
    const QString& orderByClause() const { return m_orderBy; }
    // SELECT * FROM "qryGamesList", the where clause and the order-by clause.
    QString sql() const;
    // The same list as a selection, which the model reads from the keys held in memory.
    GamesSelection selection() const;

    // The view of lines, the table view, and whichever of the two is shown.
    QListView* gamesView() const { return m_lstGames; }
    QTableView* tableView() const { return m_tblGames; }
    QAbstractItemView* shownView() const;
    QLineEdit* quickSearchBox() const { return m_txtQuickSearch; }
    GamesListModel* model() const { return m_model; }
    // The right-button menu: "&Filter...", "&Sort...", "&Delete Game", "&Refresh", "&Export Listed
    // Games...", "&Table/List".
    QMenu* popupMenu() const { return m_mnuPopup; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The selected row; nothing without a selected line, or when its game no longer exists
    // (after the refresh question).
    std::optional<int> selectedExistingRow();
    // True when the game exists; otherwise asks whether to refresh (and does on Yes).
    bool gameStillExists(qint64 gameId);
    // The entry character of the ply list for the game; empty when there is none.
    QString entryMark(qint64 gameId) const;
    bool runDialog(QDialog& dialog);
    void loadWholeOrder();
    void setStatus(const QString& text);
    void prepareView(QAbstractItemView& view);
    void showSortIndicator();
    void sizeColumns();
    qint64 selectedGameId() const;
    void selectGame(qint64 gameId);
    void rebuildWhere();

    HitList m_hitList;
    QString m_plyList;
    QString m_description; // what a search's list holds, after the caption
    GamesFilter m_filter;
    bool m_filtered = false; // a filter was accepted: the where clause is the filter's
    QString m_where;
    QString m_quickSearch;
    BoundClause m_bound; // the where clause with the quick search, as run
    QString m_sortSpecification;
    QString m_orderBy;
    GamesListModel* m_model = nullptr;
    QListView* m_lstGames = nullptr;
    QTableView* m_tblGames = nullptr;
    QLineEdit* m_txtQuickSearch = nullptr;
    QMenu* m_mnuPopup = nullptr;
    std::unique_ptr<ListedGamesExport> m_export;
    bool m_orderAfterPaint = false;
};

} // namespace cb
