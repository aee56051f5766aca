#pragma once

#include "openingtree.h"

#include <QString>
#include <QTimer>
#include <QWidget>

#include <optional>

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

namespace cb {

class Database;

// The opening explorer of a game window: for the position it is given, every next move played
// in the library's games (their main lines, by any order of moves), each with its games, Black
// wins, draws, White wins and the score of the side to move; above the list the opening's name
// and the position's total of games.
//
// It works the tree out once the events of a change have run, so that a run of steps works
// out only the position the run ends at; the first time, while the library's games are read
// into memory on a thread of their own (MainLines::load), the heading says so and the tree
// follows when they are in. While it is shown it looks every WatchMs whether the library's
// games changed (a save here or in another window, another program's) and works the tree out
// again when they did; the look costs a few microseconds when nothing changed. A click on a
// move plays it (once the time of a double click has
// passed without a second click), as Enter does; a double click lists the games of the move,
// as the list's context menu does.
class OpeningExplorer : public QWidget {
    Q_OBJECT

public:
    // The columns of the list.
    enum Column { MoveColumn, GamesColumn, BlackWinsColumn, DrawsColumn, WhiteWinsColumn, ScoreColumn };
    // The text of the heading while the games are being read.
    static constexpr const char* ReadingText = "Reading the games of the library...";
    static constexpr int WatchMs = 1000;

    // db is not owned and must outlive the panel.
    explicit OpeningExplorer(Database& db, QWidget* parent = nullptr);

    // The position to show (its side to move included) and the name of the opening of the line
    // that leads to it (empty for none). Worked out soon, or at once by updateNow().
    void setPosition(const Position& position, const QString& openingName);
    // Works the tree of the last position given out now (when the games are held).
    void updateNow();
    // The library's games changed (a save of this window): the tree is worked out again soon.
    void libraryChanged();
    // True while the tree shown is not yet that of the last position given.
    bool isPending() const;

    const OpeningTreeResult& tree() const { return m_tree; }
    QLabel* heading() const { return m_lblHeading; }
    QTreeWidget* list() const { return m_lstMoves; }
    // The squares (standard numbers) of the move on a line of the list.
    static std::pair<int, int> moveOf(const QTreeWidgetItem& item);

signals:
    // A move of the list chosen to be played.
    void movePlayed(int from, int to);
    // The games of a move of the list asked for.
    void gamesRequested(int from, int to);
    // The list now shows the tree of the last position given (or why it cannot).
    void updated();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void show(const OpeningTreeResult& tree);
    void showMessage(const QString& text);
    void lineClicked(QTreeWidgetItem* item);
    void lineDoubleClicked(QTreeWidgetItem* item);
    void contextMenu(const QPoint& at);
    void watch();

    Database& m_db;
    Position m_position;
    QString m_openingName;
    bool m_stale = false;
    OpeningTreeResult m_tree;
    QTimer m_update;
    QTimer m_watch;
    int m_treeChanges = -1; // MainLines::changes() when the tree shown was worked out
    bool m_awaitingRead = false; // the heading says the games are being read
    QTimer m_click; // a click waits for a double click
    std::optional<std::pair<int, int>> m_clicked;
    QLabel* m_lblHeading = nullptr;
    QTreeWidget* m_lstMoves = nullptr;
};

} // namespace cb
