#pragma once

#include "childwindow.h"
#include "mainmenus.h"
#include "startup.h"
#include "windowhost.h"

#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <array>
#include <functional>
#include <map>
#include <optional>

class QAction;
class QDragEnterEvent;
class QDropEvent;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QToolButton;

namespace cb {

struct AppContext;
class HelpWindow;
class frmTooltip;

// The main window's commands that belong to a feature and open no child window. Each does
// nothing until the feature fills it in (registerWindowKinds, windowkinds.cpp).
struct MainCommands {
    std::function<void()> importLibrary;    // File > "&Import Game(s)" > "&Library..."
    std::function<void()> importPdn;        // ... > "&PGN..."
    std::function<void()> importVoltaris;   // ... > "&Voltaris game file..."
    std::function<void()> importText;       // ... > "&Text game file..."
    std::function<void()> repairAndCompact; // File > "&Repair and Compact Database"
    std::function<void()> changeDatabase;   // File > "&Change Database..." and toolbar button 2
    std::function<void()> newLibrary;       // File > "New Li&brary..."
    std::function<void(const QString&)> openRecentLibrary; // File > one of the recent libraries
    std::function<void()> statistics;       // Help > "&Statistics..."
    // A file dropped on the window or named on the command line (offerFiles).
    std::function<void(const QString& path)> importOfferedFile;
};

// The main window: a frame holding the child windows (game windows, lists) in its MDI area,
// with the menu bar, the toolbar strip at the top and the status strip at the bottom. Its
// load step is the program's start-up, its first activation may open child windows, and
// closing it closes every child window first and then writes the window placement.
//
// It owns no data of the game: menu commands and toolbar clicks either open windows or leave
// their selection code in the record buffer (slot 1) and call ProcessMenuSelection of the
// active child. The active child's menu title and toolbar buttons are the only child ones
// shown; with no active child the menu bar holds File, Admin, Window and Help and the
// toolbar buttons 0-3.
class frmCrownbook : public QMainWindow, public WindowHost {
    Q_OBJECT

public:
    // Makes a new child window of one kind, reading what it needs from the record buffer.
    // Returns nullptr when the window cannot be made (the reason has then been shown).
    using ChildFactory = std::function<ChildWindow*(AppContext&)>;

    // context is not owned and must outlive the window; the window sets context.host to
    // itself (and back to nullptr when it goes). Empty first-activation hooks are filled
    // with File > "&New Game" and File > "Games &List".
    frmCrownbook(AppContext& context, StartUpHooks hooks, QWidget* parent = nullptr);
    ~frmCrownbook() override;

    // The hooks of the real program: the start-up banner is the About window, shown modally.
    static StartUpHooks programHooks();

    // The start-up; false when the program must end (the reason has been shown). The library
    // it opened is then named in the caption and the status line (libraryOpened()).
    bool load();

    // After a library has been opened: it goes first in the recent libraries, the caption
    // reads "Crownbook - Version 2.1.0 - " and the library's file name (a server library's
    // address), and the status line's right end names its full path.
    void libraryOpened();
    // The caption for the open library, and the text of the status line's library part.
    QString libraryCaption() const;
    QLabel* libraryLabel() const { return m_lblLibrary; }
    // Sets the File menu's recent-library items from the settings file (done each time the
    // menu is about to show): "&1 " and the path, most recent first, the open one checked;
    // items without a library are hidden.
    void updateRecentLibraries();

    // Registers the factory that openChild uses for a kind (replacing an earlier one).
    void registerChildKind(ChildKind kind, ChildFactory factory);
    bool hasChildKind(ChildKind kind) const;
    MainCommands& commands() { return m_commands; }

    // Puts a child window made elsewhere into a new sub-window of the MDI area (the main
    // window takes ownership), shows and activates it: in front of the others, with the
    // keyboard focus, the main window active. It opens at the size its openingSize() asks for
    // (else its own size), a title bar's height on from the one before it, inside the area; while
    // a child is maximised the new one opens maximised, and each comes back to its own size and
    // place when restored.
    ChildWindow* addChild(ChildWindow* child);

    // ---- WindowHost ----
    // With no factory registered for the kind nothing happens and nullptr comes back.
    ChildWindow* openChild(ChildKind kind) override;
    void SetStatus(const QString& text) override;
    QWidget* mainWidget() override { return this; }
    // In the order they were opened.
    QList<ChildWindow*> childWindows() const override;
    void activateChild(ChildWindow& child) override;

    // The active child window; nullptr when none is.
    ChildWindow* activeChild() const;

