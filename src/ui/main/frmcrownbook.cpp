#include "frmcrownbook.h"

#include "appcontext.h"
#include "database.h"
#include "frmabout.h"
#include "frmoptions.h"
#include "frmtooltip.h"
#include "helpwindow.h"
#include "recentlibraries.h"
#include "recordbuffer.h"
#include "serveraddress.h"
#include "toolbaricons.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace cb {

namespace {

constexpr std::array<std::pair<ChildKind, MenuKind>, 7> ChildTitles{{
    {ChildKind::Game, MenuKind::Game},
    {ChildKind::GamesList, MenuKind::GamesList},
    {ChildKind::Events, MenuKind::Events},
    {ChildKind::Markers, MenuKind::Markers},
    {ChildKind::Players, MenuKind::Players},
    {ChildKind::Results, MenuKind::Results},
    {ChildKind::Sites, MenuKind::Sites},
}};

MenuKind titleOf(ChildKind kind)
{
    for (const auto& [child, title] : ChildTitles)
        if (child == kind) return title;
    return MenuKind::Game;
}

// The help topic of a child kind's window (F1 while it is active).
int helpTopicOf(ChildKind kind)
{
    switch (kind) {
    case ChildKind::Game:
        return 108;
    case ChildKind::GamesList:
        return 107;
    default:
        return 103;
    }
}

ChildWindow* childIn(const QMdiSubWindow* window)
{
    return window ? qobject_cast<ChildWindow*>(window->widget()) : nullptr;
}

void run(const std::function<void()>& command)
{
    if (command) command();
}

// The first activation's hooks that the caller left empty run File > "&New Game" and
// File > "Games &List".
StartUpHooks withMenuDefaults(StartUpHooks hooks, frmCrownbook& window)
{
    if (!hooks.openNewGame) hooks.openNewGame = [&window] { window.runCommand({MenuKind::File, 0}); };
    if (!hooks.openGamesList) hooks.openGamesList = [&window] { window.runCommand({MenuKind::File, 1}); };
    return hooks;
}

// Where run i starts when `length` pixels are split into `parts` runs differing by one pixel at most.
int splitAt(int length, int parts, int i)
{
    return length * i / parts;
}

} // namespace

frmCrownbook::frmCrownbook(AppContext& context, StartUpHooks hooks, QWidget* parent)
    : QMainWindow(parent), m_context(context), m_startUp(context, withMenuDefaults(std::move(hooks), *this))
{
    setObjectName(QStringLiteral("frmCrownbook"));
    setWindowIcon(programIcon());
    setAcceptDrops(true);

    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("clientArea"));
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildToolbar(*client);
    layout->addWidget(m_picToolBar);

    m_mdiArea = new QMdiArea(client);
    m_mdiArea->setObjectName(QStringLiteral("mdiArea"));
    m_mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdiArea->setBackground(palette().brush(QPalette::Dark));
    // A move over the empty client area hides the toolbar tooltip.
    m_mdiArea->viewport()->setMouseTracking(true);
    m_mdiArea->viewport()->installEventFilter(this);
    layout->addWidget(m_mdiArea, 1);
    setCentralWidget(client);
    connect(m_mdiArea, &QMdiArea::subWindowActivated, this, &frmCrownbook::subWindowActivated);

    m_menus = buildMainMenus(*menuBar(), [this](const MenuCommand& command) { runCommand(command); });
    connect(m_menus.menu(MenuKind::Window), &QMenu::aboutToShow, this, &frmCrownbook::updateWindowList);
    connect(m_menus.menu(MenuKind::File), &QMenu::aboutToShow, this, &frmCrownbook::updateRecentLibraries);
    // The recent libraries are read when a library has opened and whenever the menu shows.
    for (int i = 0; i < RecentLibraryItems; ++i)
        if (QAction* item = m_menus.action({MenuKind::File, FirstRecentLibraryCode + i}))
            item->setVisible(false);
    updateCommandStates(); // Print waits for a child with pages to print

    auto* help = new QAction(this);
    help->setShortcut(QKeySequence::HelpContents);
    connect(help, &QAction::triggered, this, [this] {
        const ChildWindow* child = activeChild();
        showHelp(child ? std::optional<int>(helpTopicOf(child->kind())) : std::nullopt);
    });
    addAction(help);

    buildStatusBar();
    m_tooltip = new frmTooltip(this);
    ArrangeToolbar();

    m_context.host = this;
    // The design size, kept when the settings file holds no usable placement.
    resize(800, 600);
}

