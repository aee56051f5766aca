#pragma once

#include <QPoint>
#include <QString>

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;

namespace cb {

// Who carries a menu command out. The first eleven are the menu titles in menu bar order;
// Import is File's "&Import Game(s)" submenu, whose items report their own index.
enum class MenuKind {
    File,
    Admin,
    Window,
    Help, // always shown
    Game,
    GamesList,
    Events,
    Markers,
    Players,
    Results,
    Sites, // shown while such a child is active
    Import,
};

// A chosen menu item. File, Import, Admin, Window and Help items are the main window's own
// commands (code = item index; File's "&Export Listed Games..." is the Games List command it
// stands for, and the items after it keep the codes they had before it; "New Li&brary..." is 7,
// the recent libraries 8 to 11, "&Print..." and "Print Pre&view..." FilePrint and
// FilePrintPreview, wherever they stand). The others go to the active child window's
// ProcessMenuSelection with `code` as the menu selection code: the item index for the Games List
// and the five reference menus; for the Game menu the index in "&Game" (0-10), 100 + index in
// "&Board", 200 + index in "&Notation", 120 + index in "&Moves", 140 + index in "&Find", and in
// "&Export" 2 for "&Text" and 160 + index for the others ("&Web page..." 161, "&Playing-program
// game file..." 162).
// File's recent libraries: four items, codes 8 to 11, whose captions the main window sets.
inline constexpr int RecentLibraryItems = 4;
inline constexpr int FirstRecentLibraryCode = 8;
inline constexpr int FilePrint = 12;
inline constexpr int FilePrintPreview = 13;

struct MenuCommand {
    MenuKind kind = MenuKind::File;
    int code = 0;
    friend bool operator==(const MenuCommand&, const MenuCommand&) = default;
};

// One entry of a menu. A caption "-" is a separator; an entry with a submenu opens it. Both
// take up an index but report nothing (no command).
struct MenuItem {
    QString caption;  // with "&" before the access key
    QString shortcut; // portable key text such as "Ctrl+N", alternatives apart by "; "; empty for none
    std::optional<MenuCommand> command;
    std::vector<MenuItem> submenu;
};

struct MenuTitle {
    MenuKind kind;
    QString name;    // "mnuFile", ...
    QString caption; // "&File", ...
    int helpTopic;   // topic number of the help file (anchor "topic" + number)
    std::vector<MenuItem> items;
};

// The eleven titles of the menu bar in their order, and one of them (Import gives File, the
// title its submenu belongs to).
const std::vector<MenuTitle>& menuTable();
const MenuTitle& menuTitle(MenuKind kind);

// True for the seven titles that belong to a child window kind.
bool isChildTitle(MenuKind kind);

// What buildMainMenus made: one QMenu per title (owned by the menu bar) and every item
// action that reports a command.
struct MainMenus {
    std::map<MenuKind, QMenu*> menus;
    std::vector<std::pair<MenuCommand, QAction*>> actions;
    // Items of a child title's command placed under another title (File's "&Export Listed
    // Games..."): shown only while that child title is.
    std::vector<std::pair<MenuCommand, QAction*>> guests;

    QMenu* menu(MenuKind title) const;                 // null for Import and unknown titles
    QAction* action(const MenuCommand& command) const; // null when no item reports it

    // Shows or hides a title and its guests. The shortcut keys of a hidden title's items (Ctrl+S
    // of "&Game", ...) do nothing, so they never reach a child of another kind.
    void setTitleVisible(MenuKind title, bool visible) const;
    bool isTitleVisible(MenuKind title) const;
};

// Fills `bar` with the titles of menuTable(); the seven child titles start hidden. `chosen`
// is called with the item's command whenever an item is triggered (click, access key or
// shortcut). The Window menu holds only its five commands: the list of open child windows is
// appended by the main window.
MainMenus buildMainMenus(QMenuBar& bar, std::function<void(const MenuCommand&)> chosen);

// The command an action of buildMainMenus reports; nothing for any other action.
std::optional<MenuCommand> commandOf(const QAction& action);

// ---- Toolbar ---------------------------------------------------------------------------

inline constexpr int TwipsPerPixel = 15;

// Twips to the nearest whole pixel.
int twipsToPixels(int twips);
inline constexpr int ToolbarButtonCount = 18;
inline constexpr int ToolbarHeightTwips = 375;
inline constexpr int ToolbarButtonTwips = 270; // each button is 270 × 270 twips (18 px)

// When a toolbar button is shown.
enum class ToolbarGroup { Always, Game, GamesList, ReferenceList };

struct ToolbarButton {
    int index;
    QString tooltip;
    ToolbarGroup shown;
    // The command of a click; empty for buttons 15-17, which run item index − 15 of whichever
    // reference list title is visible (see toolbarCommand).
    std::optional<MenuCommand> command;
};

const std::array<ToolbarButton, ToolbarButtonCount>& toolbarTable();

// The group of buttons that goes with a visible child title; nothing for the four fixed titles.
std::optional<ToolbarGroup> toolbarGroupFor(MenuKind childTitle);

// The command of a click on button `index` while `visibleChildTitle` is the child title shown
// (nothing when none). Nothing for an index outside 0-17 and for buttons 15-17 while no
// reference list title is visible.
std::optional<MenuCommand> toolbarCommand(int index, std::optional<MenuKind> visibleChildTitle);

struct ToolbarPlacement {
    int button;
    int slot;
    friend bool operator==(const ToolbarPlacement&, const ToolbarPlacement&) = default;
};

// ArrangeToolbar: the visible buttons and their slots. Buttons 0-3 sit in slots 0-3; slot 4
// stays empty as a gap; the group of the visible child title follows from slot 5 (game
// window 4-10, games list 11-14, reference list 15-17). Every other button is hidden.
std::vector<ToolbarPlacement> arrangeToolbar(std::optional<MenuKind> visibleChildTitle);

// Top-left corner of slot s in the toolbar strip: left 27 + 288 × s, top 27 twips; the pixel
// form rounds to the nearest pixel.
QPoint toolbarSlotTwips(int slot);
QPoint toolbarSlotPixels(int slot);

} // namespace cb
