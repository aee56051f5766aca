/*
 * Shows a set of games as a table or as plain lines, two views over one model of which one is
 * visible at a time. The set comes from an optional hit list, a filter, a quick search and a sort
 * specification; selection() bundles them and RefreshData() reloads the model from them. When the
 * model has not yet loaded the whole order, the rest is read just after the first paint, or at
 * once when an export or a print needs it. Menu commands, keys and double clicks act on the
 * selected row, after a check that its game still exists. Static functions go through the host's
 * open windows and keep other lists in step after a game is saved or deleted.
 */
#include "frmgameslist.h"

#include "appcontext.h"
#include "busycursor.h"
#include "centreform.h"
#include "database.h"
#include "frmgamesfilter.h"
#include "frmgamessort.h"
#include "gameslistmodel.h"
#include "gamesquery.h"
#include "gamessort.h"
#include "listedgamesexport.h"
#include "mainmenus.h"
#include "modaldialog.h"
#include "prompter.h"
#include "recordbuffer.h"
#include "settingsfile.h"
#include "windowhost.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace cb {
namespace {

const QString SettingsSection = QStringLiteral("Settings");
const QString SortSetting = QStringLiteral("Sort");
const QString ViewSetting = QStringLiteral("GamesListView");
const QString TableValue = QStringLiteral("Table");
const QString LinesValue = QStringLiteral("List");

// The width of each table column in average characters: the heading or a typical entry.
constexpr int ColumnCharacters[] = {7, 20, 20, 12, 17, 24, 16, 7, 6, 18};
// The columns that take the room the window has beyond those widths: Black, White, Event, Site.
constexpr int GrowingColumns[] = {1, 2, 5, 6};

std::string text(const QString& s)
{
    return s.toStdString();
}

// A list view with uniform item sizes measures one sample row, the last one, which in a games
// list lies beyond the first page and would have the whole order read before anything is
// drawn. The lines are alike in height, so the first row is measured instead.
class FirstRowSizeDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Whatever row is asked about, the hint is that of row 0 in the same column, so measuring
    // never makes the model fetch a distant row.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return QStyledItemDelegate::sizeHint(option, index.siblingAtRow(0));
    }
};

// The lines, laid out on a grid the size of the first line: a list view that measures its items
// asks the model for every row's index when it lays them out, a grid's steps need no model.
class GamesLinesView : public QListView {
public:
    using QListView::QListView;

    void doItemsLayout() override
    {
        // Stays an invalid size when the list is empty, which means no grid.
        QSize cell;
        if (model() && model()->rowCount(rootIndex()) > 0) {
            QStyleOptionViewItem option;
            initViewItemOption(&option);
            cell = itemDelegate()->sizeHint(option, model()->index(0, modelColumn(), rootIndex()));
        }
        // Setting the grid size asks for another layout, so it is done only on a change; otherwise
        // each layout would call for the next one.
        if (cell != gridSize()) setGridSize(cell);
        QListView::doItemsLayout();
    }
};

// A ply list with the item of game `from` given to game `to`, its entry character mapped
// through entries (the item goes when the entry maps to nothing). Each item is "|", the game
// number, "/" and one character whose code is the entry number, which may itself be any
// character, so the list is read item by item.
QString renumberedPlyList(const QString& plyList, qint64 from, qint64 to,
                          const frmGamesList::EntryMap& entries)
{
    QString out;
    qsizetype i = 0;
    while (i < plyList.size()) {
        const qsizetype slash = plyList.indexOf(QLatin1Char('/'), i);
        // Text that does not have the form of an item ends the reading and is copied as it stands,
        // so nothing after it is lost.
        if (plyList.at(i) != QLatin1Char('|') || slash < 0 || slash + 1 >= plyList.size()) {
            out += plyList.mid(i);
            break;
        }
        const qint64 game = plyList.mid(i + 1, slash - i - 1).toLongLong();
        const QChar entry = plyList.at(slash + 1);
        if (game != from) {
            // The mapped entry must lie between 1 and 0xFFFF, because it is stored as a single
            // UTF-16 unit; outside that range the item is left out.
            out += plyList.mid(i, slash + 2 - i);
        } else if (const std::optional<int> mapped = entries ? entries(entry.unicode()) : std::nullopt;
                   mapped && *mapped > 0 && *mapped <= 0xFFFF) {
            out += QLatin1Char('|') + QString::number(to) + QLatin1Char('/') +
                   QChar(static_cast<char16_t>(*mapped));
        }
        // Steps over the entry character unread. In "|5/||7/B" the entry of game 5 is itself "|",
        // and the next item starts at index 4.
        i = slash + 2;
    }
    return out;
}

} // namespace