frmCrownbook::~frmCrownbook()
{
    // The child windows go first, while the window they may call on is still whole.
    disconnect(m_mdiArea, nullptr, this, nullptr);
    delete takeCentralWidget();
    if (m_context.host == this) m_context.host = nullptr;
}

StartUpHooks frmCrownbook::programHooks()
{
    StartUpHooks hooks;
    hooks.showBanner = [] {
        frmAbout banner;
        banner.exec();
    };
    return hooks;
}

bool frmCrownbook::load()
{
    if (!m_startUp.load(*this)) return false;
    libraryOpened();
    if (!m_startUp.note().isEmpty()) SetStatus(m_startUp.note());
    return true;
}

QString frmCrownbook::libraryCaption() const
{
    const QString path = m_context.database.path();
    if (path.isEmpty()) return StartUp::caption();
    const QString name = ServerAddress::isServerAddress(path) ? path : QFileInfo(path).fileName();
    return StartUp::caption() + QStringLiteral(" - ") + name;
}

void frmCrownbook::libraryOpened()
{
    const QString path = m_context.database.path();
    if (!path.isEmpty()) RecentLibraries(m_context.settings).add(path);
    setWindowTitle(libraryCaption());
    m_lblLibrary->setText(path.isEmpty() ? QString()
                                         : QStringLiteral("Library: ") + QDir::toNativeSeparators(path));
    m_lblLibrary->setToolTip(m_lblLibrary->text());
    updateRecentLibraries();
}

void frmCrownbook::updateRecentLibraries()
{
    const QStringList entries = RecentLibraries(m_context.settings).entries();
    const QString open = m_context.database.path();
    for (int i = 0; i < RecentLibraryItems; ++i) {
        QAction* item = m_menus.action({MenuKind::File, FirstRecentLibraryCode + i});
        if (!item) continue;
        const bool used = i < entries.size();
        item->setVisible(used);
        if (!used) continue;
        QString shown = QDir::toNativeSeparators(entries.at(i));
        item->setText(QStringLiteral("&%1 %2").arg(i + 1).arg(shown.replace('&', QStringLiteral("&&"))));
        // Only the open library carries a mark.
        const bool isOpen = !open.isEmpty() && RecentLibraries::sameLibrary(entries.at(i), open);
        item->setCheckable(isOpen);
        item->setChecked(isOpen);
    }
}

void frmCrownbook::buildToolbar(QWidget& parent)
{
    m_picToolBar = new QWidget(&parent);
    m_picToolBar->setObjectName(QStringLiteral("picToolBar"));
    m_picToolBar->setFixedHeight(twipsToPixels(ToolbarHeightTwips));
    m_picToolBar->setMouseTracking(true);
    m_picToolBar->installEventFilter(this);

    const int side = twipsToPixels(ToolbarButtonTwips);
    for (const ToolbarButton& entry : toolbarTable()) {
        auto* button = new QToolButton(m_picToolBar);
        button->setObjectName(QStringLiteral("imgToolbar%1").arg(entry.index));
        button->setAutoRaise(true);
        button->setIcon(toolbarIcon(entry.index));
        button->setIconSize(QSize(16, 16));
        button->setFixedSize(side, side);
        button->setFocusPolicy(Qt::NoFocus);
        button->setAccessibleName(entry.tooltip);
        button->setMouseTracking(true);
        button->installEventFilter(this);
        button->setVisible(entry.shown == ToolbarGroup::Always);
        const int index = entry.index;
        connect(button, &QToolButton::clicked, this, [this, index] { imgToolbar_Click(index); });
        m_imgToolbar[static_cast<std::size_t>(entry.index)] = button;
    }
}