    // Files handed to the program from outside: dropped on the window, or named on the command
    // line. Each in turn goes to commands().importOfferedFile, which asks before it imports.
    void offerFiles(const QStringList& paths);
    // The same once the window's events have run: the start-up's first activation for the
    // command line, the end of the drag for a drop.
    void offerFilesLater(const QStringList& paths);

    // A menu item chosen (the menus' callback) and a click on toolbar button `index` (0-17;
    // buttons 15-17 act on whichever reference list title is visible, and nothing happens
    // when none is). Child commands reach only an active child of the title's kind.
    void runCommand(const MenuCommand& command);
    void imgToolbar_Click(int index);

    // ---- Child window protocol ----
    // Hides all seven child titles.
    void HideChildMenus();
    // Hides toolbar buttons 4-17.
    void HideToolbarButtons();
    // Places the buttons of the visible titles in their slots (see arrangeToolbar).
    void ArrangeToolbar();
    // The child title shown, tested in menu bar order; nothing while none is.
    std::optional<MenuKind> visibleChildTitle() const;

    // ---- Window menu ----
    // Side by side (vertically split) and one above the other (horizontally split); both
    // fill the MDI area with the windows that are not minimised, above the row of icons.
    void tileVertically();
    void tileHorizontally();
    void cascade();
    // Lines the minimised windows up along the bottom of the MDI area, left to right.
    void arrangeIcons();
    // Closes every child window, the active one first and then the others in the order
    // they were last active, each through its own close step; a child that refuses stays
    // open and the others still close, unless the user chose Cancel in its close question,
    // which stops there. True when none is left.
    bool closeAll();
    // The window list at the end of the Window menu (checked = active), as last built; it
    // is rebuilt each time the menu is about to show.
    QList<QAction*> windowListActions() const { return m_windowList; }
    void updateWindowList();

    QMdiArea* mdiArea() const { return m_mdiArea; }
    StartUp& startUp() { return m_startUp; }
    AppContext& context() { return m_context; }
    const MainMenus& menus() const { return m_menus; }
    QWidget* toolbar() const { return m_picToolBar; }
    QToolButton* toolbarButton(int index) const { return m_imgToolbar.at(static_cast<std::size_t>(index)); }
    QLabel* statusLabel() const { return m_lblStatus; }
    // The active child's note beside the status line (statusNote()).
    QLabel* statusNoteLabel() const { return m_lblStatusNote; }
    frmTooltip* tooltip() const { return m_tooltip; }
    // The help window, made at its first use; nullptr before.
    HelpWindow* helpWindow() const { return m_help; }

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Local files dragged over the window may be dropped on it (offerFilesLater).
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildToolbar(QWidget& parent);
    void buildStatusBar();
    void runMainCommand(const MenuCommand& command);
    void runChildCommand(const MenuCommand& command);
    void subWindowActivated(QMdiSubWindow* window);
    void childActivated(ChildKind kind);
    // Greys out the items of the shown child's title that it cannot run now.
    void updateCommandStates();
    void childDeactivated(ChildKind kind);
    void showTooltipFor(int index);
    void showHelp(std::optional<int> topic);
    void tile(bool sideBySide);
    // Makes the sub-window the active one, in front, holding the focus, the main window active.
    void bringToFront(QMdiSubWindow& window);
    // Tells a child whose frame the user dragged to a new size (resizedByUser).
    void watchUserResize(QMdiSubWindow& window, const QEvent& event);
    // Arranges the icons; returns the top of their rows (the area's height when there are none).
    int placeIcons();

    AppContext& m_context;
    StartUp m_startUp;
    QMdiArea* m_mdiArea = nullptr;
    MainMenus m_menus;
    MainCommands m_commands;
    std::map<ChildKind, ChildFactory> m_factories;
    QWidget* m_picToolBar = nullptr;
    std::array<QToolButton*, ToolbarButtonCount> m_imgToolbar{};
    QLabel* m_lblStatus = nullptr;
    QLabel* m_lblLibrary = nullptr;
    QLabel* m_lblStatusNote = nullptr;
    frmTooltip* m_tooltip = nullptr;
    HelpWindow* m_help = nullptr;
    QList<QAction*> m_windowList;
    QPointer<QAction> m_windowListSeparator;
    // The child whose title and buttons are shown; a guarded pointer, as a closing child is
    // gone before the MDI area reports the next active one.
    QPointer<ChildWindow> m_shownChild;
    std::optional<ChildKind> m_shownKind;
    QPointer<QMdiSubWindow> m_frameDragged; // the frame the left button was pressed on
    bool m_frameDragMoved = false;
    bool m_frameDragResized = false;
};

} // namespace cb
