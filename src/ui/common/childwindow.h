#pragma once

#include <QString>
#include <QWidget>

#include <optional>

namespace cb {

struct AppContext;

// The kinds of child window the main window holds; each has its own menu title and
// toolbar group.
enum class ChildKind { Game, GamesList, Events, Markers, Players, Results, Sites };

// Base of every child window of the main window. The main window puts each child into a
// QMdiSubWindow of its MDI area; activating the sub-window shows the child's menu title and
// toolbar buttons, deactivating or closing it hides them again. Menu commands and toolbar
// clicks leave their selection code in the record buffer (slot 1) and call
// ProcessMenuSelection of the active child.
class ChildWindow : public QWidget {
    Q_OBJECT

public:
    // context is not owned and must outlive the window.
    ChildWindow(AppContext& context, ChildKind kind, QWidget* parent = nullptr);

    ChildKind kind() const { return m_kind; }
    AppContext& context() const { return m_context; }

    // Carries out the command whose code the main window left in the record buffer (slot 1).
    virtual void ProcessMenuSelection() = 0;

    // Called on the active child whenever the main window is resized; children without a
    // text caret to hide do nothing.
    virtual void HideCursor() {}

    // The child's own close step, run when it is asked to close (its close button, Window >
    // "Close &All", closing the main window). Returning false keeps the window open.
    virtual bool queryClose() { return true; }

    // True when the last close request was refused because the user chose Cancel: closing
    // the main window stops there and leaves the remaining windows open.
    bool closeCancelled() const { return m_closeCancelled; }

    // The size of the inside of the window when it opens in a frame with `room` to fill (the
    // part of the main window's area from the window's place to the area's far corner, less the
    // frame); an invalid size (the default) opens it at its own size.
    virtual QSize openingSize(QSize room) const
    {
        (void)room;
        return {};
    }
    // The user has given the window a new size by dragging its frame; `inside` is the size of its
    // inside now. Nothing by default.
    virtual void resizedByUser(QSize inside) { (void)inside; }

    // Whether the command with this code of the child's menu title can run now; the main
    // window greys out the items that cannot. Every command can by default.
    virtual bool isCommandEnabled(int code) const
    {
        (void)code;
        return true;
    }

    // File > "&Print..." (preview false) and "Print Pre&view..." for this child: children with
    // pages to print (a game window, a games list) say so and print them; the main window greys
    // the two items out for the others.
    virtual bool canPrint() const { return false; }
    virtual void print(bool preview) { (void)preview; }

    // Whether the command with this code is a choice that is on (the main window shows its item
    // ticked); nothing for a command that is no such choice, the default.
    virtual std::optional<bool> isCommandChecked(int code) const
    {
        (void)code;
        return std::nullopt;
    }

    // A short note on the child's state for the main window's status line, beside the status
    // text, while the child is the active one (a game window's opening); empty for none.
    virtual QString statusNote() const { return {}; }

signals:
    // What isCommandEnabled or isCommandChecked answers may have changed.
    void commandsChanged();
    // What statusNote answers changed.
    void statusNoteChanged();

protected:
    void closeEvent(QCloseEvent* event) override;
    // Called by queryClose when the user cancels the close.
    void cancelClose() { m_closeCancelled = true; }

private:
    AppContext& m_context;
    ChildKind m_kind;
    bool m_closeCancelled = false;
};

} // namespace cb