void frmCrownbook::buildStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("picStatusBar"));
    bar->setMinimumHeight(twipsToPixels(285));
    m_lblStatus = new QLabel(QStringLiteral("Ready"), bar);
    m_lblStatus->setObjectName(QStringLiteral("lblStatus"));
    // The text starts 120 twips in; the status bar's own frame and margin take up 4 pixels.
    m_lblStatus->setContentsMargins(twipsToPixels(120) - 4, 0, 0, 0);
    bar->addWidget(m_lblStatus, 1);
    // The active child's note (a game window's opening), on the right.
    m_lblStatusNote = new QLabel(bar);
    m_lblStatusNote->setObjectName(QStringLiteral("lblStatusNote"));
    bar->addPermanentWidget(m_lblStatusNote);
    // The open library, at the right end where the status texts never reach.
    m_lblLibrary = new QLabel(bar);
    m_lblLibrary->setObjectName(QStringLiteral("lblLibrary"));
    m_lblLibrary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    bar->addPermanentWidget(m_lblLibrary);
}

void frmCrownbook::registerChildKind(ChildKind kind, ChildFactory factory)
{
    m_factories[kind] = std::move(factory);
}

bool frmCrownbook::hasChildKind(ChildKind kind) const
{
    const auto it = m_factories.find(kind);
    return it != m_factories.end() && it->second;
}

ChildWindow* frmCrownbook::openChild(ChildKind kind)
{
    if (!hasChildKind(kind)) return nullptr;
    ChildWindow* child = m_factories[kind](m_context);
    return child ? addChild(child) : nullptr;
}

ChildWindow* frmCrownbook::addChild(ChildWindow* child)
{
    // The child's own size (its design size, or what its layout asks for) is the size of
    // its frame's inside.
    const QSize inside = child->testAttribute(Qt::WA_Resized) ? child->size() : child->sizeHint();

    // A window opened while a child is maximised opens maximised too. The maximised child first
    // goes back to its own size and place, so that the new window is laid out in the normal
    // state and each keeps the size and place it comes back to.
    QMdiSubWindow* maximised = nullptr;
    if (QMdiSubWindow* current = m_mdiArea->currentSubWindow(); current && current->isMaximized())
        maximised = current;
    const bool updates = m_mdiArea->viewport()->updatesEnabled();
    if (maximised) {
        m_mdiArea->viewport()->setUpdatesEnabled(false);
        maximised->showNormal();
    }

    QMdiSubWindow* window = m_mdiArea->addSubWindow(child);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->installEventFilter(this);
    if (!child->testAttribute(Qt::WA_SetWindowIcon)) window->setWindowIcon(programIcon());
    // A child that closes itself takes its frame with it.
    connect(child, &QObject::destroyed, window, &QObject::deleteLater);
    connect(child, &ChildWindow::commandsChanged, this, [this, child] {
        if (child == m_shownChild) updateCommandStates();
    });
    connect(child, &ChildWindow::statusNoteChanged, this, [this, child] {
        if (child == m_shownChild) m_lblStatusNote->setText(child->statusNote());
    });
    window->show();
    // A new window opens a title bar's height below and right of the one opened before it
    // (starting again at the top-left after a few), whole inside the area, so none hides the
    // caption of another and no scroll bars appear.
    const QSize area = m_mdiArea->viewport()->size();
    const int others = static_cast<int>(m_mdiArea->subWindowList().size()) - 1;
    const QSize decoration = window->size() - child->size();
    const int step = decoration.height() > 0 ? decoration.height() : 24;
    const QPoint at((others % 6) * step, (others % 6) * step);
    const QSize room(std::max(1, area.width() - at.x()), std::max(1, area.height() - at.y()));
    const QSize wanted = child->openingSize(room - decoration);
    QSize outer = wanted.isValid()   ? wanted + decoration
                  : inside.isValid() ? inside + decoration
                                     : window->size();
    outer = outer.boundedTo(room);
    window->setGeometry(QRect(at, outer));
    if (maximised) {
        window->showMaximized();
        m_mdiArea->viewport()->setUpdatesEnabled(updates);
    }
    bringToFront(*window);
    return child;
}

