/*
 * Builds the menu bar and the toolbar layout from two fixed tables that share one set of command
 * codes. The menu table is made once; buildMainMenus turns it into Qt menus and stores each item's
 * command, packed into one number, on its action, where commandOf can read it back. A triggered
 * action passes its command to the caller's function. The toolbar functions are pure lookups:
 * given the child title now visible, they say which buttons show, where they sit and what a click
 * means. A code changed in one table must be changed in the other.
 */
#include "mainmenus.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>
#include <cmath>

namespace cb {

namespace {

// One row of an item array before numbering: a caption, its shortcut and an optional submenu
// (already numbered with its own base).
struct Entry {
    QString caption;
    // The defaults let a row give only its caption, as {"-"} does; a row with a submenu but no
    // shortcut needs an empty {} between the two.
    QString shortcut = {};
    std::vector<MenuItem> submenu = {};
};

// Numbers an item array: item i reports (kind, base + i) unless it is a separator or opens a
// submenu.
std::vector<MenuItem> numbered(MenuKind kind, int base, std::vector<Entry> entries)
{
    std::vector<MenuItem> items;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        Entry& e = entries[i];
        MenuItem item{e.caption, e.shortcut, std::nullopt, std::move(e.submenu)};
        // The index advances for separators and submenus too, so they leave gaps in the codes:
        // with base 140 and a separator at index 4, the item after it gets 145. The test reads
        // item.submenu because e.submenu has already been moved from.
        if (item.caption != QLatin1String("-") && item.submenu.empty())
            item.command = MenuCommand{kind, base + static_cast<int>(i)};
        items.push_back(std::move(item));
    }
    return items;
}

// The order fixes the codes: Edit 0, Add 1, Delete 2. Toolbar buttons 15 to 17 rely on it, since
// toolbarCommand works out the same codes from the button index.
std::vector<MenuItem> referenceItems(MenuKind kind, const QString& noun)
{
    return numbered(kind, 0,
                    {{"&Edit " + noun + "..."}, {"&Add " + noun + "..."}, {"&Delete " + noun + "..."}});
}

std::vector<MenuTitle> makeMenuTable()
{
    using K = MenuKind;
    std::vector<MenuTitle> t;
    // Codes given here: New Game 0, Games List 1, Repair 4, Change Database 5, Exit 6; the import
    // submenu at 2 and the separator at 3 have none. A new row in the middle would shift the codes
    // after it, so later items are inserted below with explicit codes.
    std::vector<MenuItem> file = numbered(
        K::File, 0,
        {{"&New Game", "Ctrl+N"},
         {"Games &List", "Ctrl+L"},
         {"&Import Game(s)",
          {},
          numbered(K::Import, 0,
                   {{"&Library..."}, {"&PGN..."}, {"&Voltaris game file..."}, {"&Text game file..."}})},
         {"-"},
         {"&Repair and Compact Database"},
         {"&Change Database..."},
         {"E&xit"}});
    // The games list's export, offered in the File menu while a games list is active; it comes
    // after the numbered items' codes were given, so they keep theirs.
    file.insert(file.begin() + 3, MenuItem{"&Export Listed Games...", {}, MenuCommand{K::GamesList, 4}, {}});
    // Added later too, with codes of their own: "New Li&brary..." before "&Change Database...",
    // and the four recent libraries (captions set by the main window) between separators before
    // "E&xit".
    const auto before = [&file](const char* caption) {
        // Searches afresh at each call, because an insert invalidates earlier iterators. The
        // caption must match exactly, ampersand included; without a match the result is end() and
        // the new item would land at the bottom of the menu.
        return std::find_if(file.begin(), file.end(),
                            [caption](const MenuItem& item) { return item.caption == caption; });
    };
    file.insert(before("&Change Database..."), MenuItem{"New Li&brary...", {}, MenuCommand{K::File, 7}, {}});
    std::vector<MenuItem> recent{{"-", {}, std::nullopt, {}}};
    // Gives captions "&1" to "&4" with codes 8 to 11; the digit is the access key.
    for (int i = 0; i < RecentLibraryItems; ++i)
        recent.push_back(MenuItem{
            QStringLiteral("&%1").arg(i + 1), {}, MenuCommand{K::File, FirstRecentLibraryCode + i}, {}});
    recent.push_back({"-", {}, std::nullopt, {}});
    file.insert(before("E&xit"), recent.begin(), recent.end());
    // Print and its preview, for the active child window that has pages to print (a game window,
    // a games list); they too come after the numbered items, with the codes after theirs.
    file.insert(file.begin() + 4, MenuItem{"&Print...", {}, MenuCommand{K::File, FilePrint}, {}});
    // The fixed offsets hold because the library items went in further down: Export Listed Games
    // is at 3, so Print lands at 4 and its preview at 5, still above the first separator.
    file.insert(file.begin() + 5,
                MenuItem{"Print Pre&view...", {}, MenuCommand{K::File, FilePrintPreview}, {}});
    t.push_back({K::File, "mnuFile", "&File", 104, std::move(file)});
    t.push_back(
        {K::Admin, "mnuAdmin", "&Admin", 100,
         numbered(K::Admin, 0,
                  {{"&Events"}, {"&Markers"}, {"&Players"}, {"&Results"}, {"&Sites"}, {"-"}, {"&Options"}})});
    t.push_back({K::Window, "mnuWindow", "&Window", 111,
                 numbered(K::Window, 0,
                          {{"Tile &Vertically"},
                           {"Tile &Horizontally"},
                           {"&Cascade"},
                           {"Arrange &Icons"},
                           {"Close &All"}})});
    t.push_back({K::Help, "mnuHelp", "&Help", 109,
                 numbered(K::Help, 0, {{"&Contents"}, {"&Statistics..."}, {"&About..."}})});

    // Built from the inside out: a submenu must be numbered before it is moved into its parent's
    // row. These three get 200 to 202, while the parent row, index 1 of the board menu, reports
    // nothing itself.
    std::vector<MenuItem> notation = numbered(K::Game, 200, {{"&Standard"}, {"&Algebraic"}, {"&None"}});
    // The text export keeps the code 2 of the item it was before it became a submenu; the
    // other exports are 160 + index.
    std::vector<MenuItem> exports =
        numbered(K::Game, 160, {{"&Text"}, {"&Web page..."}, {"&Playing-program game file..."}});
    // Replaces the 160 that numbered() gave the first item; the other two keep 161 and 162.
    exports.front().command = MenuCommand{K::Game, 2};
    // Rotate is 100, Colour/Monochrome 102 and Edit 103; 101 belongs to the notation submenu and
    // is not reported.
    std::vector<MenuItem> board = numbered(
        K::Game, 100,
        {{"&Rotate"}, {"&Notation", {}, std::move(notation)}, {"&Colour/Monochrome"}, {"&Edit", "Ctrl+E"}});
    // The keys of the move text are shown beside their commands; Promote takes "o", as "P" is
    // Previous's.
    std::vector<MenuItem> moves = numbered(K::Game, 120,
                                           {{"&First", "Home"},
                                            {"&Last", "End"},
                                            {"&Previous", "Left"},
                                            {"&Next", "Right"},
                                            {"&Replay"},
                                            {"-"},
                                            {"&Delete..."},
                                            {"Pr&omote"},
                                            {"-"},
                                            {"&Annotate..."}});
    // Position is 140 and From this position 145, the codes that toolbar buttons 9 and 10 send.
    std::vector<MenuItem> find = numbered(K::Game, 140,
                                          {{"&Position", "Ctrl+P"},
                                           {"Run-&Up"},
                                           {"&Mask"},
                                           {"&Similar"},
                                           {"-"},
                                           {"&From this position...", "Ctrl+F"},
                                           {"&To this position..."}});
    // Base 0 leaves Information 0, Save 1, Undo 7, Redo 8 and Opening Explorer 10. Indexes 2 to 5
    // open submenus, and 2 is reported only by the text export.
    t.push_back({K::Game, "mnuGame", "&Game", 105,
                 numbered(K::Game, 0,
                          {{"&Information...", "Ctrl+I"},
                           {"&Save", "Ctrl+S"},
                           {"&Export", {}, std::move(exports)},
                           {"&Board", {}, std::move(board)},
                           {"&Moves", {}, std::move(moves)},
                           {"&Find", {}, std::move(find)},
                           {"-"},
                           {"&Undo", "Ctrl+Z"},
                           {"&Redo", "Ctrl+Shift+Z; Ctrl+Y"},
                           {"-"},
                           {"Opening E&xplorer", "Ctrl+T"}})});
    // Export Listed Games must stay at index 4, the code its File menu counterpart was given by
    // hand.
    t.push_back({K::GamesList, "mnuGamesList", "Games &List", 106,
                 numbered(K::GamesList, 0,
                          {{"&Filter..."},
                           {"&Sort..."},
                           {"&Delete Game"},
                           {"&Refresh"},
                           {"&Export Listed Games..."},
                           {"&Table/List"},
                           {"Export Listed Games as &Web Page..."}})});
    t.push_back({K::Events, "mnuEvents", "&Events", 102, referenceItems(K::Events, "Event")});
    t.push_back({K::Markers, "mnuMarkers", "&Markers", 102, referenceItems(K::Markers, "Marker")});
    t.push_back({K::Players, "mnuPlayers", "&Players", 102, referenceItems(K::Players, "Player")});
    t.push_back({K::Results, "mnuResults", "&Results", 102, referenceItems(K::Results, "Result")});
    t.push_back({K::Sites, "mnuSites", "&Sites", 102, referenceItems(K::Sites, "Site")});
    return t;
}

// An action's command travels in its data as kind × 1000 + code (codes stay below 1000).
constexpr int KindFactor = 1000;
// Written by addItems and read by commandOf; both must use the same property name and factor.
const char* const CommandProperty = "cbMenuCommand";

// Calls itself for submenus and passes the same title down, so an item at any depth is still
// compared with the menu bar title it stands under.
void addItems(QMenu& menu, MenuKind title, const std::vector<MenuItem>& items, MainMenus& built,
              const std::function<void(const MenuCommand&)>& chosen)
{
    for (const MenuItem& item : items) {
        if (item.caption == QLatin1String("-")) {
            menu.addSeparator();
        } else if (!item.submenu.empty()) {
            addItems(*menu.addMenu(item.caption), title, item.submenu, built, chosen);
        } else {
            QAction* action = menu.addAction(item.caption);
            if (!item.shortcut.isEmpty())
                action->setShortcuts(QKeySequence::listFromString(item.shortcut, QKeySequence::PortableText));
            // Safe to dereference only because every table entry that is neither a separator nor a
            // submenu has a command; an entry added by hand must have one too.
            const MenuCommand command = *item.command;
            // Game is kind 4, so its command 145 is stored as 4145.
            action->setProperty(CommandProperty, static_cast<int>(command.kind) * KindFactor + command.code);
            // The lambda holds its own copies of the function and the command, since it runs long
            // after buildMainMenus has returned.
            QObject::connect(action, &QAction::triggered, &menu, [chosen, command] {
                if (chosen) chosen(command);
            });
            // Import items are no guests although their kind differs from File, because Import is
            // not a child title. Export Listed Games under File is one: its kind is GamesList.
            if (isChildTitle(command.kind) && command.kind != title)
                built.guests.emplace_back(command, action);
            else
                built.actions.emplace_back(command, action);
        }
    }
}

} // namespace