frmGamesList::frmGamesList(AppContext& context, QWidget* parent)
    : ChildWindow(context, ChildKind::GamesList, parent),
      m_export(std::make_unique<ListedGamesExport>(context))
{
    setObjectName(QStringLiteral("frmGamesList"));
    setWindowTitle(QStringLiteral("Games List"));

    // The opener leaves its parameters in the buffer: the hit list in slot 0, the ply list in slot
    // 1 and the description in slot 2. A blank slot 0 leaves m_hitList unset, which means that no
    // hit list limits the games.
    const QString hits = context.buffer[0].toString().trimmed();
    if (!hits.isEmpty()) m_hitList = parseKeyList(hits);
    m_plyList = context.buffer[1].toString();
    // What a search's list holds, said after the caption.
    if (m_hitList) m_description = context.buffer[2].toString();
    m_where = hitListWhereClause(m_hitList);
    m_sortSpecification =
        usableSortSpecification(context.settings.ReadSetting(SettingsSection, SortSetting, QString()));
    GenerateSortSQL();

    // The model must exist before prepareView(), which attaches it to each view, and before
    // isTable(), which asks it for the shape.
    m_model = new GamesListModel(context.database, this);
    m_lstGames = new GamesLinesView(this);
    m_lstGames->setObjectName(QStringLiteral("DBlstGames"));
    m_lstGames->setUniformItemSizes(true);
    m_lstGames->setItemDelegate(new FirstRowSizeDelegate(m_lstGames));
    prepareView(*m_lstGames);

    m_tblGames = new QTableView(this);
    m_tblGames->setObjectName(QStringLiteral("DBtblGames"));
    m_tblGames->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tblGames->setWordWrap(false);
    m_tblGames->setShowGrid(false);
    m_tblGames->setAlternatingRowColors(true);
    m_tblGames->verticalHeader()->hide();
    // Rows are never measured one by one: a list of 100,000 games reads only what is shown.
    m_tblGames->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_tblGames->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    m_tblGames->horizontalHeader()->setSectionsClickable(true);
    m_tblGames->horizontalHeader()->setSortIndicatorShown(true);
    m_tblGames->horizontalHeader()->setHighlightSections(false);
    prepareView(*m_tblGames);
    connect(m_tblGames->horizontalHeader(), &QHeaderView::sectionClicked, this, &frmGamesList::sortByColumn);

    // Made after the views, so that the list, not the box, takes the focus when the window opens.
    m_txtQuickSearch = new QLineEdit(this);
    m_txtQuickSearch->setObjectName(QStringLiteral("txtQuickSearch"));
    m_txtQuickSearch->setPlaceholderText(QStringLiteral("Quick search: player or event"));
    m_txtQuickSearch->setClearButtonEnabled(true);
    connect(m_txtQuickSearch, &QLineEdit::textChanged, this, &frmGamesList::applyQuickSearch);

    auto* layout = new QVBoxLayout(this);
    const int margin = twipsToPixels(MarginTwips);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(margin / 2);
    layout->addWidget(m_txtQuickSearch);
    layout->addWidget(m_lstGames);
    layout->addWidget(m_tblGames);
    resize(640, 400);

    // A missing setting counts as the table, and a stored value other than "Table", in whatever
    // case, gives the lines.
    const bool table = context.settings.ReadSetting(SettingsSection, ViewSetting, TableValue)
                           .compare(TableValue, Qt::CaseInsensitive) == 0;
    m_model->setShape(table ? GamesListModel::Shape::Table : GamesListModel::Shape::Lines);
    m_lstGames->setVisible(!table);
    m_tblGames->setVisible(table);
    sizeColumns();
    showSortIndicator();

    m_mnuPopup = new QMenu(this);
    m_mnuPopup->setObjectName(QStringLiteral("mnuGamesList"));
    for (const MenuItem& item : menuTitle(MenuKind::GamesList).items) {
        // Items without a command get no action in the popup. The others leave their code in the
        // buffer and go through ProcessMenuSelection(), which reads it from there.
        if (!item.command) continue;
        const int code = item.command->code;
        connect(m_mnuPopup->addAction(item.caption), &QAction::triggered, this, [this, code] {
            // The explicit this-> is needed because the constructor's parameter of the same name
            // hides the method.
            this->context().buffer.setMenuSelection(code);
            ProcessMenuSelection();
        });
    }
    rebuildWhere();
    RefreshData();
}