void frmCrownbook::bringToFront(QMdiSubWindow& window)
{
    m_mdiArea->setActiveSubWindow(&window);
    window.raise();
    // A window opened just after a modal dialog closed (a search's status window) finds the main
    // window not yet active again; it is asked for, so that the new window has the keyboard and
    // the focus cannot go back to the window the dialog was opened from.
    if (isVisible() && !isActiveWindow() && !QApplication::activeModalWidget()) activateWindow();
    // The keyboard goes where the window had it last, else to its first control that takes it.
    if (QWidget* inner = window.widget(); inner && !window.isAncestorOf(QApplication::focusWidget())) {
        QWidget* focus = inner->focusWidget();
        for (QWidget* w = inner->nextInFocusChain(); !focus && w != inner && inner->isAncestorOf(w);
             w = w->nextInFocusChain())
            if (w->isVisibleTo(inner) && (w->focusPolicy() & Qt::TabFocus)) focus = w;
        (focus ? focus : inner)->setFocus(Qt::ActiveWindowFocusReason);
    }
}

QList<ChildWindow*> frmCrownbook::childWindows() const
{
    QList<ChildWindow*> children;
    for (const QMdiSubWindow* window : m_mdiArea->subWindowList(QMdiArea::CreationOrder))
        if (ChildWindow* child = childIn(window)) children << child;
    return children;
}

void frmCrownbook::activateChild(ChildWindow& child)
{
    for (QMdiSubWindow* window : m_mdiArea->subWindowList())
        if (childIn(window) == &child) {
            if (window->isMinimized()) window->showNormal();
            bringToFront(*window);
        }
}

ChildWindow* frmCrownbook::activeChild() const
{
    // The current window stays current while a dialog of the program has the focus.
    return childIn(m_mdiArea->currentSubWindow());
}

void frmCrownbook::SetStatus(const QString& text)
{
    m_lblStatus->setText(text);
    m_lblStatus->repaint();
}

// ---- Commands ------------------------------------------------------------------------------

void frmCrownbook::runCommand(const MenuCommand& command)
{
    if (isChildTitle(command.kind))
        runChildCommand(command);
    else
        runMainCommand(command);
}

void frmCrownbook::imgToolbar_Click(int index)
{
    if (const std::optional<MenuCommand> command = toolbarCommand(index, visibleChildTitle()))
        runCommand(*command);
}

void frmCrownbook::runChildCommand(const MenuCommand& command)
{
    ChildWindow* child = activeChild();
    if (!child || titleOf(child->kind()) != command.kind) return;
    m_context.buffer.setMenuSelection(command.code);
    child->ProcessMenuSelection();
}

