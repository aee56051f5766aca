/*
 * Lists the moves played from a position with their game counts and score, and turns clicks, Enter
 * and menu choices on a line into signals. Requests to refresh only mark the tree stale and start
 * a zero-length timer; updateNow() then shows a message, waits for the games to be read in the
 * background, or builds the tree and hands it to show(). While the panel is visible, a second
 * timer polls for changes that nobody announced. A hidden panel starts no update of its own and
 * catches up when shown.
 */
#include "openingexplorer.h"

#include "database.h"
#include "mainlines.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace cb {
namespace {

// show() stores a move's two numbers under these roles in the MoveColumn cell and moveOf() reads
// them back, so both must use the same column and roles.
constexpr int FromRole = Qt::UserRole;
constexpr int ToRole = Qt::UserRole + 1;

// The value is already in percent: 62.5 gives "62.5%" and 50 gives "50.0%". Without a score the
// cell stays blank.
QString scoreText(const TreeMove& move, int side)
{
    const std::optional<double> score = move.scoreFor(side);
    return score ? QString::number(*score, 'f', 1) + QLatin1Char('%') : QString();
}

} // namespace

OpeningExplorer::OpeningExplorer(Database& db, QWidget* parent) : QWidget(parent), m_db(db)
{
    setObjectName(QStringLiteral("fraExplorer"));
    m_lblHeading = new QLabel(this);
    m_lblHeading->setObjectName(QStringLiteral("lblExplorer"));
    m_lblHeading->setWordWrap(true);
    m_lblHeading->setTextFormat(Qt::PlainText);
    m_lstMoves = new QTreeWidget(this);
    m_lstMoves->setObjectName(QStringLiteral("lstExplorer"));
    m_lstMoves->setRootIsDecorated(false);
    m_lstMoves->setUniformRowHeights(true);
    m_lstMoves->setAllColumnsShowFocus(true);
    m_lstMoves->setSelectionMode(QAbstractItemView::SingleSelection);
    m_lstMoves->setHeaderLabels({QStringLiteral("Move"), QStringLiteral("Games"), QStringLiteral("Black wins"),
                                 QStringLiteral("Draws"), QStringLiteral("White wins"), QStringLiteral("Score")});
    m_lstMoves->headerItem()->setToolTip(ScoreColumn, QStringLiteral("The score of the side to move; a draw counts half"));
    m_lstMoves->header()->setStretchLastSection(false);
    m_lstMoves->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_lstMoves->setContextMenuPolicy(Qt::CustomContextMenu);
    m_lstMoves->installEventFilter(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_lblHeading);
    layout->addWidget(m_lstMoves, 1);

    // With a zero interval the update runs once control is back in the event loop, so several
    // requests in a row build the tree once.
    m_update.setSingleShot(true);
    m_update.setInterval(0);
    connect(&m_update, &QTimer::timeout, this, &OpeningExplorer::updateNow);
    m_watch.setInterval(WatchMs);
    connect(&m_watch, &QTimer::timeout, this, &OpeningExplorer::watch);
    m_click.setSingleShot(true);
    connect(&m_click, &QTimer::timeout, this, [this] {
        // The waiting move is emptied before the signal goes out, so a receiver that calls
        // setPosition() finds nothing left to play.
        if (const auto move = std::exchange(m_clicked, std::nullopt)) emit movePlayed(move->first, move->second);
    });
    connect(m_lstMoves, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { lineClicked(item); });
    connect(m_lstMoves, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { lineDoubleClicked(item); });
    connect(m_lstMoves, &QWidget::customContextMenuRequested, this, &OpeningExplorer::contextMenu);
}

std::pair<int, int> OpeningExplorer::moveOf(const QTreeWidgetItem& item)
{
    return {item.data(MoveColumn, FromRole).toInt(), item.data(MoveColumn, ToRole).toInt()};
}

void OpeningExplorer::setPosition(const Position& position, const QString& openingName)
{
    // Skips the work only when the tree shown is current; after a failed read, even the same
    // position is tried again.
    if (!m_stale && position == m_position && openingName == m_openingName && !m_tree.error) return;
    m_position = position;
    m_openingName = openingName;
    m_stale = true;
    // A click waiting for its double click belongs to the position it was made in.
    m_click.stop();
    m_clicked.reset();
    if (isVisible()) m_update.start();
}

void OpeningExplorer::libraryChanged()
{
    m_stale = true;
    if (isVisible()) m_update.start();
}

// Stays true during a background read too, since updateNow() then returns before show() clears the
// mark.
bool OpeningExplorer::isPending() const
{
    return m_stale;
}

void OpeningExplorer::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_watch.start();
    if (m_stale) m_update.start();
}

void OpeningExplorer::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_watch.stop();
}