frmGamesList::~frmGamesList() = default;

// Sets up what both views share, so that they behave alike whichever is shown.
void frmGamesList::prepareView(QAbstractItemView& view)
{
    view.setSelectionMode(QAbstractItemView::SingleSelection);
    view.setEditTriggers(QAbstractItemView::NoEditTriggers);
    view.setModel(m_model);
    view.setContextMenuPolicy(Qt::CustomContextMenu);
    // Two filters are needed because key presses arrive at the view itself, while paint and resize
    // events arrive at its viewport. eventFilter() tells them apart by the watched object.
    view.installEventFilter(this);
    view.viewport()->installEventFilter(this);
    connect(&view, &QWidget::customContextMenuRequested, this,
            [this, &view](const QPoint& pos) { m_mnuPopup->popup(view.viewport()->mapToGlobal(pos)); });
    connect(&view, &QAbstractItemView::doubleClicked, this, [this] { openSelectedGame(); });
}

void frmGamesList::sizeColumns()
{
    // A reset of the model to the table's shape gives its columns their default widths. Each
    // column is as wide as a typical entry and never narrower than its heading with the sort
    // mark; the names take what the window has to spare, so the columns fill its width.
    if (!isTable()) return;
    QHeaderView* header = m_tblGames->horizontalHeader();
    const int character = fontMetrics().averageCharWidth();
    const int columns = std::min(static_cast<int>(std::size(ColumnCharacters)), m_model->columnCount());
    std::vector<int> widths;
    int total = 0;
    int growing = 0;
    for (int c = 0; c < columns; ++c) {
        // With an average character of 6 pixels, a column of 7 characters asks for 7 * 6 + 12 = 54
        // pixels; a heading that needs 60 wins.
        widths.push_back(std::max(ColumnCharacters[c] * character + 12, header->sectionSizeHint(c)));
        total += widths.back();
        if (std::find(std::begin(GrowingColumns), std::end(GrowingColumns), c) != std::end(GrowingColumns))
            growing += widths.back();
    }
    // When the columns are already wider than the view this is negative, the loop below does not
    // run and the widths stay as they are.
    int spare = m_tblGames->viewport()->width() - total;
    for (int c = 0; c < columns && spare > 0 && growing > 0; ++c) {
        if (std::find(std::begin(GrowingColumns), std::end(GrowingColumns), c) == std::end(GrowingColumns))
            continue;
        // Each share is taken from what is still left, so rounding loses no pixel: 10 spare pixels
        // over four columns of 30 give 2, 2, 3 and 3. The product is formed in 64 bits so that it
        // cannot overflow an int.
        const int share =
            static_cast<int>(static_cast<qint64>(spare) * widths[static_cast<std::size_t>(c)] / growing);
        growing -= widths[static_cast<std::size_t>(c)];
        widths[static_cast<std::size_t>(c)] += share;
        spare -= share;
    }
    for (int c = 0; c < columns; ++c) m_tblGames->setColumnWidth(c, widths[static_cast<std::size_t>(c)]);
}

