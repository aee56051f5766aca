/*
 * Runs one game in a child window. Clicks, keys and menu codes become operations on m_doc, which
 * reports back through the listener calls that redraw the board, the move text, the caption and
 * the explorer. Values for the dialogs travel in the shared record buffer, so slots are filled
 * directly before a dialog opens and read directly after it closes. Loading, saving, exporting,
 * searching and printing go through optional hooks, each tested before its call. The child widgets
 * must exist before the window registers as listener, because the reports use them.
 */
#include "frmgame.h"

#include "appcontext.h"
#include "busycursor.h"
#include "database.h"
#include "frmannotate.h"
#include "frmeditboard.h"
#include "frmgamevariation.h"
#include "informationslots.h"
#include "mainmenus.h"
#include "movetextbox.h"
#include "openingexplorer.h"
#include "openingnames.h"
#include "playernames.h"
#include "prompter.h"
#include "recordbuffer.h"
#include "sessionflags.h"
#include "settingsfile.h"
#include "squares.h"
#include "toolbaricons.h"
#include "windowhost.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>

#include <algorithm>
#include <utility>

namespace cb {

frmGame::frmGame(AppContext& context, GameWindowHooks hooks, QWidget* parent)
    : ChildWindow(context, ChildKind::Game, parent), m_hooks(std::move(hooks)),
      m_doc(context.prompter, context.flags), m_view(context.pictures, *this)
{
    setObjectName(QStringLiteral("frmGame"));
    setWindowTitle(tr("Game"));
    setWindowIcon(programIcon());
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    // The window itself takes no keyboard focus, so a click beside the board leaves the keys with
    // the move text, which steps through the game.
    setFocusPolicy(Qt::NoFocus);

    m_txtMoves = new MoveTextBox(this);
    connect(m_txtMoves, &MoveTextBox::moveKey, this,
            [this](GameDocument::MoveKey key) { m_doc.handleMoveTextKey(key); });
    connect(m_txtMoves, &MoveTextBox::clickedAt, this,
            [this](int offset) { m_doc.positionAtOffset(offset); });
    connect(m_txtMoves, &MoveTextBox::doubleClicked, this, [this] {
        if (m_hooks.moveTextDoubleClick) m_hooks.moveTextDoubleClick(*this);
    });
    // The press already ends a running replay, so that no tick can move the game on between
    // pressing and the click that follows.
    connect(&m_view, &BoardView::squarePressed, this, [this] { m_doc.stopReplay(); });
    connect(&m_view, &BoardView::squareClicked, this, &frmGame::imgBoard_Click);
    // While a dialog or message box is open the replay waits: its ticks would move the game on
    // under an annotation of the move shown, or open the variation chooser above the dialog.
    connect(&m_timReplay, &QTimer::timeout, this, [this] {
        if (!QApplication::activeModalWidget()) m_doc.replayTick();
    });

    // queryClose asks about unsaved changes only while this flag is set, so opening a game window
    // switches that question on for the session.
    context.flags.interactive = true;
    // Room for a board of NewWindowSquare-pixel squares and, beside it, a move text wide enough
    // that its lines break between words; the main window shrinks it to fit its area.
    const int pane = std::max(NewWindowPaneCharacters * fontMetrics().averageCharWidth(), 240);
    // The width is the board of 8 * 48 = 384 pixels, a margin on both sides of it, the pane and
    // one more margin. With characters 7 pixels wide the pane would be 34 * 7 = 238, so the floor
    // of 240 applies.
    resize(8 * NewWindowSquare + 2 * BoardView::Margin + pane + BoardView::Margin,
           8 * NewWindowSquare + 2 * BoardView::Margin);

    m_explorer = new OpeningExplorer(context.database, this);
    m_explorer->hide();
    connect(m_explorer, &OpeningExplorer::movePlayed, this, &frmGame::playExplorerMove);
    connect(m_explorer, &OpeningExplorer::gamesRequested, this, &frmGame::openGamesOfMove);
    // A missing entry or any text other than "Shown" leaves the explorer hidden.
    m_explorerShown = context.settings.ReadSetting(QStringLiteral("Settings"), QString::fromLatin1(ExplorerSetting),
                                                   QString()) == QLatin1String("Shown");

    // Registered only now, when m_txtMoves and m_explorer exist and m_explorerShown is known,
    // since a report during loading reaches all three.
    m_doc.setListener(this);
    m_doc.setVariationChooser(this);
    m_doc.setUndoLevels(UndoLevels);
    loadFromBuffer();
    m_doc.ConstructGameRecord();
    UpdateCaption();
    m_explorer->setVisible(m_explorerShown);
    // Called directly so that the status note and a shown explorer start from the position just
    // loaded, whatever the load itself has reported.
    positionChanged();
}

// Members are destroyed in reverse order, so m_timReplay and m_view are gone before m_doc. Taking
// both pointers back first keeps the document from calling into them while it ends.
frmGame::~frmGame()
{
    m_doc.setListener(nullptr);
    m_doc.setVariationChooser(nullptr);
}

std::function<ChildWindow*(AppContext&)> frmGame::factory(GameWindowHooks hooks)
{
    // The lambda keeps its own hooks and copies them into each window, so one factory can be
    // called repeatedly. The window is created without a parent, and the caller takes over the
    // returned pointer.
    return [hooks = std::move(hooks)](AppContext& context) -> ChildWindow* {
        return new frmGame(context, hooks);
    };
}

// Called once, from the constructor. Any error is shown in a message box and the window opens all
// the same.
void frmGame::loadFromBuffer()
{
    AppContext& c = context();
    // Both slots are taken as copies, so a later write to the shared buffer cannot change which
    // game is loaded.
    const QVariant slot0 = c.buffer[0];
    bool isNumber = false;
    const int number = slot0.toInt(&isNumber);
    const QVariant entryMark = c.buffer[1];

    // Done ahead of the return below, because a new game needs the id of the unspecified player as
    // much as a stored one.
    if (c.database.isOpen()) {
        if (const std::optional<int> notSpecified = notSpecifiedPlayerId(c.database))
            m_doc.setNotSpecifiedPlayer(*notSpecified);
    }
    // An empty slot does not convert to a number and so counts as a new game, just like -1. The
    // number 0 passes on to the hook.
    if (!isNumber || number == -1 || !m_hooks.load) return;
    if (const auto error = m_hooks.load(*this, number, entryMark)) c.prompter.error(error->toStdString());
}

// --- Layout and drawing ---------------------------------------------------------------------

QWidget* frmGame::outerWindow()
{
    // Inside the MDI area the visible frame belongs to the subwindow, so that is what must be
    // measured and resized; elsewhere it is the top-level window.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) return sub;
    return window();
}

// Runs on resize, on show and when the explorer is switched. It either corrects the outer size and
// returns, leaving the layout to the resize event this causes, or places the board, the text and
// the explorer.
void frmGame::Form_Resize()
{
    QWidget* outer = outerWindow();
    // Snapping a minimized window would force a size on it, and there is nothing visible to lay
    // out.
    if (outer->isMinimized()) return;

    // A window narrower or lower than the minimum snaps back; that resize lays it out.
    const QSize frame = outer->frameGeometry().size();
    // For a top-level window frameGeometry() includes the frame while resize() takes the size
    // without it, so the difference is subtracted again below. For an MDI subwindow, which is a
    // child widget, the difference is zero.
    const QSize decoration = frame - outer->size();
    const int snap = twipsToPixels(SnapTwips);
    QSize wanted = frame;
    // Width and height snap separately. At 15 twips a pixel, a width of 130 pixels is 1950 twips
    // and snaps to about 146 pixels, or 2190 twips. That lies above the minimum, so the resulting
    // resize does not snap again.
    if (frame.width() * TwipsPerPixel < MinimumTwips) wanted.setWidth(snap);
    if (frame.height() * TwipsPerPixel < MinimumTwips) wanted.setHeight(snap);
    if (wanted != frame) {
        outer->resize(wanted - decoration);
        return;
    }

    const BoardView::Layout layout = BoardView::layoutFor(size());
    m_view.place(layout.squareSize);
    if (m_explorerShown) {
        // The explorer beside the move text: below it where the text stands right of the board,
        // right of it where the text stands below.
        QRect text = layout.beside;
        QRect explorer = layout.beside;
        if (layout.landscape) {
            // The text takes two fifths of the height: 200 of 500 pixels. QRect::bottom() is the
            // last row inside the rectangle, so the explorer starts at bottom + 1 plus a margin,
            // and the space left is its height.
            text.setHeight(layout.beside.height() * 2 / 5);
            explorer.setTop(text.bottom() + 1 + BoardView::Margin);
        } else {
            text.setWidth(layout.beside.width() / 2);
            explorer.setLeft(text.right() + 1 + BoardView::Margin);
        }
        m_txtMoves->setGeometry(text);
        m_explorer->setGeometry(explorer);
    } else {
        m_txtMoves->setGeometry(layout.beside);
    }
    HideCursor();
}

void frmGame::resizeEvent(QResizeEvent* event)
{
    ChildWindow::resizeEvent(event);
    Form_Resize();
}

// A layout made while the window is hidden cannot set the focus, since HideCursor returns early
// then; this run does.
void frmGame::showEvent(QShowEvent* event)
{
    ChildWindow::showEvent(event);
    Form_Resize();
}

QSize frmGame::openingSize(QSize room) const
{
    const QString section = QStringLiteral("Settings");
    bool wide = false;
    bool high = false;
    const int width =
        context().settings.ReadSetting(section, QLatin1String(WidthSetting), QString()).toInt(&wide);
    const int height =
        context().settings.ReadSetting(section, QLatin1String(HeightSetting), QString()).toInt(&high);
    // The stored size counts only if both values are positive numbers. Each side is cut to the
    // room separately: 900 by 700 in a room of 800 by 800 gives 800 by 700.
    if (wide && high && width > 0 && height > 0)
        return QSize(twipsToPixels(width), twipsToPixels(height)).boundedTo(room);

    const int character = fontMetrics().averageCharWidth();
    const int least = std::max(NewWindowPaneCharacters * character, 240);
    // Held at or above least, because std::clamp below requires its lower bound not to exceed its
    // upper one.
    const int pane = std::max(OpeningPaneCharacters * character, least);
    // The board takes the room's height, with the move text beside it; where the room is too
    // narrow for both, the move text gives way down to its least width, and then the board.
    const int margin = BoardView::Margin;
    // Example with a margin of 10, least 240 and pane 308, in a room of 1000 by 700: fromHeight is
    // 680 / 8 = 85 and fromWidth 730 / 8 = 91, so the square is 85 and the board side 700. The
    // text gets 1000 - 700 - 10 = 290, and the window fills the room exactly.
    const int fromHeight = (room.height() - 2 * margin) / 8;
    const int fromWidth = (room.width() - 3 * margin - least) / 8;
    // MinSquare wins over the room, so in a very small room the returned size can be larger than
    // the room.
    const int square = std::max(std::min(fromHeight, fromWidth), BoardView::MinSquare);
    const int boardSide = 8 * square + 2 * margin;
    const int paneWidth = std::clamp(room.width() - boardSide - margin, least, pane);
    return {boardSide + paneWidth + margin, boardSide};
}

// Stores twips, which openingSize turns back into pixels. The height is written only after the
// width was written successfully.
void frmGame::resizedByUser(QSize inside)
{
    SettingsFile& settings = context().settings;
    const QString section = QStringLiteral("Settings");
    if (settings.WriteSetting(section, QLatin1String(WidthSetting),
                              QString::number(inside.width() * TwipsPerPixel)))
        settings.WriteSetting(section, QLatin1String(HeightSetting),
                              QString::number(inside.height() * TwipsPerPixel));
}

// The monochrome choice is not passed here: m_view holds it, so the menu command changes it there
// and then redraws everything.
BoardLook frmGame::look() const
{
    return {m_doc.rotated(), m_doc.notationMode(), m_doc.showNotation()};
}

void frmGame::DrawSquare(int viewIndex, PieceCode code)
{
    m_view.DrawSquare(viewIndex, code, QString::fromStdString(m_doc.squareLabel(viewIndex)));
}

void frmGame::RedrawAll()
{
    m_view.RedrawAll(m_doc.board(), look());
    showSelection();
}

void frmGame::RedrawChanged()
{
    m_view.RedrawChanged(m_doc.board(), look());
    showSelection();
}

// Brings the marks for the last move and the selected piece in line with the document. Both
// redraws end with it, and it is also called alone where only the selection may have changed.
void frmGame::showSelection()
{
    const bool rotated = m_doc.rotated();
    // viewToBoard is used here from board square to view index, which relies on the mapping being
    // its own inverse. An index of -1 means no mark.
    if (const auto last = m_doc.lastMoveSquares())
        m_view.setLastMoveViews(viewToBoard(last->first, rotated), viewToBoard(last->second, rotated));
    else
        m_view.setLastMoveViews(-1, -1);
    const int selected = m_doc.selectedSquare();
    m_view.setSelectedView(selected == GameDocument::NoSquare ? -1 : viewToBoard(selected, rotated));
}

void frmGame::UpdateCaption()
{
    setWindowTitle(QString::fromStdString(m_doc.captionText()));
}

void frmGame::HideCursor()
{
    if (!isVisible()) return;
    // Inside the main window only the active child takes the focus: laying out the others
    // (tiling, cascading) must not activate them one after another.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        // With no active subwindow the comparison also fails, so the focus stays where it is.
        if (sub->mdiArea() && sub->mdiArea()->activeSubWindow() != sub) return;
    }
    m_txtMoves->setFocus(Qt::OtherFocusReason);
}