void frmCrownbook::runMainCommand(const MenuCommand& command)
{
    RecordBuffer& buffer = m_context.buffer;
    switch (command.kind) {
    case MenuKind::File:
        switch (command.code) {
        case 0:
            buffer[0] = -1;
            openChild(ChildKind::Game);
            break;
        case 1:
            buffer[0] = QString(QLatin1String(""));
            buffer[1] = QString(QLatin1String(""));
            buffer[2] = QString(QLatin1String("")); // a full list says nothing after its caption
            openChild(ChildKind::GamesList);
            break;
        case 4:
            run(m_commands.repairAndCompact);
            break;
        case 5:
            run(m_commands.changeDatabase);
            break;
        case 6:
            close();
            break;
        case 7:
            run(m_commands.newLibrary);
            break;
        case FilePrint:
        case FilePrintPreview:
            if (ChildWindow* child = activeChild(); child && child->canPrint())
                child->print(command.code == FilePrintPreview);
            break;
        default:
            if (command.code >= FirstRecentLibraryCode &&
                command.code < FirstRecentLibraryCode + RecentLibraryItems) {
                const QStringList entries = RecentLibraries(m_context.settings).entries();
                const int i = command.code - FirstRecentLibraryCode;
                // The open library is open already.
                if (i < entries.size() &&
                    !RecentLibraries::sameLibrary(entries.at(i), m_context.database.path()) &&
                    m_commands.openRecentLibrary)
                    m_commands.openRecentLibrary(entries.at(i));
            }
            break;
        }
        break;
    case MenuKind::Import: {
        // "&Library...", "&PGN...", "&Voltaris game file...", "&Text game file..."
        static constexpr std::array<std::function<void()> MainCommands::*, 4> imports{
            &MainCommands::importLibrary, &MainCommands::importPdn, &MainCommands::importVoltaris,
            &MainCommands::importText};
        if (command.code >= 0 && command.code < static_cast<int>(imports.size()))
            run(m_commands.*imports[static_cast<std::size_t>(command.code)]);
        break;
    }
    case MenuKind::Admin:
        if (command.code >= 0 && command.code <= 4) {
            openChild(static_cast<ChildKind>(static_cast<int>(ChildKind::Events) + command.code));
        } else if (command.code == 6) {
            frmOptions options(m_context.settings, m_context.filePicker, this);
            options.exec();
        }
        break;
    case MenuKind::Window: {
        static constexpr std::array<void (frmCrownbook::*)(), 4> arrangements{
            &frmCrownbook::tileVertically, &frmCrownbook::tileHorizontally, &frmCrownbook::cascade,
            &frmCrownbook::arrangeIcons};
        if (command.code >= 0 && command.code < static_cast<int>(arrangements.size()))
            (this->*arrangements[static_cast<std::size_t>(command.code)])();
        else if (command.code == 4)
            closeAll();
        break;
    }
    case MenuKind::Help:
        switch (command.code) {
        case 0:
            showHelp(std::nullopt);
            break;
        case 1:
            run(m_commands.statistics);
            break;
        case 2: {
            frmAbout about(this);
            about.exec();
            break;
        }
        }
        break;
    default:
        break;
    }
}

void frmCrownbook::showHelp(std::optional<int> topic)
{
    if (!m_help) m_help = new HelpWindow(m_context.prompter, this);
    if (topic)
        m_help->showTopic(*topic);
    else
        m_help->showContents();
}

// ---- Child window protocol -----------------------------------------------------------------

void frmCrownbook::HideChildMenus()
{
    for (const auto& entry : ChildTitles) m_menus.setTitleVisible(entry.second, false);
}

void frmCrownbook::HideToolbarButtons()
{
    for (const ToolbarButton& entry : toolbarTable())
        if (entry.shown != ToolbarGroup::Always) m_imgToolbar[static_cast<std::size_t>(entry.index)]->hide();
}

void frmCrownbook::ArrangeToolbar()
{
    const std::vector<ToolbarPlacement> placed = arrangeToolbar(visibleChildTitle());
    for (std::size_t i = 0; i < m_imgToolbar.size(); ++i) {
        const auto it = std::find_if(placed.begin(), placed.end(), [i](const ToolbarPlacement& p) {
            return p.button == static_cast<int>(i);
        });
        if (it == placed.end()) {
            m_imgToolbar[i]->hide();
        } else {
            m_imgToolbar[i]->move(toolbarSlotPixels(it->slot));
            m_imgToolbar[i]->show();
        }
    }
}

std::optional<MenuKind> frmCrownbook::visibleChildTitle() const
{
    for (const auto& entry : ChildTitles)
        if (m_menus.isTitleVisible(entry.second)) return entry.second;
    return std::nullopt;
}

void frmCrownbook::subWindowActivated(QMdiSubWindow* window)
{
    ChildWindow* child = childIn(window);
    if (child && child == m_shownChild) return;
    if (m_shownKind) childDeactivated(*m_shownKind);
    m_shownChild = child;
    m_shownKind = child ? std::optional<ChildKind>(child->kind()) : std::nullopt;
    if (child)
        childActivated(child->kind());
    else
        updateCommandStates();
}

void frmCrownbook::childActivated(ChildKind kind)
{
    HideChildMenus();
    HideToolbarButtons();
    m_menus.setTitleVisible(titleOf(kind), true);
    ArrangeToolbar();
    updateCommandStates();
}