// Halves round away from zero; 27 twips are 1.8 pixels and give 2.
int twipsToPixels(int twips)
{
    return static_cast<int>(std::lround(static_cast<double>(twips) / TwipsPerPixel));
}

const std::vector<MenuTitle>& menuTable()
{
    // Made on the first call and kept for the whole run, so references from menuTitle stay valid.
    static const std::vector<MenuTitle> table = makeMenuTable();
    return table;
}

const MenuTitle& menuTitle(MenuKind kind)
{
    for (const MenuTitle& title : menuTable())
        if (title.kind == kind) return title;
    // Import is a submenu of File: its title is the File title.
    return menuTable().front();
}

bool isChildTitle(MenuKind kind)
{
    // Depends on the enum order: the seven child kinds must stay together from Game to Sites, with
    // Import after them.
    return kind >= MenuKind::Game && kind <= MenuKind::Sites;
}

QMenu* MainMenus::menu(MenuKind title) const
{
    auto it = menus.find(title);
    return it == menus.end() ? nullptr : it->second;
}

QAction* MainMenus::action(const MenuCommand& command) const
{
    // Guests are not searched, so the games list export gives the action in the Games List menu,
    // not the one under File.
    for (const auto& [c, a] : actions)
        if (c == command) return a;
    return nullptr;
}