// --- Input ----------------------------------------------------------------------------------

void frmGame::imgBoard_Click(int viewIndex)
{
    // The marks are refreshed after each click, because a click that merely selects a piece moves
    // none and need not cause a redraw.
    m_doc.imgBoard_Click(viewIndex);
    showSelection();
}

void frmGame::mousePressEvent(QMouseEvent* event)
{
    m_doc.stopReplay();
    ChildWindow::mousePressEvent(event);
}

void frmGame::setStatus(const QString& status)
{
    // Without a host the text is simply dropped.
    if (WindowHost* host = context().host) host->SetStatus(status);
}

void frmGame::ProcessMenuSelection()
{
    const int selection = context().buffer.menuSelection();
    // Cleared before the command runs, so that a keepStatus() call made earlier cannot suppress
    // the "Ready" of this one.
    m_keepStatus = false;
    switch (selection) {
    case Information:
        showInformation();
        break;
    case Save:
        // The conditions are tested from left to right: an unmodified game never reaches the save
        // hook, and the explorer is told to reread the library only after a save that succeeded.
        if (m_doc.isModified() && m_hooks.save && m_hooks.save(*this) && m_explorerShown)
            m_explorer->libraryChanged();
        break;
    case Export:
        if (m_hooks.exportGame) m_hooks.exportGame(*this);
        break;
    case ExportWebPage:
        if (m_hooks.exportWebPage) m_hooks.exportWebPage(*this);
        break;
    case ExportGameFile:
        if (m_hooks.exportGameFile) m_hooks.exportGameFile(*this);
        break;
    case ColourMonochrome:
        m_view.setMonochrome(!m_view.monochrome());
        RedrawAll();
        break;
    case EditBoard:
        editBoard();
        break;
    case Annotate:
        annotate();
        break;
    case Undo:
        m_doc.undo();
        break;
    case Redo:
        m_doc.redo();
        break;
    case ToggleOpeningExplorer:
        setExplorerShown(!m_explorerShown);
        break;
    case FindPosition:
    case FindRunUp:
    case FindMask:
    case FindSimilar:
    case FromThisPosition:
    case ToThisPosition:
        // Stands while the hook searches; "Ready" replaces it afterwards unless the hook called
        // keepStatus().
        setStatus(tr("Searching..."));
        if (m_hooks.find) m_hooks.find(*this, selection);
        break;
    default:
        // Rotate, the move commands, Promote and the notations; any other code does nothing.
        m_doc.runMenuCommand(selection);
        break;
    }
    if (!std::exchange(m_keepStatus, false)) setStatus(tr("Ready"));
}