QAbstractItemView* frmGamesList::shownView() const
{
    if (isTable()) return m_tblGames;
    return m_lstGames;
}

bool frmGamesList::isTable() const
{
    return m_model->shape() == GamesListModel::Shape::Table;
}

void frmGamesList::showAsTable(bool table)
{
    // The choice is stored even when the view does not change.
    context().settings.WriteSetting(SettingsSection, ViewSetting, table ? TableValue : LinesValue);
    if (table == isTable()) return;
    // The selection and the focus are read before the shape changes, because shownView() follows
    // the model's shape and would name the other view afterwards.
    const qint64 gameId = selectedGameId();
    const bool focused = shownView()->hasFocus();
    m_model->setShape(table ? GamesListModel::Shape::Table : GamesListModel::Shape::Lines);
    m_lstGames->setVisible(!table);
    m_tblGames->setVisible(table);
    sizeColumns();
    showSortIndicator();
    // The whole order may be needed again by the first paint of the other view.
    m_orderAfterPaint = !m_model->isOrderLoaded();
    selectGame(gameId);
    if (focused || isVisible()) shownView()->setFocus(Qt::OtherFocusReason);
}

// Returns -1 when no row is selected; selectGame() ignores negative numbers, so the two can be
// paired around a reload without a test.
qint64 frmGamesList::selectedGameId() const
{
    const QModelIndexList selected = shownView()->selectionModel()->selectedRows();
    return selected.isEmpty() ? -1 : m_model->gameId(selected.first().row());
}

void frmGamesList::selectGame(qint64 gameId)
{
    if (gameId < 0) return;
    // A game that has no row in the list leaves the selection as the reload left it.
    if (const std::optional<int> row = m_model->rowOf(gameId)) {
        shownView()->setCurrentIndex(m_model->index(*row, 0));
        shownView()->scrollTo(m_model->index(*row, 0));
    }
}

void frmGamesList::sortByColumn(int column)
{
    const std::optional<SortKey> key = GamesListModel::sortKeyOfColumn(column);
    if (!key) {
        // The header moves its sort mark by itself on a click, so a column without a sort key has
        // to have the mark put back.
        showSortIndicator();
        return;
    }
    std::vector<SortItem> items = parseSortSpecification(m_sortSpecification);
    // A click on the leading column turns its direction; another column moves to the front,
    // ascending, and the earlier keys follow as tie breakers. From the keys A, B, a click on B
    // gives B, A, and a second click gives B descending, A.
    if (!items.empty() && items.front().key == *key) {
        items.front().descending = !items.front().descending;
    } else {
        std::erase_if(items, [&key](const SortItem& item) { return item.key == *key; });
        items.insert(items.begin(), SortItem{*key, false});
    }
    const qint64 gameId = selectedGameId();
    applySort(sortSpecificationText(items));
    selectGame(gameId);
}