void MainMenus::setTitleVisible(MenuKind title, bool visible) const
{
    QMenu* m = menu(title);
    if (!m) return;
    // Qt ignores the shortcuts of items under a hidden title, so hiding is all it takes.
    m->menuAction()->setVisible(visible);
    // Without this loop a guest would stay in the File menu after its child title had gone.
    for (const auto& [command, action] : guests)
        if (command.kind == title) action->setVisible(visible);
}

bool MainMenus::isTitleVisible(MenuKind title) const
{
    QMenu* m = menu(title);
    return m && m->menuAction()->isVisible();
}

MainMenus buildMainMenus(QMenuBar& bar, std::function<void(const MenuCommand&)> chosen)
{
    MainMenus built;
    for (const MenuTitle& title : menuTable()) {
        QMenu* menu = bar.addMenu(title.caption);
        menu->setObjectName(title.name);
        addItems(*menu, title.kind, title.items, built, chosen);
        // Must come before the hiding below: setTitleVisible finds the menu through this map and
        // does nothing for a title not yet in it.
        built.menus[title.kind] = menu;
        if (isChildTitle(title.kind)) built.setTitleVisible(title.kind, false);
    }
    // Guests of child titles start hidden with their titles (titles come first in the table).
    for (const auto& [command, action] : built.guests) action->setVisible(built.isTitleVisible(command.kind));
    return built;
}