void frmGame::print(bool preview)
{
    if (m_hooks.print) m_hooks.print(*this, preview);
}

// --- Dialogs ----------------------------------------------------------------------------------

void frmGame::showInformation()
{
    if (!m_hooks.informationDialog) return;
    fillInformationSlots(context().buffer, m_doc);
    m_hooks.informationDialog(*this);
    if (!context().buffer.cancelled) applyInformationSlots(context(), m_doc);
}

void frmGame::editBoard()
{
    RecordBuffer& buffer = context().buffer;
    buffer[0] = QString::fromStdString(boardDigitString(m_doc.board()));
    buffer[1] = m_doc.sideToMove();
    buffer[2] = m_doc.rotated();
    buffer[3] = static_cast<int>(m_doc.notationMode());
    buffer[4] = m_doc.showNotation();
    buffer[5] = m_view.monochrome();
    {
        // The block destroys the editor before the question or error message below can open.
        frmEditBoard editor(context(), this);
        editor.exec();
    }
    const QString digits = buffer[0].toString();
    // The cancelled flag need not be tested: slot 0 comes back empty after Cancel and also after
    // OK without a change.
    if (digits.isEmpty()) return;
    // The new start replaces the moves; they are not thrown away without the user's word.
    if (const int moves = m_doc.moveCount(); moves > 0) {
        const std::string what = moves == 1 ? "the move" : "the " + std::to_string(moves) + " moves";
        if (!context().prompter.confirm("This clears " + what +
                                        " of this game. Use the edited board as its new start?"))
            return;
    }
    const std::optional<Board> board = boardFromDigitString(digits.toStdString());
    std::optional<std::string> error;
    if (!board)
        error = "The edited board could not be read.";
    else
        error = m_doc.setStartPosition(*board, buffer[1].toInt());
    if (error) context().prompter.error(*error);
}