void frmGamesList::showSortIndicator()
{
    const std::vector<SortItem> items = parseSortSpecification(m_sortSpecification);
    QHeaderView* header = m_tblGames->horizontalHeader();
    const std::optional<int> column =
        items.empty() ? std::nullopt : GamesListModel::columnOfSortKey(items.front().key);
    // The mark shows the first sort key only. Section -1 takes it off when there is no key or the
    // key has no column.
    if (column)
        header->setSortIndicator(*column, items.front().descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    else
        header->setSortIndicator(-1, Qt::AscendingOrder);
}

void frmGamesList::applyQuickSearch(const QString& text)
{
    if (text == m_quickSearch) return;
    // Stored before the box is changed: setText() signals textChanged, which calls this method
    // again, and the test above then ends that call at once.
    m_quickSearch = text;
    if (m_txtQuickSearch->text() != text) m_txtQuickSearch->setText(text);
    rebuildWhere();
    refreshKeepingSelection();
}

void frmGamesList::rebuildWhere()
{
    // m_bound is m_where with the quick search added, so this must run after a change to either;
    // sql() and showRenumbered() would otherwise work with the old condition.
    m_bound = quickSearchClause(m_where, m_quickSearch);
}

void frmGamesList::ProcessMenuSelection()
{
    // The codes are those of the games list menu's commands; an unknown code does nothing.
    switch (context().buffer.menuSelection()) {
    case 0:
        Filter();
        break;
    case 1:
        Sort();
        break;
    case 2:
        Delete();
        break;
    case 3:
        RefreshData();
        break;
    case 4:
        ExportListedGames();
        break;
    case 5:
        showAsTable(!isTable());
        break;
    case 6:
        exportWebPage();
        break;
    default:
        break;
    }
}

GamesSelection frmGamesList::selection() const
{
    // The filter's where clause stands once a filter was accepted; before, the hit list's.
    const bool filtered = m_where != hitListWhereClause(m_hitList);
    return {m_hitList, filtered ? std::optional(m_filter) : std::nullopt, m_quickSearch, m_sortSpecification};
}

QString frmGamesList::sql() const
{
    // Put together from the current condition and order; RefreshData() does not use this text but
    // hands selection() to the model.
    return QStringLiteral("SELECT * FROM \"qryGamesList\"") + m_bound.text + m_orderBy;
}

bool frmGamesList::RefreshData()
{
    BusyCursor busy;
    setStatus(QStringLiteral("Refreshing games list..."));
    if (!m_model->reload(selection())) {
        setStatus(QStringLiteral("Ready"));
        // The cursor is restored before the message opens, so the user does not answer it under a
        // busy cursor. The caption keeps its former text after a failure.
        busy.restore();
        context().prompter.error(text(context().database.lastError()));
        return false;
    }
    // A hit list of 12 games gives "Pre-Filtered Games List - 12 games", followed by the
    // description if there is one.
    setWindowTitle((m_hitList ? QStringLiteral("Pre-Filtered ") : QString()) +
                   QStringLiteral("Games List - ") + QString::number(m_model->rowCount()) +
                   QStringLiteral(" games") + m_description);
    setStatus(QStringLiteral("Ready"));
    // Asks eventFilter() to have the rest of the order read after the next paint.
    m_orderAfterPaint = !m_model->isOrderLoaded();
    return true;
}

bool frmGamesList::refreshKeepingSelection()
{
    // The game is remembered by its number, not its row, because the reload may put it on another
    // row.
    const qint64 gameId = selectedGameId();
    if (!RefreshData()) return false;
    selectGame(gameId);
    return true;
}

// The window named by except is passed over, for a caller that has already refreshed itself, as
// Delete() has. Without a host there are no windows to go through.
void frmGamesList::refreshAll(AppContext& context, const frmGamesList* except)
{
    if (!context.host) return;
    for (ChildWindow* child : context.host->childWindows()) {
        auto* list = qobject_cast<frmGamesList*>(child);
        if (list && list != except) list->refreshKeepingSelection();
    }
}

// True when at least one open list has an entry for the game in its ply list.
bool frmGamesList::anyListMarks(AppContext& context, qint64 gameId)
{
    if (!context.host) return false;
    for (ChildWindow* child : context.host->childWindows()) {
        const auto* list = qobject_cast<frmGamesList*>(child);
        if (list && !list->entryMark(gameId).isEmpty()) return true;
    }
    return false;
}

void frmGamesList::gameSaved(AppContext& context, qint64 from, qint64 to, const EntryMap& entries)
{
    if (!context.host) return;
    for (ChildWindow* child : context.host->childWindows()) {
        auto* list = qobject_cast<frmGamesList*>(child);
        // A negative from means that there is no old number to look for, so each list is read
        // again. Otherwise a list first tries to change just the one row.
        if (list && (from < 0 || !list->showRenumbered(from, to, entries))) list->refreshKeepingSelection();
    }
}

// Returns false only when the old number has no row here, which tells gameSaved() to refresh this
// list. True means that the list is dealt with, whether by replacing the row or by reading it all
// again.
bool frmGamesList::showRenumbered(qint64 from, qint64 to, const EntryMap& entries)
{
    const std::optional<int> row = m_model->rowOf(from);
    if (!row) return false;
    // A hit list names its games by number, so the new number must take the old one's place in it,
    // in the condition built from it and in the ply list. Without a hit list neither the ply list
    // nor the condition is touched.
    if (m_hitList) {
        std::replace(m_hitList->begin(), m_hitList->end(), from, to);
        m_where = m_filtered ? filterWhereClause(m_hitList, m_filter) : hitListWhereClause(m_hitList);
        m_plyList = renumberedPlyList(m_plyList, from, to, entries);
        rebuildWhere();
    }
    // Counts the saved game under the list's full condition, to learn whether it still belongs
    // here after its changes. A failed count is taken as 0 and leads to the full reload.
    const BoundClause only = withGame(m_bound, to);
    const std::optional<qint64> meets = GamesQuery(context().database).count(only.text, only.values);
    if (meets.value_or(0) > 0 && m_model->replaceGame(*row, to)) return true;
    // The game saved no longer belongs to the list (or the engine could not say): the list is
    // read again, which shows why when the engine fails.
    refreshKeepingSelection();
    return true;
}

void frmGamesList::loadWholeOrder()
{
    // Makes repeated calls cheap: the timer after the first paint, the exports and the print may
    // all ask for the order.
    if (m_model->isOrderLoaded()) return;
    BusyCursor busy;
    if (m_model->loadOrder()) return;
    busy.restore();
    context().prompter.error(text(context().database.lastError()));
}

void frmGamesList::Filter()
{
    // Starts from the last accepted filter, so the dialog reopens with the earlier choices.
    frmGamesFilter dialog(context().database, context().prompter, m_filter,
                          context().host ? context().host->mainWidget() : this);
    if (runDialog(dialog)) applyFilter(dialog.filter());
}

void frmGamesList::applyFilter(const GamesFilter& filter)
{
    m_filter = filter;
    m_filtered = true;
    // The filter narrows the hit list and does not replace it. It builds on the hit list itself
    // and not on the former condition, so a new filter takes the place of the last one instead of
    // adding to it.
    m_where = filterWhereClause(m_hitList, m_filter);
    rebuildWhere();
    RefreshData();
}

void frmGamesList::Sort()
{
    frmGamesSort dialog(m_sortSpecification, context().host ? context().host->mainWidget() : this);
    if (runDialog(dialog)) applySort(dialog.specification());
}

void frmGamesList::applySort(const QString& specification)
{
    // The checked specification, not the raw text, is both used and stored, so the next games list
    // opens with the same order.
    m_sortSpecification = usableSortSpecification(specification);
    context().settings.WriteSetting(SettingsSection, SortSetting, m_sortSpecification);
    GenerateSortSQL();
    RefreshData();
}

void frmGamesList::GenerateSortSQL()
{
    m_orderBy = cb::orderByClause(m_sortSpecification);
    // The constructor calls this before the table is made, hence the test.
    if (m_tblGames) showSortIndicator();
}

void frmGamesList::Delete()
{
    const std::optional<int> row = selectedExistingRow();
    if (!row) return;
    // The number is taken before the deletion, while the row still stands for this game.
    const qint64 gameId = m_model->gameId(*row);
    AppContext& c = context();
    if (!c.prompter.confirm(text(QStringLiteral("Are you sure you want to delete ") +
                                 m_model->gameText(*row) + QLatin1Char('?'))))
        return;
    if (!GamesQuery(c.database).deleteGame(gameId)) {
        c.prompter.error(text(c.database.lastError()));
        return;
    }
    // The selection stays at the same place, or moves to the new last row: after deleting row 9 of
    // 10 rows, counted from 0, row 8 is chosen. An emptied list selects nothing.
    if (RefreshData() && m_model->rowCount() > 0)
        shownView()->setCurrentIndex(m_model->index(std::min(*row, m_model->rowCount() - 1), 0));
    refreshAll(c, this);
}

void frmGamesList::openSelectedGame()
{
    const std::optional<int> row = selectedExistingRow();
    if (!row) return;
    const qint64 gameId = m_model->gameId(*row);
    AppContext& c = context();
    // Both slots are filled before the window is opened: the game's number, then its entry
    // character, which is empty when the ply list does not name the game.
    c.buffer[0] = gameId;
    c.buffer[1] = entryMark(gameId);
    if (c.host) c.host->openChild(ChildKind::Game);
}

void frmGamesList::ExportListedGames()
{
    if (m_export->isRunning()) return;
    // The export must cover the whole list and not just the rows read so far for the screen.
    loadWholeOrder();
    if (!m_model->isOrderLoaded()) return; // the engine's message was shown
    std::vector<std::int64_t> games;
    games.reserve(static_cast<std::size_t>(m_model->rowCount()));
    for (int row = 0; row < m_model->rowCount(); ++row)
        if (const qint64 id = m_model->gameId(row); id > 0) games.push_back(id);
    m_export->run(games);
}

std::optional<std::vector<ListedGame>> frmGamesList::listedGames()
{
    loadWholeOrder();
    if (!m_model->isOrderLoaded()) return std::nullopt;
    // The ply list's entries by game, read once: "|" number "/" and the entry's character, which
    // may itself be a "|" or a "/".
    QHash<qint64, int> entries;
    // Builds the table in one pass instead of searching the ply list for each game. "|12/A|15/B"
    // gives 65 for game 12 and 66 for game 15; a listed game without an item gets -1 below. An
    // item cut off at the end stops the loop.
    for (qsizetype at = m_plyList.indexOf(QLatin1Char('|')); at >= 0;) {
        const qsizetype slash = m_plyList.indexOf(QLatin1Char('/'), at + 1);
        if (slash < 0 || slash + 1 >= m_plyList.size()) break;
        bool ok = false;
        const qint64 number = m_plyList.mid(at + 1, slash - at - 1).toLongLong(&ok);
        // When a game occurs twice, its first entry counts, as it does in entryMark().
        if (ok && !entries.contains(number)) entries.insert(number, m_plyList.at(slash + 1).unicode());
        // The search goes on after the entry character, so an entry that is itself "|" is not
        // taken for the start of an item.
        at = m_plyList.indexOf(QLatin1Char('|'), slash + 2);
    }
    std::vector<ListedGame> games;
    games.reserve(static_cast<std::size_t>(m_model->rowCount()));
    for (int row = 0; row < m_model->rowCount(); ++row)
        if (const qint64 id = m_model->gameId(row); id > 0) games.push_back({id, entries.value(id, -1)});
    return games;
}

void frmGamesList::exportWebPage()
{
    if (m_export->isRunning()) return;
    // No value means that the order could not be read; loadWholeOrder() has then shown the
    // message, so nothing more is said here.
    if (const std::optional<std::vector<ListedGame>> games = listedGames())
        m_export->runWebPage(*games, windowTitle());
}

void frmGamesList::print(bool preview)
{
    if (m_export->isRunning()) return;
    if (const std::optional<std::vector<ListedGame>> games = listedGames())
        m_export->print(*games, windowTitle(), preview);
}

bool frmGamesList::eventFilter(QObject* watched, QEvent* event)
{
    // The first page is drawn at once; the rest of the order is read right after, so that
    // scrolling finds it there.
    QAbstractItemView* view = shownView();
    // The growing columns share the spare width again whenever the table's visible area changes.
    if (watched == m_tblGames->viewport() && event->type() == QEvent::Resize) sizeColumns();
    if (watched == view->viewport() && event->type() == QEvent::Paint && m_orderAfterPaint) {
        // Cleared before the timer is set, so further paints do not queue more reads. A delay of 0
        // lets this paint finish first, and the timer is dropped if the window is destroyed in the
        // meantime.
        m_orderAfterPaint = false;
        QTimer::singleShot(0, this, &frmGamesList::loadWholeOrder);
    }
    if (watched == view && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // The view makes the first line current, unselected, when it takes the focus; the keys
        // act on the line that shows the focus, or a one-line list could not be used by keys.
        const bool acts = key == Qt::Key_Delete || key == Qt::Key_Return || key == Qt::Key_Enter;
        if (acts && !view->selectionModel()->hasSelection() && view->currentIndex().isValid())
            view->setCurrentIndex(view->currentIndex());
        switch (key) {
        case Qt::Key_Delete:
            Delete();
            // Returning true keeps the key from the view, which would otherwise handle it as well.
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            openSelectedGame();
            return true;
        default:
            break;
        }
    }
    return ChildWindow::eventFilter(watched, event);
}

std::optional<int> frmGamesList::selectedExistingRow()
{
    const QModelIndexList rows = shownView()->selectionModel()->selectedRows();
    // The row is handed out only if gameStillExists() said yes. In that case it has not refreshed
    // the list, so the row number is still valid for the caller.
    if (rows.isEmpty() || !gameStillExists(m_model->gameId(rows.first().row()))) return std::nullopt;
    return rows.first().row();
}

// False covers three cases: the engine failed, or the game is gone and the user did or did not
// want a refresh. Each has already been told to the user, so callers simply stop.
bool frmGamesList::gameStillExists(qint64 gameId)
{
    AppContext& c = context();
    const std::optional<bool> found = GamesQuery(c.database).exists(gameId);
    if (!found) {
        c.prompter.error(text(c.database.lastError()));
        return false;
    }
    if (*found) return true;
    const Message question{"Error!", MessageIcon::Question,
                           "That game number no longer exists. It may have been modified or deleted. "
                           "Shall I refresh this list?",
                           MessageButtons::YesNo};
    if (c.prompter.show(question) == Answer::Yes) RefreshData();
    return false;
}

QString frmGamesList::entryMark(qint64 gameId) const
{
    // The bar and the slash enclose the number, so a search for game 12 matches neither "|112/"
    // nor "|123/".
    const QString mark = QLatin1Char('|') + QString::number(gameId) + QLatin1Char('/');
    const qsizetype at = m_plyList.indexOf(mark);
    if (at < 0 || at + mark.size() >= m_plyList.size()) return QString();
    return m_plyList.mid(at + mark.size(), 1);
}

bool frmGamesList::runDialog(QDialog& dialog)
{
    CentreForm(dialog, context().host ? context().host->mainWidget() : nullptr);
    RecordBuffer& buffer = context().buffer;
    // Reset before the dialog runs and set from its result afterwards, so the buffer holds the
    // outcome of this dialog and not of an earlier one.
    buffer.cancelled = false;
    showModal(dialog);
    const bool accepted = dialog.result() == QDialog::Accepted;
    buffer.cancelled = !accepted;
    return accepted;
}

void frmGamesList::setStatus(const QString& status)
{
    if (context().host) context().host->SetStatus(status);
}

} // namespace cb