std::optional<MenuCommand> commandOf(const QAction& action)
{
    const QVariant value = action.property(CommandProperty);
    // A missing property has to be told apart from the value 0, which is a real command: File's
    // New Game.
    if (!value.isValid()) return std::nullopt;
    const int packed = value.toInt();
    return MenuCommand{static_cast<MenuKind>(packed / KindFactor), packed % KindFactor};
}

const std::array<ToolbarButton, ToolbarButtonCount>& toolbarTable()
{
    using G = ToolbarGroup;
    using K = MenuKind;
    // Each row's position must equal its index, because toolbarCommand picks the row by position.
    // The commands repeat codes of the menu table, such as 122 for Previous, the third item of the
    // moves submenu with base 120.
    static const std::array<ToolbarButton, ToolbarButtonCount> table{{
        {0, "New Game", G::Always, MenuCommand{K::File, 0}},
        {1, "Games List", G::Always, MenuCommand{K::File, 1}},
        {2, "Change Database", G::Always, MenuCommand{K::File, 5}},
        {3, "Using Crownbook", G::Always, MenuCommand{K::Help, 0}},
        {4, "Information", G::Game, MenuCommand{K::Game, 0}},
        {5, "Save", G::Game, MenuCommand{K::Game, 1}},
        {6, "Rotate Board", G::Game, MenuCommand{K::Game, 100}},
        {7, "Previous Move", G::Game, MenuCommand{K::Game, 122}},
        {8, "Next Move", G::Game, MenuCommand{K::Game, 123}},
        {9, "Find Position", G::Game, MenuCommand{K::Game, 140}},
        {10, "From this position...", G::Game, MenuCommand{K::Game, 145}},
        {11, "Filter", G::GamesList, MenuCommand{K::GamesList, 0}},
        {12, "Sort", G::GamesList, MenuCommand{K::GamesList, 1}},
        {13, "Delete", G::GamesList, MenuCommand{K::GamesList, 2}},
        {14, "Refresh", G::GamesList, MenuCommand{K::GamesList, 3}},
        {15, "Edit", G::ReferenceList, std::nullopt},
        {16, "Add", G::ReferenceList, std::nullopt},
        {17, "Delete", G::ReferenceList, std::nullopt},
    }};
    return table;
}

std::optional<ToolbarGroup> toolbarGroupFor(MenuKind childTitle)
{
    switch (childTitle) {
    case MenuKind::Game:
        return ToolbarGroup::Game;
    case MenuKind::GamesList:
        return ToolbarGroup::GamesList;
    case MenuKind::Events:
    case MenuKind::Markers:
    case MenuKind::Players:
    case MenuKind::Results:
    case MenuKind::Sites:
        return ToolbarGroup::ReferenceList;
    // File, Admin, Window, Help and Import have no buttons of their own.
    default:
        return std::nullopt;
    }
}

std::optional<MenuCommand> toolbarCommand(int index, std::optional<MenuKind> visibleChildTitle)
{
    if (index < 0 || index >= ToolbarButtonCount) return std::nullopt;
    const ToolbarButton& button = toolbarTable()[static_cast<std::size_t>(index)];
    // A fixed command is returned whatever title is visible; only the shared buttons below depend
    // on it.
    if (button.command) return button.command;
    // Button 16 with Players visible gives Players code 1, its Add item.
    if (visibleChildTitle && toolbarGroupFor(*visibleChildTitle) == ToolbarGroup::ReferenceList)
        return MenuCommand{*visibleChildTitle, index - 15};
    return std::nullopt;
}

std::vector<ToolbarPlacement> arrangeToolbar(std::optional<MenuKind> visibleChildTitle)
{
    std::vector<ToolbarPlacement> placed;
    const std::optional<ToolbarGroup> group =
        visibleChildTitle ? toolbarGroupFor(*visibleChildTitle) : std::nullopt;
    // Slots are handed out in table order, so each group starts at the same place: the games list
    // buttons 11 to 14 go to slots 5 to 8.
    int nextChildSlot = 5;
    for (const ToolbarButton& button : toolbarTable()) {
        if (button.shown == ToolbarGroup::Always)
            placed.push_back({button.index, button.index});
        else if (group && button.shown == *group)
            placed.push_back({button.index, nextChildSlot++});
    }
    return placed;
}

QPoint toolbarSlotTwips(int slot)
{
    // The step of 288 is a button's 270 twips plus a gap of 18.
    return {27 + 288 * slot, 27};
}

QPoint toolbarSlotPixels(int slot)
{
    // Each slot is rounded from its own twips, so errors do not add up: slot 5 is 1467 twips, 97.8
    // pixels, and gives 98.
    const QPoint twips = toolbarSlotTwips(slot);
    return {twipsToPixels(twips.x()), twipsToPixels(twips.y())};
}

} // namespace cb