void frmGame::annotate()
{
    const int current = m_doc.currentEntry();
    // Entry 0 takes no annotation, so the dialog does not open there.
    if (current == 0) return;
    RecordBuffer& buffer = context().buffer;
    // The texts are copied into the slots before the dialog opens and the reference is not used
    // afterwards, so it need not stay valid while the dialog runs.
    const MoveEntry& entry = m_doc.moves().entry(current);
    buffer[1] = QString::fromStdString(entry.marker);
    buffer[2] = QString::fromStdString(entry.comment);
    {
        frmAnnotate dialog(context(), this);
        dialog.exec();
    }
    if (buffer.cancelled) return;
    m_doc.applyAnnotation(buffer[1].toString().toStdString(), buffer[2].toString().toStdString());
}

int frmGame::chooseVariation(const std::vector<std::string>& choices)
{
    RecordBuffer& buffer = context().buffer;
    QString lines;
    // Each choice is ended, not separated, by a carriage return: "a" and "b" become "a\rb\r".
    for (const std::string& choice : choices) lines += QString::fromStdString(choice) + QLatin1Char('\r');
    buffer[1] = lines;
    {
        frmGameVariation chooser(context(), this);
        chooser.exec();
    }
    // The answer is whatever number the chooser left in slot 2; a slot that holds no number gives
    // 0.
    return buffer[2].toInt();
}