void frmCrownbook::updateCommandStates()
{
    const bool printable = m_shownChild && m_shownChild->canPrint();
    for (const int code : {FilePrint, FilePrintPreview})
        if (QAction* action = m_menus.action({MenuKind::File, code})) action->setEnabled(printable);
    if (!m_shownChild) return;
    const MenuKind title = titleOf(m_shownChild->kind());
    for (const auto& [command, action] : m_menus.actions) {
        if (command.kind != title) continue;
        action->setEnabled(m_shownChild->isCommandEnabled(command.code));
        if (const std::optional<bool> checked = m_shownChild->isCommandChecked(command.code)) {
            action->setCheckable(true);
            action->setChecked(*checked);
        }
    }
    m_lblStatusNote->setText(m_shownChild->statusNote());
}

void frmCrownbook::childDeactivated(ChildKind kind)
{
    m_menus.setTitleVisible(titleOf(kind), false);
    HideToolbarButtons();
    m_lblStatusNote->clear();
}

// ---- Window menu ---------------------------------------------------------------------------

namespace {

// The sub-windows with the active one first, then the others in the order they were last
// active: the order in which "close the active window" would reach them.
QList<QMdiSubWindow*> mostRecentFirst(const QMdiArea& area)
{
    QList<QMdiSubWindow*> windows = area.subWindowList(QMdiArea::ActivationHistoryOrder);
    std::reverse(windows.begin(), windows.end());
    return windows;
}

} // namespace

void frmCrownbook::tileVertically()
{
    tile(true);
}

void frmCrownbook::tileHorizontally()
{
    tile(false);
}

void frmCrownbook::tile(bool sideBySide)
{
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* window : mostRecentFirst(*m_mdiArea))
        if (window->isVisible() && !window->isMinimized()) windows << window;
    if (windows.isEmpty()) return;
    const int iconsTop = placeIcons();

    // Up to three windows share the area in one row (side by side) or one column; more form a
    // grid of about √n lines, the later lines holding one window more where n does not divide.
    const int n = static_cast<int>(windows.size());
    const int lines = n <= 3 ? n : static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
    const QSize area(m_mdiArea->viewport()->width(), std::max(1, iconsTop));
    const int across = sideBySide ? area.width() : area.height();
    const int along = sideBySide ? area.height() : area.width();
    int next = 0;
    for (int line = 0; line < lines; ++line) {
        const int count = n / lines + (line >= lines - n % lines ? 1 : 0);
        const int lineStart = splitAt(across, lines, line);
        const int lineEnd = splitAt(across, lines, line + 1);
        for (int k = 0; k < count; ++k, ++next) {
            const int start = splitAt(along, count, k);
            const int end = splitAt(along, count, k + 1);
            const QRect cell = sideBySide ? QRect(lineStart, start, lineEnd - lineStart, end - start)
                                          : QRect(start, lineStart, end - start, lineEnd - lineStart);
            QMdiSubWindow* window = windows[next];
            if (window->isMaximized()) window->showNormal();
            window->setGeometry(cell);
        }
    }
}

void frmCrownbook::cascade()
{
    // Each window keeps its size as far as the area allows, one title bar further down and
    // right than the one below it; the active window ends on top. The MDI area's own cascade
    // would shrink every window to its minimum size.
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* window : m_mdiArea->subWindowList(QMdiArea::ActivationHistoryOrder))
        if (window->isVisible() && !window->isMinimized()) windows << window;
    if (windows.isEmpty()) return;
    QMdiSubWindow* active = m_mdiArea->currentSubWindow();
    const QSize area(m_mdiArea->viewport()->width(), std::max(1, placeIcons()));
    QStyleOptionTitleBar option;
    option.initFrom(windows.first());
    const int step = std::max(
        1, windows.first()->style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, windows.first()));

    int offset = 0;
    for (QMdiSubWindow* window : windows) {
        if (window->isMaximized()) window->showNormal();
        const QSize least = window->minimumSizeHint().expandedTo(window->minimumSize());
        // Once a window would be pressed below its least size the stack starts again.
        if (offset > 0 && (offset + least.width() > area.width() || offset + least.height() > area.height()))
            offset = 0;
        const QSize size = window->size().boundedTo(area - QSize(offset, offset)).expandedTo(least);
        window->setGeometry(QRect(QPoint(offset, offset), size));
        window->raise();
        offset += step;
    }
    if (active) m_mdiArea->setActiveSubWindow(active);
}