void OpeningExplorer::watch()
{
    MainLines& lines = MainLines::of(m_db);
    if (!m_db.isOpen() || m_update.isActive()) return;
    if (!lines.isLoaded()) {
        // A read begun for another panel, of a library closed since, ended without the games
        // and without telling this one: its own read begins.
        if (m_awaitingRead && !lines.isLoading()) updateNow();
        return;
    }
    // Nothing is read when nothing changed; an error shows at the next update.
    lines.refresh();
    // updateNow() noted the count when it built the tree, so a different count means the games
    // have changed since.
    if (lines.changes() != m_treeChanges) updateNow();
}

void OpeningExplorer::updateNow()
{
    // watch() and the end of a read call this directly; a queued update would only repeat the
    // work.
    m_update.stop();
    MainLines& lines = MainLines::of(m_db);
    if (!m_db.isOpen()) {
        m_stale = false;
        m_awaitingRead = false;
        showMessage(QStringLiteral("No library is open."));
        return;
    }
    if (!lines.isLoaded()) {
        // The first time the games are read on a thread of their own, and the tree follows;
        // after such a read failed, they are read here (and its failure shown).
        if (lines.isLoading() || (lines.loadError().isEmpty() && lines.load(this, [this] { updateNow(); }))) {
            showMessage(QString::fromLatin1(ReadingText));
            m_awaitingRead = true;
            return;
        }
    }
    m_awaitingRead = false;
    // refresh: what was saved or deleted since, here or by another program.
    show(OpeningTree(m_db).at(m_position));
    // Taken after the tree is built, because the refresh in at() can move the count; an earlier
    // value would make watch() build the same tree again.
    m_treeChanges = lines.changes();
}

void OpeningExplorer::show(const OpeningTreeResult& tree)
{
    m_stale = false;
    m_tree = tree;
    m_lstMoves->clear();
    if (tree.error) {
        m_lblHeading->setText(QStringLiteral("The games cannot be read: %1").arg(*tree.error));
        emit updated();
        return;
    }
    const QString total = QStringLiteral("%1 games reach this position.").arg(tree.games);
    m_lblHeading->setText(m_openingName.isEmpty() ? total : m_openingName + QLatin1Char('\n') + total);
    QList<QTreeWidgetItem*> items;
    for (const TreeMove& m : tree.moves) {
        auto* item = new QTreeWidgetItem({m.text(), QString::number(m.games), QString::number(m.blackWins),
                                          QString::number(m.draws), QString::number(m.whiteWins),
                                          scoreText(m, m_position.side)});
        item->setData(MoveColumn, FromRole, m.from);
        item->setData(MoveColumn, ToRole, m.to);
        for (int c = GamesColumn; c <= ScoreColumn; ++c) item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        items << item;
    }
    m_lstMoves->addTopLevelItems(items);
    emit updated();
}

// Leaves m_stale to the caller: it remains set while a read is awaited and is cleared when no
// library is open.
void OpeningExplorer::showMessage(const QString& text)
{
    m_lstMoves->clear();
    m_tree = OpeningTreeResult();
    m_lblHeading->setText(text);
}

void OpeningExplorer::lineClicked(QTreeWidgetItem* item)
{
    if (!item) return;
    // Holds the move back for the double-click interval so that lineDoubleClicked() can drop it.
    // The numbers are kept, not the item, because a rebuild in the meantime deletes the items.
    m_clicked = moveOf(*item);
    m_click.start(QApplication::doubleClickInterval());
}

void OpeningExplorer::lineDoubleClicked(QTreeWidgetItem* item)
{
    m_click.stop();
    m_clicked.reset();
    if (!item) return;
    const auto [from, to] = moveOf(*item);
    emit gamesRequested(from, to);
}

void OpeningExplorer::contextMenu(const QPoint& at)
{
    QTreeWidgetItem* item = m_lstMoves->itemAt(at);
    // Over blank space the menu serves the current line.
    if (!item) item = m_lstMoves->currentItem();
    if (!item) return;
    // Copied before the menu opens: exec() runs an event loop in which a timer may rebuild the
    // list and delete the item.
    const auto [from, to] = moveOf(*item);
    QMenu menu(this);
    QAction* play = menu.addAction(QStringLiteral("&Play %1").arg(item->text(MoveColumn)));
    QAction* games = menu.addAction(QStringLiteral("&List the games of %1").arg(item->text(MoveColumn)));
    QAction* chosen = menu.exec(m_lstMoves->viewport()->mapToGlobal(at));
    if (chosen == play) emit movePlayed(from, to);
    if (chosen == games) emit gamesRequested(from, to);
}

bool OpeningExplorer::eventFilter(QObject* watched, QEvent* event)
{
    // Enter plays the current move.
    if (watched == m_lstMoves && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_lstMoves->currentItem()) {
            const auto [from, to] = moveOf(*m_lstMoves->currentItem());
            emit movePlayed(from, to);
            // Returning true keeps the key from the list's own handling.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace cb