// --- Closing ----------------------------------------------------------------------------------

bool frmGame::queryClose()
{
    AppContext& c = context();
    if (m_doc.isModified() && c.flags.interactive) {
        // In front of the other child windows, so the user sees which game is meant.
        if (c.host) c.host->activateChild(*this);
        const Answer answer =
            c.prompter.show({"Confirm...", MessageIcon::Question, "Save game changes?", MessageButtons::YesNoCancel});
        if (answer == Answer::Cancel) {
            cancelClose();
            return false;
        }
        if (answer == Answer::Yes && m_hooks.save && !m_hooks.save(*this)) return false;
    }
    // Reached only when closing goes ahead; after Cancel or a failed save the replay is not
    // stopped here.
    m_doc.stopReplay();
    return true;
}

// --- What the document reports --------------------------------------------------------------

void frmGame::squaresChanged()
{
    RedrawChanged();
    positionChanged();
}

void frmGame::allSquaresChanged()
{
    RedrawAll();
    positionChanged();
}

// --- The opening explorer and the status note -------------------------------------------------

void frmGame::positionChanged()
{
    const NamedOpening* opening = openingOfPath(m_doc);
    const QString name = opening ? opening->name : QString();
    const QString note = name.isEmpty() ? QString() : QStringLiteral("Opening: ") + name;
    // The signal is sent only when the text differs, so stepping through moves of one opening does
    // not update the main window each time.
    if (note != m_statusNote) {
        m_statusNote = note;
        emit statusNoteChanged();
    }
    // A hidden explorer is not kept up to date, which is why setExplorerShown calls this method
    // after showing it.
    if (m_explorerShown) m_explorer->setPosition(m_doc.position(), name);
}