void frmCrownbook::arrangeIcons()
{
    placeIcons();
}

int frmCrownbook::placeIcons()
{
    const QSize area = m_mdiArea->viewport()->size();
    int left = 0;
    int bottom = area.height();
    int top = area.height();
    for (QMdiSubWindow* window : m_mdiArea->subWindowList(QMdiArea::CreationOrder)) {
        if (!window->isVisible() || !window->isMinimized()) continue;
        // A full row continues in the row above it.
        if (left > 0 && left + window->width() > area.width()) {
            left = 0;
            bottom = top;
        }
        window->move(left, bottom - window->height());
        left += window->width();
        top = std::min(top, bottom - window->height());
    }
    return top;
}

bool frmCrownbook::closeAll()
{
    // Each window is asked once: one that stays open cannot keep the loop going, and the
    // others are still closed.
    const QList<QMdiSubWindow*> order = mostRecentFirst(*m_mdiArea);
    QList<QPointer<QMdiSubWindow>> windows(order.begin(), order.end());
    for (const QPointer<QMdiSubWindow>& window : windows) {
        if (!window) continue;
        m_mdiArea->setActiveSubWindow(window);
        window->close();
        // Cancel in a close question stops the whole close: the rest stay as they are.
        if (window) {
            if (auto* child = qobject_cast<ChildWindow*>(window->widget()); child && child->closeCancelled()) break;
        }
    }
    return m_mdiArea->subWindowList().isEmpty();
}

void frmCrownbook::updateWindowList()
{
    QMenu* menu = m_menus.menu(MenuKind::Window);
    qDeleteAll(m_windowList);
    m_windowList.clear();
    delete m_windowListSeparator;
    const QList<QMdiSubWindow*> windows = m_mdiArea->subWindowList(QMdiArea::CreationOrder);
    if (windows.isEmpty()) return;

    m_windowListSeparator = menu->addSeparator();
    const QMdiSubWindow* current = m_mdiArea->currentSubWindow();
    int number = 0;
    for (QMdiSubWindow* window : windows) {
        ++number;
        QString title =
            window->windowTitle().remove(QStringLiteral("[*]")).replace('&', QStringLiteral("&&"));
        const QString caption = number <= 9 ? QStringLiteral("&%1 %2").arg(number).arg(title)
                                            : QStringLiteral("%1 %2").arg(number).arg(title);
        QAction* action = menu->addAction(caption);
        action->setCheckable(true);
        action->setChecked(window == current);
        QPointer<QMdiSubWindow> target(window);
        connect(action, &QAction::triggered, this, [this, target] {
            if (!target) return;
            if (target->isMinimized()) target->showNormal();
            m_mdiArea->setActiveSubWindow(target);
        });
        m_windowList << action;
    }
}

// ---- Events --------------------------------------------------------------------------------

bool frmCrownbook::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate && !m_startUp.activated()) m_startUp.activate();
    return QMainWindow::event(event);
}

void frmCrownbook::closeEvent(QCloseEvent* event)
{
    // Each child window gets its own close request first; one that refuses keeps the
    // program running.
    if (!closeAll()) {
        event->ignore();
        return;
    }
    m_tooltip->hideTooltip();
    if (m_help) m_help->close();
    m_startUp.shutdown(*this);
    event->accept();
}

namespace {

// The local files a drag carries; empty when it carries anything else as well.
QStringList droppedFiles(const QMimeData* data)
{
    QStringList files;
    if (!data || !data->hasUrls()) return files;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile()) return {};
        files << url.toLocalFile();
    }
    return files;
}

} // namespace

void frmCrownbook::dragEnterEvent(QDragEnterEvent* event)
{
    if (!droppedFiles(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void frmCrownbook::dropEvent(QDropEvent* event)
{
    const QStringList files = droppedFiles(event->mimeData());
    if (files.isEmpty()) return;
    event->acceptProposedAction();
    // The question and the import wait until the drag has ended at its source.
    offerFilesLater(files);
}

void frmCrownbook::offerFiles(const QStringList& paths)
{
    for (const QString& path : paths)
        if (m_commands.importOfferedFile) m_commands.importOfferedFile(path);
}

void frmCrownbook::offerFilesLater(const QStringList& paths)
{
    if (paths.isEmpty()) return;
    QTimer::singleShot(0, this, [this, paths] { offerFiles(paths); });
}

void frmCrownbook::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    if (ChildWindow* child = activeChild()) child->HideCursor();
}

void frmCrownbook::watchUserResize(QMdiSubWindow& window, const QEvent& event)
{
    // A press on the frame itself (the child covers the inside), a drag with the button held
    // that resizes the window, and the release: the user has given the window a new size. A
    // double click on the caption (maximise, restore) resizes without a drag and does not count.
    switch (event.type()) {
    case QEvent::MouseButtonPress:
        if (static_cast<const QMouseEvent&>(event).button() == Qt::LeftButton) {
            m_frameDragged = &window;
            m_frameDragMoved = false;
            m_frameDragResized = false;
        }
        break;
    case QEvent::MouseMove:
        if (m_frameDragged == &window && static_cast<const QMouseEvent&>(event).buttons() & Qt::LeftButton)
            m_frameDragMoved = true;
        break;
    case QEvent::Resize:
        if (m_frameDragged == &window && m_frameDragMoved) m_frameDragResized = true;
        break;
    case QEvent::MouseButtonRelease:
        if (m_frameDragged == &window) {
            m_frameDragged = nullptr;
            if (m_frameDragResized && !window.isMaximized() && !window.isMinimized())
                if (ChildWindow* child = childIn(&window)) child->resizedByUser(child->size());
        }
        break;
    default:
        break;
    }
}

void frmCrownbook::showTooltipFor(int index)
{
    // The tooltip's placement counts 675 twips from the main window's top to below its
    // toolbar; here the caption and menu bar above the strip are as high as the platform
    // makes them, so the strip's own screen position stands in for the window's top.
    const QPoint strip = m_picToolBar->mapToGlobal(QPoint(0, 0));
    const QPoint origin(strip.x(), strip.y() - twipsToPixels(675));
    const QToolButton* button = m_imgToolbar[static_cast<std::size_t>(index)];
    m_tooltip->showForButton(index, toolbarTable()[static_cast<std::size_t>(index)].tooltip,
                             frmTooltip::placement(origin, button->x(), m_picToolBar->height()));
}

bool frmCrownbook::eventFilter(QObject* watched, QEvent* event)
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(watched)) {
        watchUserResize(*sub, *event);
        return QMainWindow::eventFilter(watched, event);
    }
    const auto button = std::find(m_imgToolbar.begin(), m_imgToolbar.end(), watched);
    if (button != m_imgToolbar.end()) {
        switch (event->type()) {
        case QEvent::ToolTip:
            return true; // the toolbar has its own tooltip window
        case QEvent::MouseMove:
            showTooltipFor(static_cast<int>(button - m_imgToolbar.begin()));
            break;
        default:
            break;
        }
    } else if (event->type() == QEvent::MouseMove) {
        // Only moves show and hide it: showing and hiding a window makes enter events of its
        // own, which would show the tooltip again as soon as its timer has hidden it.
        // A move over a button reaches the strip as well when the button passes it on.
        bool overButton = false;
        if (watched == m_picToolBar) {
            const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
            overButton = qobject_cast<QToolButton*>(m_picToolBar->childAt(at)) != nullptr;
        }
        if (!overButton && (watched == m_picToolBar || watched == m_mdiArea->viewport()))
            m_tooltip->hideTooltip();
    }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace cb