QString frmGame::statusNote() const
{
    return m_statusNote;
}

void frmGame::setExplorerShown(bool shown)
{
    // The flag is set first because Form_Resize and positionChanged both read it: the one to
    // divide the space, the other to hand over the current position.
    m_explorerShown = shown;
    context().settings.WriteSetting(QStringLiteral("Settings"), QString::fromLatin1(ExplorerSetting),
                                    shown ? QStringLiteral("Shown") : QStringLiteral("Hidden"));
    m_explorer->setVisible(shown);
    Form_Resize();
    positionChanged();
    emit commandsChanged();
}

void frmGame::playExplorerMove(int from, int to)
{
    m_doc.stopReplay();
    // An earlier selection would make the first click count as its destination. The second click
    // follows only if the first really selected a piece.
    m_doc.clearSelection();
    if (m_doc.clickBoardSquare(indexFromStandard(from)) == GameDocument::ClickResult::Selected)
        m_doc.clickBoardSquare(indexFromStandard(to));
    showSelection();
}

void frmGame::openGamesOfMove(int from, int to)
{
    AppContext& c = context();
    SearchOutcome games;
    {
        // The block restores the normal pointer before an error message or the games list appears.
        BusyCursor busy;
        OpeningTree tree(c.database);
        games.hits = tree.gamesOf(m_doc.position(), from, to);
        games.error = tree.error();
    }
    if (games.error) {
        c.prompter.error(games.error->toStdString());
        return;
    }
    if (games.hits.empty()) return;
    // openChild passes only the kind of window, so the hits and their plies must be in the buffer
    // before the call.
    c.buffer[0] = games.hitList();
    c.buffer[1] = games.plyList();
    if (c.host) c.host->openChild(ChildKind::GamesList);
}

void frmGame::moveTextChanged()
{
    m_txtMoves->setMoveText(m_doc.moveText());
}

void frmGame::highlightChanged()
{
    m_txtMoves->highlightBytes(m_doc.highlight());
}

void frmGame::captionChanged()
{
    UpdateCaption();
}

void frmGame::hideCaret()
{
    HideCursor();
}

void frmGame::undoStateChanged()
{
    emit commandsChanged();
}

// An empty optional means that the command has no tick state here, as distinct from an unticked
// one.
std::optional<bool> frmGame::isCommandChecked(int code) const
{
    if (code == ToggleOpeningExplorer) return m_explorerShown;
    return std::nullopt;
}

// Codes other than Undo and Redo count as enabled, even where the command may then do nothing,
// such as Save on an unmodified game.
bool frmGame::isCommandEnabled(int code) const
{
    if (code == Undo) return m_doc.canUndo();
    if (code == Redo) return m_doc.canRedo();
    return true;
}

void frmGame::replayStateChanged(bool running)
{
    // Starting a timer that already runs restarts its interval, so the next move comes a full
    // ReplayInterval later.
    if (running)
        m_timReplay.start(ReplayInterval);
    else
        m_timReplay.stop();
}

} // namespace cb
