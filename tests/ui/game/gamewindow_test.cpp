/*
 * Drives the game window and its annotation, variation and board dialogs with simulated clicks and
 * keys, then checks the document, the widgets and the slots of the shared buffer. init() gives
 * each test a new GameWindowSession with the buffer, prompter, host, flags and database that the
 * window works with. Menu commands go through runSelection() and moves through clicks on the board
 * pictures. Message boxes are answered by a scripted prompter. A real modal dialog is handled by a
 * callback registered with whenModal() before the command, because the command returns only after
 * the dialog has closed.
 */
#include "frmannotate.h"
#include "frmeditboard.h"
#include "frmgame.h"
#include "frmgamevariation.h"
#include "gamewindowsession.h"

#include "gametestsupport.h"
#include "movetextbox.h"
#include "referencedata.h"
#include "squares.h"
#include "templibrary.h"
#include "whenmodal.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include <functional>
#include <memory>

using namespace cb;
using test::GameWindowSession;

namespace {

// A short game with one variation:
//   1 11-15, 2 23-19, 3 8-11 (4 9-14, 5 22-17) 6 22-17
const char* const GameWithVariation = "11-15 23-19 8-11 ( 9-14 22-17 ) 22-17";
// The continuation 23-19 of 11-15 has two alternatives:
//   1 11-15, 2 23-19 (3 22-18) [4 24-20]
const char* const GameWithTwoAlternatives = "11-15 23-19 ( 22-18 ) ( 24-20 )";

// A game window of its own for one test; deleted at the end unless the test closed it.
struct OpenWindow {
    // The hooks take the place of outside work such as loading, saving and searching. Slot 0 of
    // the session's buffer decides which game is opened, so a test that cares sets it before
    // building this object.
    explicit OpenWindow(GameWindowSession& session, QSize size = {600, 400}, GameWindowHooks hooks = {})
        : window(new frmGame(session.context, std::move(hooks)))
    {
        // The size is set before the window is shown, and the pending events are then processed,
        // so the layout for this size is finished when the constructor returns.
        window->resize(size);
        window->show();
        QCoreApplication::processEvents();
    }
    // A window that closed itself has been deleted already. The QPointer is null then, and
    // deleting null does nothing.
    ~OpenWindow() { delete window.data(); }
    // Both operators need a living window. A test that closes it has to look at the pointer itself
    // before using them again.
    frmGame& operator*() const { return *window; }
    frmGame* operator->() const { return window.data(); }

    QPointer<frmGame> window;
};

int viewOfStandard(int standard, bool rotated)
{
    // Three numberings meet here: standard squares 1 to 32, board indexes 0 to 63 and view indexes
    // 0 to 63, which are places on the screen. Turning the board maps i to 63 - i, which is its
    // own inverse, so viewToBoard() also serves for the way back. Square 4 has board index 0 and
    // is seen at view 0, or at view 63 when rotated.
    return viewToBoard(indexFromStandard(standard), rotated);
}

void clickView(frmGame& window, int view)
{
    QTest::mouseClick(window.boardView().picture(view), Qt::LeftButton);
}

// Enters "11-15" or "15x22" by clicking the two pictures that show those squares.
void clickMove(frmGame& window, const QString& move)
{
    const QStringList squares = move.split(QRegularExpression(QStringLiteral("[-x]")));
    // Exactly one start and one target are expected, so a jump over several squares cannot be
    // entered this way. A failing check leaves this helper and not the calling test, although the
    // test is still counted as failed.
    QCOMPARE(squares.size(), 2);
    // The orientation is read from the document at each call, so the same move text works before
    // and after the board is turned.
    const bool rotated = window.document().rotated();
    clickView(window, viewOfStandard(squares[0].toInt(), rotated));
    clickView(window, viewOfStandard(squares[1].toInt(), rotated));
}

void runSelection(frmGame& window, GameWindowSession& session, int selection)
{
    // The command code travels through the buffer: it is stored there first, and the window then
    // picks it up. This runs the same path as a choice from the menu, including the status line.
    session.buffer.setMenuSelection(selection);
    window.ProcessMenuSelection();
}

QString highlighted(frmGame& window)
{
    // The move text marks the current entry by selecting it, so the selected text of the cursor is
    // the highlight the user sees.
    return window.moveTextBox().textCursor().selectedText();
}

QColor centreColour(const QLabel* picture)
{
    // One pixel is enough to tell squares apart: at the centre of the picture a man covers the
    // ground, while an empty square shows its green.
    const QImage image = picture->pixmap().toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

// Every playable square shows the document's board: the drawn codes agree, and the picture
// shown is the one for that code.
void checkBoardDrawn(frmGame& window, GameWindowSession& session)
{
    const Board& board = window.document().board();
    const bool rotated = window.document().rotated();
    for (int v = 0; v < 64; ++v) {
        const int b = viewToBoard(v, rotated);
        // Light squares hold no piece and have no expected picture, so they are passed over.
        if (!isPlayable(b)) continue;
        const PieceCode code = board[static_cast<std::size_t>(b)];
        QCOMPARE(window.boardView().drawnCode(b), code);
        // The pictures expected for Black are the coloured ones, so this check fits a window in
        // colour mode and not one that has been switched to monochrome.
        const BoardPicture expected = code == piece::Empty       ? BoardPicture::EmptyGreen
                                      : code == piece::BlackMan  ? BoardPicture::BlackManColour
                                      : code == piece::BlackKing ? BoardPicture::BlackKingColour
                                      : code == piece::WhiteMan  ? BoardPicture::WhiteMan
                                                                 : BoardPicture::WhiteKing;
        const QImage shown = window.boardView().picture(v)->pixmap().toImage();
        // The images are compared pixel by pixel. The expected one must be scaled to the same size
        // and with the same smoothing as on the board, or equal pictures would differ.
        const QImage wanted = session.pictures[expected]
                                  .scaled(window.squareSize(), window.squareSize(), Qt::IgnoreAspectRatio,
                                          Qt::SmoothTransformation)
                                  .toImage();
        QVERIFY2(shown == wanted, qPrintable(QStringLiteral("view %1").arg(v)));
    }
}

using test::whenModal;

// Finds a widget of a dialog by its object name. A wrong name or type gives null, and the warning
// tells which one it was, which helps when the caller goes on to use the pointer.
template <class T> T* child(QWidget* parent, const char* name)
{
    T* found = parent->findChild<T*>(QString::fromLatin1(name));
    if (!found) qWarning("no child %s", name);
    return found;
}

// What the board shows at one moment, listed by view index. Two snapshots are equal when the
// pictures, the label texts and the label positions all agree.
struct Snapshot {
    QList<qint64> pictures;
    QStringList labels;
    QList<QPoint> labelPositions;
    bool operator==(const Snapshot&) const = default;
};

Snapshot snapshot(frmGame& window)
{
    Snapshot s;
    for (int v = 0; v < 64; ++v) {
        // Pixmaps have the same cache key when they share the same contents, and one scaled anew
        // gets another key. Equality here therefore means that the window shows the very same
        // pixmap again, not merely one that looks alike.
        s.pictures << window.boardView().picture(v)->pixmap().cacheKey();
        s.labels << window.boardView().label(v)->text();
        s.labelPositions << window.boardView().label(v)->pos();
    }
    return s;
}

QString digits(const Board& board)
{
    // This is the text form of a board that slot 0 carries to and from the board editor.
    return QString::fromStdString(boardDigitString(board));
}

// A board of the given pieces (board index -> code), every other playable square empty.
Board boardWith(std::initializer_list<std::pair<int, PieceCode>> pieces)
{
    Board board{};
    // Light squares get their own code instead of Empty. Boards are compared over all 64 squares,
    // so a light square with the wrong code would make two equal positions differ.
    for (int i = 0; i < 64; ++i)
        board[static_cast<std::size_t>(i)] = isPlayable(i) ? piece::Empty : piece::Unused;
    // If a square is named twice, the later code wins. Squares are board indexes here, not
    // standard numbers, so callers convert with indexFromStandard() where needed.
    for (const auto& [square, code] : pieces) board[static_cast<std::size_t>(square)] = code;
    return board;
}

// The slots the game window hands to the board editor.
void fillEditorSlots(GameWindowSession& session, const Board& board, int side, bool rotated = false)
{
    // The first three slots are the board as text, the side to move and whether the board is shown
    // rotated. The editor reads them while it is constructed, so this has to come first.
    session.buffer[0] = digits(board);
    session.buffer[1] = side;
    session.buffer[2] = rotated;
    session.buffer[3] = 0;
    session.buffer[4] = true;
    session.buffer[5] = false;
}

} // namespace

// The tests run in the order of their declaration, and each table row counts as a run of its own
// with a fresh session. The first two groups and the commands work on a complete game window,
// while the last group builds the dialogs directly and plays the part of the window by filling and
// reading the slots.
class GameWindowTest : public QObject {
    Q_OBJECT

private slots:
    void init();

    // Opening, layout and drawing
    void opensTheGameInSlotZero_data();
    void opensTheGameInSlotZero();
    void layoutFollowsTheWindowShape_data();
    void layoutFollowsTheWindowShape();
    void smallWindowsSnapBack_data();
    void smallWindowsSnapBack();
    void rotatingTwiceRestoresTheBoard();
    void lastMoveIsMarkedOnTheBoard();
    void squareLabelsReadOnEverySquare_data();
    void squareLabelsReadOnEverySquare();
    void notationNoneThenStandardRebuildsLabelsAndText();
    void colourMonochromeSwitchesBlacksPicturesAndTheLabels_data();
    void colourMonochromeSwitchesBlacksPicturesAndTheLabels();

    // Move entry and the move text
    void clicksOnViewIndexesPlayMoves_data();
    void clicksOnViewIndexesPlayMoves();
    void wrongSideClicksAreReported_data();
    void wrongSideClicksAreReported();
    void moveTextKeysWalkTheGame_data();
    void moveTextKeysWalkTheGame();
    void copyTakesTheHighlightedMove();
    void deleteKeyAsksFirst_data();
    void deleteKeyAsksFirst();
    void clickInTheMoveTextPositionsTheBoard();
    void commentsInAnyLanguageKeepTheHighlight_data();
    void commentsInAnyLanguageKeepTheHighlight();
    void nextOffersTheChooserAtAlternatives_data();
    void nextOffersTheChooserAtAlternatives();
    void noSecondChooserWhileOneIsOpen();
    void replayStopsOnAMousePress_data();
    void replayStopsOnAMousePress();
    void replayAdvancesOneMoveATick();

    // Commands and hand-overs
    void commandsSetTheStatusLine_data();
    void commandsSetTheStatusLine();
    void saveOnlyWhenModified_data();
    void saveOnlyWhenModified();
    void informationHandOver_data();
    void informationHandOver();
    void informationNamesThePlayers();
    void gameWindowTakesTheEditedBoard_data();
    void gameWindowTakesTheEditedBoard();
    void gameWindowStoresTheAnnotation_data();
    void gameWindowStoresTheAnnotation();
    void annotationDuringAReplayStaysOnItsMove();
    void closingAsksOnlyWhileInteractive_data();
    void closingAsksOnlyWhileInteractive();

    // The dialogs on their own
    void annotationMarkerLines_data();
    void annotationMarkerLines();
    void annotationWithoutLibraryOffersNoMarkerOnly();
    void annotationCommentDiscardsEnter();
    void annotationWaysToClose_data();
    void annotationWaysToClose();
    void chooserReturnsTheSelectedLine_data();
    void chooserReturnsTheSelectedLine();
    void editorPlacesPiecesWithinTheRules_data();
    void editorPlacesPiecesWithinTheRules();
    void editorOkChecksTheLimits_data();
    void editorOkChecksTheLimits();
    void editorHandsBackOnlyWhatWasChanged_data();
    void editorHandsBackOnlyWhatWasChanged();

private:
    // Windows and dialogs keep using this session through its context, so they must be gone before
    // it is replaced. The tests ensure that by holding them as locals.
    std::unique_ptr<GameWindowSession> m_session;
};

void GameWindowTest::init()
{
    // The new session is built before the assignment deletes the previous one, so two of them
    // exist for a moment. The last one lives until the test object itself is destroyed.
    m_session = std::make_unique<GameWindowSession>();
}

// --- Opening, layout and drawing --------------------------------------------------------------

void GameWindowTest::opensTheGameInSlotZero_data()
{
    QTest::addColumn<QVariant>("slot0");
    QTest::addColumn<bool>("loadFails");
    QTest::addColumn<int>("loadedNumber"); // -1: the load hook is not called
    QTest::addColumn<QString>("caption");

    QTest::newRow("new game") << QVariant(-1) << false << -1 << "New Game ";
    // An empty slot and -1 both ask for a new game, and the load hook must stay unused in either
    // case.
    QTest::newRow("nothing in slot 0") << QVariant() << false << -1 << "New Game ";
    QTest::newRow("stored game") << QVariant(12) << false << 12 << "Game #12 ";
    // When loading fails, the window still opens, shows the reason once and falls back to a new
    // game, as the caption tells.
    QTest::newRow("stored game that cannot be read") << QVariant(12) << true << 12 << "New Game ";
}

void GameWindowTest::opensTheGameInSlotZero()
{
    QFETCH(QVariant, slot0);
    QFETCH(bool, loadFails);
    QFETCH(int, loadedNumber);
    QFETCH(QString, caption);

    // -1 doubles as "the hook was not called", which is how the loadedNumber column of the table
    // expresses it.
    int calledWith = -1;
    QVariant mark;
    GameWindowHooks hooks;
    // A hook that returns a text reports a failure with that text, and an empty optional means
    // success. On success it is the hook that sets the game number, from which the caption "Game
    // #12 " follows.
    hooks.load = [&](frmGame& window, int number, const QVariant& entryMark) -> std::optional<QString> {
        calledWith = number;
        mark = entryMark;
        if (loadFails) return QStringLiteral("The game could not be read.");
        window.document().setGameNumber(number);
        return std::nullopt;
    };
    m_session->buffer[0] = slot0;
    // The 7 is a recognisable value: it must arrive as the hook's third argument, which shows that
    // slot 1 is passed through.
    m_session->buffer[1] = 7;
    OpenWindow window(*m_session, {600, 400}, hooks);

    QCOMPARE(calledWith, loadedNumber);
    if (loadedNumber != -1) QCOMPARE(mark, QVariant(7));
    QCOMPARE(window->windowTitle(), caption);
    QCOMPARE(m_session->prompter.shown.size(), loadFails ? std::size_t{1} : std::size_t{0});
    if (loadFails) QCOMPARE(m_session->prompter.last().text, std::string("The game could not be read."));
    // The flag has to be on after opening, also when the load failed, because
    // closingAsksOnlyWhileInteractive() shows that a window with the flag off closes without
    // asking.
    QVERIFY(m_session->flags.interactive);
    // A new game's move text is the single blank of an empty information text.
    if (loadedNumber == -1) QCOMPARE(window->moveTextBox().toPlainText(), QStringLiteral(" "));
    checkBoardDrawn(*window, *m_session);
}

void GameWindowTest::layoutFollowsTheWindowShape_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("square");
    QTest::addColumn<QRect>("moveText");
    QTest::addColumn<int>("fontPoints"); // 0: no labels

    // Landscape: square = (min(W - 105, H) - 16) \ 8, the text right of the board.
    QTest::newRow("landscape 600 x 400") << QSize(600, 400) << 48 << QRect(400, 8, 192, 384) << 8;
    QTest::newRow("large 1100 x 820") << QSize(1100, 820) << 100 << QRect(816, 8, 276, 804) << 16;
    QTest::newRow("wide and low 900 x 300") << QSize(900, 300) << 35 << QRect(296, 8, 596, 284) << 7;
    // W = H is portrait: square = (min(H - 105, W) - 16) \ 8, the text below the board.
    QTest::newRow("square 400 x 400 is portrait") << QSize(400, 400) << 34 << QRect(8, 288, 384, 104) << 7;
    // In portrait the sides change roles: min(395, 300) - 16 = 284 gives 35. The text then lies at
    // y = 8 + 280 + 8 = 296 and is 500 - 296 - 8 = 196 high.
    QTest::newRow("portrait 300 x 500") << QSize(300, 500) << 35 << QRect(8, 296, 284, 196) << 7;
    // Labels of at least 7 points; squares below 28 pixels carry none.
    QTest::newRow("small 300 x 250") << QSize(300, 250) << 22 << QRect(192, 8, 100, 234) << 0;
    // The square never gets below 5 pixels.
    QTest::newRow("very small 150 x 150") << QSize(150, 150) << 5 << QRect(8, 56, 134, 86) << 0;
}

void GameWindowTest::layoutFollowsTheWindowShape()
{
    QFETCH(QSize, size);
    QFETCH(int, square);
    QFETCH(QRect, moveText);
    QFETCH(int, fontPoints);

    OpenWindow window(*m_session, size);
    // If the platform had not granted the requested size, the numbers in the table would belong to
    // another window, so this is checked first.
    QCOMPARE(window->size(), size);
    QCOMPARE(window->squareSize(), square);
    QCOMPARE(window->moveTextBox().geometry(), moveText);
    BoardView& view = window->boardView();
    // View index 0 is the bottom-left square, 63 the top-right one, with an 8-pixel margin.
    QCOMPARE(view.picture(0)->geometry(), QRect(8, 8 + 7 * square, square, square));
    QCOMPARE(view.picture(63)->geometry(), QRect(8 + 7 * square, 8, square, square));
    // View indexes run from left to right and from bottom to top, eight to a row. View 9 is
    // therefore the second square of the second row, one square in from the left and six squares
    // down from the top margin.
    QCOMPARE(view.picture(9)->geometry(), QRect(8 + square, 8 + 6 * square, square, square));
    for (int v : {0, 9, 63}) {
        // A label starts at the top left corner of its picture, moved up by one pixel.
        QCOMPARE(view.label(v)->pos(), view.picture(v)->pos() - QPoint(0, 1));
        // A label needs both a square that is large enough and a text of its own. In the small
        // windows the labels keep their texts and are merely hidden, which is why the text check
        // for view 0 further down holds for each row.
        QCOMPARE(view.label(v)->isVisible(), fontPoints > 0 && !view.label(v)->text().isEmpty());
        if (fontPoints > 0) QCOMPARE(view.label(v)->font().pointSize(), fontPoints);
    }
    QCOMPARE(view.label(0)->text(), QStringLiteral("4"));
    checkBoardDrawn(*window, *m_session);
}

void GameWindowTest::smallWindowsSnapBack_data()
{
    QTest::addColumn<bool>("inMainWindow");
    QTest::addColumn<QSize>("outer");
    QTest::addColumn<QSize>("expected");

    // 2000 twips are 133.3 pixels; the snap goes to 2200 twips, 147 pixels.
    for (bool mdi : {false, true}) {
        const char* where = mdi ? "sub-window" : "top-level";
        // Width and height are checked separately: only the side that is too short is pulled back,
        // and the other one keeps its 300 pixels.
        QTest::addRow("%s narrow", where) << mdi << QSize(120, 300) << QSize(147, 300);
        QTest::addRow("%s low", where) << mdi << QSize(300, 120) << QSize(300, 147);
        QTest::addRow("%s both", where) << mdi << QSize(60, 90) << QSize(147, 147);
        // At 15 twips to the pixel, 133 pixels are 1995 twips and snap back, while 134 pixels are
        // 2010 twips and stay. The size snapped to is 2200 / 15 = 146.7, rounded to 147.
        QTest::addRow("%s just below 2000 twips", where) << mdi << QSize(133, 300) << QSize(147, 300);
        QTest::addRow("%s just above 2000 twips", where) << mdi << QSize(134, 300) << QSize(134, 300);
    }
}

void GameWindowTest::smallWindowsSnapBack()
{
    QFETCH(bool, inMainWindow);
    QFETCH(QSize, outer);
    QFETCH(QSize, expected);

    if (!inMainWindow) {
        OpenWindow window(*m_session, {400, 300});
        // The limit applies to the outer size with the frame, but resize() sets the inner one. The
        // difference is taken off first so that the outer size comes out as the table says.
        const QSize decoration = window->frameGeometry().size() - window->size();
        window->resize(outer - decoration);
        // The window corrects itself in response to the resize event, so the events have to be
        // processed before the result can be read.
        QCoreApplication::processEvents();
        QCOMPARE(window->frameGeometry().size(), expected);
        QVERIFY(window->squareSize() >= BoardView::MinSquare);
        return;
    }
    QMdiArea area;
    area.resize(800, 600);
    // No OpenWindow is used here: the sub-window takes the game window as its child and belongs to
    // the area, which deletes both when it goes out of scope.
    auto* game = new frmGame(m_session->context);
    QMdiSubWindow* sub = area.addSubWindow(game);
    area.show();
    // The sub-window first gets a size above the limit, so that the later resize is what triggers
    // the correction and not the initial layout.
    sub->resize(400, 300);
    QCoreApplication::processEvents();
    sub->resize(outer);
    QCoreApplication::processEvents();
    QCOMPARE(sub->size(), expected);
}

void GameWindowTest::lastMoveIsMarkedOnTheBoard()
{
    OpenWindow window(*m_session, {600, 400});
    BoardView& view = window->boardView();
    // The pair (-1, -1) means that no move is marked, as at the start of a game.
    QCOMPARE(view.lastMoveViews(), std::make_pair(-1, -1));
    QVERIFY(!view.lastMoveFrame(0)->isVisible());
    clickMove(*window, "11-15");
    clickMove(*window, "23-19");
    // The orientation is read at each call, so the expected views follow the board when it is
    // turned further down.
    const auto marked = [&](int from, int to) {
        const bool rotated = window->document().rotated();
        return std::make_pair(viewOfStandard(from, rotated), viewOfStandard(to, rotated));
    };
    QCOMPARE(view.lastMoveViews(), marked(23, 19));
    // Each frame lies on its square, in front of the picture.
    for (int i = 0; i < 2; ++i) {
        QVERIFY(view.lastMoveFrame(i)->isVisible());
        const int v = i == 0 ? view.lastMoveViews().first : view.lastMoveViews().second;
        QCOMPARE(view.lastMoveFrame(i)->geometry(), view.picture(v)->geometry());
    }
    // The mark belongs to the move that led to the position shown. One step back from 23-19, that
    // is 11-15 and not the move just left.
    runSelection(*window, *m_session, gamecommand::Previous);
    QCOMPARE(view.lastMoveViews(), marked(11, 15));
    runSelection(*window, *m_session, gamecommand::Rotate);
    // The squares of the move are the same after turning, but their views are not, so the frames
    // must have moved to the other side of the board.
    QCOMPARE(view.lastMoveViews(), marked(11, 15));
    QCOMPARE(view.lastMoveFrame(1)->geometry(), view.picture(marked(11, 15).second)->geometry());
    // A larger window moves the frames with their squares.
    window->resize(900, 600);
    QCoreApplication::processEvents();
    QCOMPARE(view.lastMoveFrame(0)->geometry(), view.picture(marked(11, 15).first)->geometry());
    // No move leads to the first position, so both frames must disappear instead of staying where
    // they were.
    runSelection(*window, *m_session, gamecommand::First);
    QCOMPARE(view.lastMoveViews(), std::make_pair(-1, -1));
    QVERIFY(!view.lastMoveFrame(0)->isVisible());
    QVERIFY(!view.lastMoveFrame(1)->isVisible());
    // Undo takes the mark back with the move.
    runSelection(*window, *m_session, gamecommand::Last);
    runSelection(*window, *m_session, frmGame::Undo);
    QCOMPARE(view.lastMoveViews(), marked(11, 15));
}

void GameWindowTest::squareLabelsReadOnEverySquare_data()
{
    QTest::addColumn<bool>("monochrome");
    QTest::newRow("colour") << false;
    QTest::newRow("monochrome") << true;
}

// The label text is filled in one brightness and outlined in the other, so both show in its
// picture whatever lies behind it.
void GameWindowTest::squareLabelsReadOnEverySquare()
{
    QFETCH(bool, monochrome);
    // At this size a square has 48 pixels, well above the 28 needed for a label, so the label on
    // view 0 is visible.
    OpenWindow window(*m_session, {600, 400});
    if (monochrome) runSelection(*window, *m_session, frmGame::ColourMonochrome);
    QLabel* label = window->boardView().label(0);
    QVERIFY(label->isVisible());
    // Drawn alone on a mid-grey ground: only the text's own pixels stand out from it.
    QImage image(label->size(), QImage::Format_ARGB32);
    // The grey lies between the two limits used below, 60 and 200. Ground that the text does not
    // touch therefore counts neither as light nor as dark.
    image.fill(QColor(128, 128, 128));
    {
        // The inner block ends the painter before the image is read, since an image should not be
        // examined while a painter is still active on it.
        QPainter painter(&image);
        // Leaving out the flag for the window background keeps the label from painting over the
        // grey ground.
        label->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    }
    int light = 0;
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.lightness() > 200) ++light;
            if (c.lightness() < 60) ++dark;
        }
    // Both kinds of pixel must occur in either mode. If the outline were missing, one of the
    // counts would stay near zero and the label would vanish on a ground of its own brightness.
    QVERIFY2(light > 3 && dark > 3, qPrintable(QStringLiteral("%1 light, %2 dark").arg(light).arg(dark)));
    const QColor fill = label->palette().color(QPalette::WindowText);
    // The two modes swap the roles: the filling is light in monochrome and dark in colour, and the
    // outline takes the other brightness.
    QCOMPARE(fill.lightness() > 127, monochrome);
}

void GameWindowTest::rotatingTwiceRestoresTheBoard()
{
    OpenWindow window(*m_session);
    // The moves are played in the document directly, without clicks. The window has to follow
    // changes made there as well, which the snapshots rely on.
    QVERIFY(test::play(window->document(), "11-15 23-19 9-14"));
    const Snapshot before = snapshot(*window);

    runSelection(*window, *m_session, gamecommand::Rotate);
    const Snapshot rotated = snapshot(*window);
    // The labels stay where they are and name other squares: view 0 now shows h8 (29).
    QCOMPARE(rotated.labelPositions, before.labelPositions);
    // The texts at opposite corners have changed places: before turning, view 0 showed 4 and view
    // 63 showed 29.
    QCOMPARE(window->boardView().label(0)->text(), QStringLiteral("29"));
    QCOMPARE(window->boardView().label(63)->text(), QStringLiteral("4"));
    QVERIFY(rotated.pictures != before.pictures);
    checkBoardDrawn(*window, *m_session);

    runSelection(*window, *m_session, gamecommand::Rotate);
    // Turning twice must bring back the same pixmaps, texts and positions, so the window may not
    // scale its pictures afresh when it draws the board.
    QVERIFY(snapshot(*window) == before);
    QCOMPARE(m_session->host.statuses.last(), QStringLiteral("Ready"));
}

void GameWindowTest::notationNoneThenStandardRebuildsLabelsAndText()
{
    OpenWindow window(*m_session);
    QVERIFY(test::play(window->document(), "11-15 23-19"));
    BoardView& view = window->boardView();

    runSelection(*window, *m_session, gamecommand::Algebraic);
    // The square a1 is standard square 4 at view 0. In the same way 11-15 becomes c3-d4 and 23-19
    // becomes d6-c5 in the move text.
    QCOMPARE(view.label(0)->text(), QStringLiteral("a1"));
    QCOMPARE(window->moveTextBox().toPlainText(), QStringLiteral(" c3-d4 d6-c5 "));

    // None hides the labels; the moves stay written in the mode in force.
    runSelection(*window, *m_session, gamecommand::NoNotation);
    for (int v = 0; v < 64; ++v) QVERIFY(view.label(v)->text().isEmpty());
    // Switching the labels off is no change of notation for the moves, so the text stays algebraic
    // until another notation is chosen.
    QCOMPARE(window->moveTextBox().toPlainText(), QStringLiteral(" c3-d4 d6-c5 "));

    runSelection(*window, *m_session, gamecommand::Standard);
    QCOMPARE(view.label(0)->text(), QStringLiteral("4"));
    QCOMPARE(view.label(63)->text(), QStringLiteral("29"));
    QCOMPARE(window->moveTextBox().toPlainText(), QStringLiteral(" 11-15 23-19 "));
    // Light squares never carry a label.
    QVERIFY(view.label(1)->text().isEmpty());
    // The text was rebuilt with moves of another length, so the highlight has to be placed anew on
    // the current entry and cannot keep its old character positions.
    QCOMPARE(highlighted(*window), QStringLiteral("23-19"));
}

void GameWindowTest::colourMonochromeSwitchesBlacksPicturesAndTheLabels_data()
{
    QTest::addColumn<bool>("onlyWhitePieces");
    QTest::newRow("only white pieces: only the labels change") << true;
    QTest::newRow("start position: Black's pieces change too") << false;
}

void GameWindowTest::colourMonochromeSwitchesBlacksPicturesAndTheLabels()
{
    QFETCH(bool, onlyWhitePieces);

    OpenWindow window(*m_session);
    if (onlyWhitePieces) {
        // With no black piece on the board, no picture may change. This row separates the effect
        // on the labels from the effect on the pieces.
        const Board white =
            boardWith({{indexFromStandard(22), piece::WhiteMan}, {indexFromStandard(27), piece::WhiteKing}});
        QVERIFY(!window->document().setStartPosition(white, SideWhite));
    }
    // The expected colour is taken from the window's own palette, because the text colour depends
    // on the style and the platform.
    const QColor windowText = window->palette().color(QPalette::WindowText);
    QLabel* label = window->boardView().label(0);
    QCOMPARE(label->palette().color(QPalette::WindowText), windowText);
    const Snapshot before = snapshot(*window);

    runSelection(*window, *m_session, frmGame::ColourMonochrome);
    QVERIFY(window->monochrome());
    QCOMPARE(label->palette().color(QPalette::WindowText), QColor(255, 255, 255));
    const Snapshot mono = snapshot(*window);
    QCOMPARE(mono.labels, before.labels);
    for (int v = 0; v < 64; ++v) {
        const PieceCode code = window->document().squareAtView(v);
        const bool black = code == piece::BlackMan || code == piece::BlackKing;
        // A picture must change exactly where a black man or king stands. White's pieces and empty
        // squares keep the same pixmap in both modes.
        QCOMPARE(mono.pictures[v] != before.pictures[v], black);
    }
    QCOMPARE(mono.pictures == before.pictures, onlyWhitePieces);

    runSelection(*window, *m_session, frmGame::ColourMonochrome);
    QCOMPARE(label->palette().color(QPalette::WindowText), windowText);
    // The command is a switch, so running it a second time must restore the former pixmaps and
    // label texts.
    QVERIFY(snapshot(*window) == before);
}

// --- Move entry and the move text -------------------------------------------------------------

void GameWindowTest::clicksOnViewIndexesPlayMoves_data()
{
    QTest::addColumn<bool>("rotated");
    QTest::addColumn<QStringList>("moves");
    QTest::addColumn<QString>("moveText");

    // Both orientations share the moves and the expected text. The rotated rows click on other
    // views, but these stand for the same squares, so the game must come out the same.
    const QStringList opening{"11-15", "23-19", "8-11", "22-17"};
    QTest::newRow("board as designed") << false << opening << " 11-15 23-19 8-11 22-17 ";
    QTest::newRow("board rotated") << true << opening << " 11-15 23-19 8-11 22-17 ";
    const QStringList captures{"11-15", "22-18", "15x22", "25x18"};
    QTest::newRow("captures") << false << captures << " 11-15 22-18 15x22 25x18 ";
    QTest::newRow("captures rotated") << true << captures << " 11-15 22-18 15x22 25x18 ";
}

void GameWindowTest::clicksOnViewIndexesPlayMoves()
{
    QFETCH(bool, rotated);
    QFETCH(QStringList, moves);
    QFETCH(QString, moveText);

    OpenWindow window(*m_session);
    if (rotated) runSelection(*window, *m_session, gamecommand::Rotate);
    QCOMPARE(window->document().rotated(), rotated);

    // The first click selects, and the frame marks the square that was clicked.
    const int firstFrom = moves.first().split(QRegularExpression(QStringLiteral("[-x]"))).first().toInt();
    // One half of a move is entered here on its own, to look at the selection before the second
    // click completes or refuses the move.
    clickView(*window, viewOfStandard(firstFrom, rotated));
    QCOMPARE(window->document().selectedSquare(), indexFromStandard(firstFrom));
    auto* frame = window->findChild<QFrame*>(QStringLiteral("selectedSquare"));
    QVERIFY(frame && frame->isVisible());
    QCOMPARE(frame->geometry(), window->boardView().picture(viewOfStandard(firstFrom, rotated))->geometry());
    // The refusal also drops the selection. This matters for the moves that follow, because their
    // first click must select a piece again and not count as a target.
    clickView(*window, viewOfStandard(firstFrom, rotated)); // the same square again: refused
    QCOMPARE(m_session->prompter.last().text, std::string("Illegal move!"));
    QVERIFY(!frame->isVisible());
    // The message was expected. It is cleared so that the check after the moves can ask for no
    // messages at all.
    m_session->prompter.clear();

    for (const QString& move : moves) clickMove(*window, move);
    QCOMPARE(m_session->prompter.shown.size(), std::size_t{0});
    QCOMPARE(window->document().moveCount(), static_cast<int>(moves.size()));
    QCOMPARE(window->moveTextBox().toPlainText(), moveText);
    QCOMPARE(highlighted(*window), moves.last());
    QCOMPARE(window->windowTitle(), QStringLiteral("New Game (Modified) "));
    checkBoardDrawn(*window, *m_session);
    // The last move's from square is empty green, its target shows White's man.
    const QStringList last = moves.last().split(QRegularExpression(QStringLiteral("[-x]")));
    const QColor from = centreColour(window->boardView().picture(viewOfStandard(last[0].toInt(), rotated)));
    const QColor to = centreColour(window->boardView().picture(viewOfStandard(last[1].toInt(), rotated)));
    // The margin of 40 demands a clear green instead of an exact shade, so small differences from
    // scaling do no harm.
    QVERIFY2(from.green() > from.red() + 40, qPrintable(from.name()));
    // A light piece is bright in red and in green, which the green of an empty square is not. Both
    // lists of moves end with a move by White, so White's man is what the target must show.
    QVERIFY2(to.red() > 200 && to.green() > 200, qPrintable(to.name()));
}

void GameWindowTest::wrongSideClicksAreReported_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("clicked"); // standard number
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("rightSide"); // a piece of the side to move

    QTest::newRow("White's man while Black moves") << "" << 22 << "It's black's move!" << 11;
    QTest::newRow("Black's man while White moves") << "11-15" << 9 << "It's white's move!" << 22;
}

void GameWindowTest::wrongSideClicksAreReported()
{
    QFETCH(QString, before);
    QFETCH(int, clicked);
    QFETCH(QString, message);
    QFETCH(int, rightSide);

    OpenWindow window(*m_session);
    if (!before.isEmpty()) clickMove(*window, before);
    // Entering the first move is only preparation. The log is emptied so that the count below
    // covers the wrong click alone.
    m_session->prompter.clear();

    clickView(*window, viewOfStandard(clicked, false));
    QCOMPARE(m_session->prompter.shown.size(), std::size_t{1});
    const Message shown = m_session->prompter.last();
    QCOMPARE(QString::fromStdString(shown.text), message);
    QCOMPARE(shown.title, std::string("Error!"));
    QCOMPARE(shown.icon, MessageIcon::Exclamation);
    // A refused click must not leave a selection behind, or the next click would be taken as the
    // target of a move.
    QCOMPARE(window->document().selectedSquare(), GameDocument::NoSquare);
    auto* frame = window->findChild<QFrame*>(QStringLiteral("selectedSquare"));
    QVERIFY(!frame->isVisible());

    // A click on a light square changes nothing and says nothing.
    clickView(*window, 1);
    QCOMPARE(m_session->prompter.shown.size(), std::size_t{1});
    QCOMPARE(window->document().selectedSquare(), GameDocument::NoSquare);

    // The piece of the side to move can be selected straight away, so the refused click and the
    // click on a light square have left nothing behind that blocks the entry.
    clickView(*window, viewOfStandard(rightSide, false));
    QCOMPARE(window->document().selectedSquare(), indexFromStandard(rightSide));
    QVERIFY(frame->isVisible());
}

void GameWindowTest::moveTextKeysWalkTheGame_data()
{
    QTest::addColumn<QList<int>>("keys");
    // Entries are numbered in list order: 0 is the start, 1 to 3 are 11-15, 23-19 and 8-11, 4 and
    // 5 are the variation 9-14 22-17, and 6 is the 22-17 that follows 8-11. Entries 5 and 6 have
    // the same text, so the highlight alone could not tell them apart.
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("highlight");

    using L = QList<int>;
    // At entry 0 the single blank of the empty information text is highlighted. No row presses
    // Right at entry 2, where 8-11 and 9-14 are alternatives and the chooser would come up.
    QTest::newRow("Home") << L{Qt::Key_End, Qt::Key_Home} << 0 << " ";
    QTest::newRow("End lands on the last entry") << L{Qt::Key_End} << 6 << "22-17";
    QTest::newRow("Left follows list order into the variation")
        << L{Qt::Key_End, Qt::Key_Left} << 5 << "22-17";
    QTest::newRow("Up is Left") << L{Qt::Key_End, Qt::Key_Up, Qt::Key_Up} << 4 << "9-14";
    // The keys go back through the list one by one, 6, 5, 4 and then 3. Leaving the variation at
    // its front thus arrives at the move it is an alternative to.
    QTest::newRow("Left from a variation's first move")
        << L{Qt::Key_End, Qt::Key_Left, Qt::Key_Left, Qt::Key_Left} << 3 << "8-11";
    QTest::newRow("Right from the start") << L{Qt::Key_Home, Qt::Key_Right, Qt::Key_Right} << 2 << "23-19";
    QTest::newRow("Down is Right") << L{Qt::Key_Home, Qt::Key_Down} << 1 << "11-15";
    // End and two steps to the left lead to entry 4, and Right goes on within the variation to
    // entry 5, not to the main line.
    QTest::newRow("Right inside a variation")
        << L{Qt::Key_End, Qt::Key_Left, Qt::Key_Left, Qt::Key_Right} << 5 << "22-17";
    QTest::newRow("Right at the last move does nothing") << L{Qt::Key_End, Qt::Key_Right} << 6 << "22-17";
    QTest::newRow("Left at the start does nothing") << L{Qt::Key_Home, Qt::Key_Left} << 0 << " ";
    // Letters, blanks, Backspace, Return and Tab may change neither the text nor the position. The
    // two keys at the front lead to entry 1, so that a change would show.
    QTest::newRow("typing is discarded") << L{Qt::Key_Home,      Qt::Key_Right,  Qt::Key_A,  Qt::Key_Space,
                                              Qt::Key_Backspace, Qt::Key_Return, Qt::Key_Tab}
                                         << 1 << "11-15";
}

void GameWindowTest::moveTextKeysWalkTheGame()
{
    QFETCH(QList<int>, keys);
    QFETCH(int, entry);
    QFETCH(QString, highlight);

    OpenWindow window(*m_session);
    QVERIFY(test::play(window->document(), GameWithVariation));
    const QString text = window->moveTextBox().toPlainText();
    QCOMPARE(text, QStringLiteral(" 11-15 23-19 8-11 ( 9-14 22-17 ) 22-17 "));

    for (int key : keys) QTest::keyClick(&window->moveTextBox(), static_cast<Qt::Key>(key));
    QCOMPARE(window->document().currentEntry(), entry);
    QCOMPARE(highlighted(*window), highlight);
    // The box shows the game and is not a place to edit it, so the text must be the same after any
    // of the key sequences in the table.
    QCOMPARE(window->moveTextBox().toPlainText(), text);
    QVERIFY(m_session->prompter.shown.empty());
    // The board is the position of the path to the entry.
    QCOMPARE(window->document().position(), test::replayTo(window->document(), entry));
    checkBoardDrawn(*window, *m_session);
}

void GameWindowTest::copyTakesTheHighlightedMove()
{
    OpenWindow window(*m_session);
    QVERIFY(test::play(window->document(), GameWithVariation));
    QVERIFY(window->document().positionAtEntry(4));
    // The clipboard is shared with whatever ran before. Emptying it makes sure that the text found
    // afterwards comes from this key press.
    QApplication::clipboard()->clear();
    // The standard key sequence is used instead of a fixed key, because the shortcut for copying
    // differs between platforms.
    QTest::keySequence(&window->moveTextBox(), QKeySequence::Copy);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("9-14"));
    QCOMPARE(window->document().currentEntry(), 4);
}

void GameWindowTest::deleteKeyAsksFirst_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("answered No") << false;
    QTest::newRow("answered Yes") << true;
}

void GameWindowTest::deleteKeyAsksFirst()
{
    QFETCH(bool, yes);

    OpenWindow window(*m_session);
    QVERIFY(test::play(window->document(), GameWithVariation));
    QVERIFY(window->document().positionAtEntry(4)); // 9-14, the variation's first move
    // The answer is queued before the key press, since the question is asked and answered while
    // the key is being handled.
    m_session->prompter.script({yes ? Answer::Yes : Answer::No});

    QTest::keyClick(&window->moveTextBox(), Qt::Key_Delete);
    QCOMPARE(m_session->prompter.shown.size(), std::size_t{1});
    QCOMPARE(m_session->prompter.last().title, std::string("Confirm..."));
    if (yes) {
        // Deleting the first move of a variation removes the variation as a whole, with its second
        // move and its parentheses. The position goes back to 8-11, the entry before it in the
        // list.
        QCOMPARE(window->moveTextBox().toPlainText(), QStringLiteral(" 11-15 23-19 8-11 22-17 "));
        QCOMPARE(window->document().currentEntry(), 3);
        QCOMPARE(highlighted(*window), QStringLiteral("8-11"));
    } else {
        // After No, all six entries are still there and the current one has not moved.
        QCOMPARE(window->document().moveCount(), 6);
        QCOMPARE(window->document().currentEntry(), 4);
    }
    checkBoardDrawn(*window, *m_session);
}

void GameWindowTest::clickInTheMoveTextPositionsTheBoard()
{
    OpenWindow window(*m_session);
    QVERIFY(test::play(window->document(), GameWithVariation));
    MoveTextBox& box = window->moveTextBox();

    // A click in the middle of "9-14" positions inside the variation.
    const int at = static_cast<int>(box.toPlainText().indexOf(QStringLiteral("9-14"))) + 1;
    // This cursor is a separate one that serves to find the place of a character on the screen.
    // Moving it does not move the cursor of the box, so the click is what changes the position.
    QTextCursor cursor(box.document());
    cursor.setPosition(at);
    // The click goes to the viewport, because in a scrolling text widget that is the part which
    // receives the mouse and in whose coordinates cursorRect() answers.
    QTest::mouseClick(box.viewport(), Qt::LeftButton, {}, box.cursorRect(cursor).center());
    QCOMPARE(window->document().currentEntry(), 4);
    QCOMPARE(highlighted(*window), QStringLiteral("9-14"));
    QCOMPARE(window->document().position(), test::replayTo(window->document(), 4));
    checkBoardDrawn(*window, *m_session);

    // Far below the text is the last entry.
    QTest::mouseClick(box.viewport(), Qt::LeftButton, {},
                      QPoint(box.viewport()->width() - 2, box.viewport()->height() - 2));
    QCOMPARE(window->document().currentEntry(), 6);
}

void GameWindowTest::commentsInAnyLanguageKeepTheHighlight_data()
{
    QTest::addColumn<QString>("comment");
    QTest::addColumn<QString>("shown"); // as the move text shows it

    // The last sign takes two units in a QString but four bytes in UTF-8, and the accented letters
    // take one unit and two bytes. Offsets counted in bytes therefore do not fit the text on the
    // screen and have to be converted.
    QTest::newRow("accents and a character beyond the basic plane")
        << QStringLiteral("Zwölf Steine, café \U0001F600 ok")
        << QStringLiteral("Zwölf Steine, café \U0001F600 ok");
    // Shown as blanks, one for one; each separator still takes its three bytes in the game.
    QTest::newRow("line and paragraph separators")
        << QStringLiteral("one\u2028two\u2029three") << QStringLiteral("one two three");
    // The two characters of the line break become two blanks. Replacing one for one keeps the
    // length, so positions behind the comment stay valid.
    QTest::newRow("line breaks") << QStringLiteral("one\r\ntwo") << QStringLiteral("one  two");
}

void GameWindowTest::commentsInAnyLanguageKeepTheHighlight()
{
    QFETCH(QString, comment);
    QFETCH(QString, shown);

    OpenWindow window(*m_session);
    QVERIFY(test::play(window->document(), "11-15 23-19 8-11"));
    QVERIFY(window->document().positionAtEntry(1));
    QVERIFY(window->document().applyAnnotation("!", comment.toStdString()));
    // The highlight covers the whole entry: the move, its marker and the comment in braces.
    QCOMPARE(highlighted(*window), QStringLiteral("11-15! {%1}").arg(shown));

    QTest::keyClick(&window->moveTextBox(), Qt::Key_Right);
    // This entry stands behind the comment, so its highlight is wrong as soon as the comment's
    // length is miscounted.
    QCOMPARE(highlighted(*window), QStringLiteral("23-19"));

    MoveTextBox& box = window->moveTextBox();
    QTextCursor cursor(box.document());
    // The opposite way is tested here, from a place in the text to an entry. An error in the
    // conversion would make the click land on a neighbouring move.
    cursor.setPosition(static_cast<int>(box.toPlainText().indexOf(QStringLiteral("8-11"))) + 1);
    QTest::mouseClick(box.viewport(), Qt::LeftButton, {}, box.cursorRect(cursor).center());
    QCOMPARE(window->document().currentEntry(), 3);
    QCOMPARE(highlighted(*window), QStringLiteral("8-11"));
}

void GameWindowTest::nextOffersTheChooserAtAlternatives_data()
{
    QTest::addColumn<bool>("byKey");
    QTest::addColumn<QList<int>>("keys"); // in the chooser; empty: its close button
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("highlight");

    using L = QList<int>;
    // After entry 1 the choices are entries 2, 3 and 4, in the order of the chooser's lines. Line
    // n of the chooser therefore leads to entry 2 + n.
    QTest::newRow("Enter takes the continuation") << false << L{Qt::Key_Return} << 2 << "23-19";
    QTest::newRow("Right arrow on the second line") << true << L{Qt::Key_Down, Qt::Key_Right} << 3 << "22-18";
    QTest::newRow("third line") << false << L{Qt::Key_Down, Qt::Key_Down, Qt::Key_Enter} << 4 << "24-20";
    // The chooser has no way to back out: closing it takes the line that is selected at that
    // moment, here the second.
    QTest::newRow("close button returns the selected line") << true << L{Qt::Key_Down} << 3 << "22-18";
}

void GameWindowTest::nextOffersTheChooserAtAlternatives()
{
    QFETCH(bool, byKey);
    QFETCH(QList<int>, keys);
    QFETCH(int, entry);
    QFETCH(QString, highlight);

    OpenWindow window(*m_session);
    QVERIFY(test::play(window->document(), GameWithTwoAlternatives));
    QVERIFY(window->document().positionAtEntry(1));
    // The row is recognised by the start of its name, so renaming the "close button" row would
    // leave the chooser open and the test waiting.
    const bool pressClose = QByteArray(QTest::currentDataTag()).startsWith("close");

    QStringList offered;
    // The callback has to be registered first. The key or command below opens the chooser and does
    // not return until the callback has closed it.
    whenModal([&](QWidget* dialog) {
        QCOMPARE(dialog->objectName(), QStringLiteral("frmGameVariation"));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Select Variation"));
        auto* list = child<QListWidget>(dialog, "lstVariations");
        QVERIFY(list);
        for (int i = 0; i < list->count(); ++i) offered << list->item(i)->text();
        QCOMPARE(list->currentRow(), 0);
        for (int key : keys) QTest::keyClick(list, static_cast<Qt::Key>(key));
        if (pressClose) dialog->close();
    });
    if (byKey)
        QTest::keyClick(&window->moveTextBox(), Qt::Key_Right);
    else
        runSelection(*window, *m_session, gamecommand::Next);

    // The extra parentheses are needed because the commas inside the braces would otherwise be
    // taken as separators between the macro's arguments.
    QCOMPARE(offered, (QStringList{"23-19", "22-18", "24-20"}));
    QCOMPARE(window->document().currentEntry(), entry);
    QCOMPARE(highlighted(*window), highlight);
    checkBoardDrawn(*window, *m_session);
}

void GameWindowTest::noSecondChooserWhileOneIsOpen()
{
    OpenWindow window(*m_session);
    QVERIFY(test::play(window->document(), GameWithTwoAlternatives));
    QVERIFY(window->document().positionAtEntry(1));
    // The replay is started at the position before the alternatives, so that a tick and the Next
    // command could both ask for a choice at the same time.
    runSelection(*window, *m_session, gamecommand::Replay);
    QVERIFY(window->replayTimer().isActive());

    int choosers = 0;
    whenModal([&](QWidget* dialog) {
        // What a replay tick or a second Next does while the chooser is open.
        window->document().replayTick();
        window->document().next();
        QCoreApplication::processEvents();
        // The search covers the children of the application object and those of the window, since
        // a second chooser could hang on either of them.
        choosers = static_cast<int>(qApp->findChildren<frmGameVariation*>().size() +
                                    window->findChildren<frmGameVariation*>().size());
        // The dialog opened first must still be the one in front. The Return key that follows then
        // closes it and takes the continuation, entry 2.
        QCOMPARE(QApplication::activeModalWidget(), dialog);
        QTest::keyClick(child<QListWidget>(dialog, "lstVariations"), Qt::Key_Return);
    });
    runSelection(*window, *m_session, gamecommand::Next);
    QCOMPARE(choosers, 1);
    QCOMPARE(window->document().currentEntry(), 2);
}

void GameWindowTest::replayStopsOnAMousePress_data()
{
    QTest::addColumn<QString>("where");
    QTest::newRow("left button on a square") << "square";
    QTest::newRow("button on the window background") << "background";
    QTest::newRow("right button on a square label") << "label";
}

void GameWindowTest::replayStopsOnAMousePress()
{
    QFETCH(QString, where);

    OpenWindow window(*m_session);
    QVERIFY(test::play(window->document(), GameWithVariation));
    // Playing the game leaves it at its last entry, which is the case in which a replay has to
    // start over.
    QCOMPARE(window->document().currentEntry(), 6);
    QVERIFY(!window->replayTimer().isActive());

    // Started at the last move, the replay first goes back to the start.
    runSelection(*window, *m_session, gamecommand::Replay);
    QCOMPARE(window->document().currentEntry(), 0);
    QVERIFY(window->replayTimer().isActive());
    QCOMPARE(window->replayTimer().interval(), frmGame::ReplayInterval);

    if (where == "square") {
        // A press without a release is enough to stop the replay. After the jump back to the
        // start, square 18 in the middle is empty, so the press does not pick up a piece.
        QTest::mousePress(window->boardView().picture(viewOfStandard(18, false)), Qt::LeftButton);
    } else if (where == "background") {
        QTest::mousePress(window.window.data(), Qt::LeftButton, {}, QPoint(2, 2));
    } else {
        QLabel* label = window->boardView().label(0);
        QVERIFY(label->isVisible());
        // The press is sent to the window itself, at the place of the label. With the right button
        // it must stop the replay and must not select the square underneath.
        QTest::mousePress(window.window.data(), Qt::RightButton, {}, label->geometry().center());
        QCOMPARE(window->document().selectedSquare(), GameDocument::NoSquare);
    }
    QVERIFY(!window->replayTimer().isActive());
    QVERIFY(!window->document().isReplayRunning());
}

void GameWindowTest::replayAdvancesOneMoveATick()
{
    OpenWindow window(*m_session);
    QVERIFY(test::play(window->document(), "11-15 23-19"));
    // The start is put before the last entry. From there the replay goes on, whereas at the last
    // entry it would first return to the beginning.
    QVERIFY(window->document().positionAtEntry(1));
    runSelection(*window, *m_session, gamecommand::Replay);
    QCOMPARE(window->document().currentEntry(), 1);
    // The macro looks again and again for up to three seconds and goes on as soon as the value
    // fits, so the test does not depend on the exact moment of the tick.
    QTRY_COMPARE_WITH_TIMEOUT(window->document().currentEntry(), 2, 3000);
    QCOMPARE(highlighted(*window), QStringLiteral("23-19"));
    // After the last entry the next tick stops the timer.
    QTRY_VERIFY_WITH_TIMEOUT(!window->replayTimer().isActive(), 3000);
}

// --- Commands and hand-overs ------------------------------------------------------------------

void GameWindowTest::commandsSetTheStatusLine_data()
{
    QTest::addColumn<int>("selection");
    QTest::addColumn<QStringList>("statuses");
    QTest::addColumn<bool>("finds");

    const QStringList searching{"Searching...", "Ready"};
    // These codes are handed to the find hook, and the status line changes to "Searching..."
    // before the hook's work and back to "Ready" at the end.
    for (int code : {140, 141, 142, 143, 145, 146})
        QTest::addRow("find %d", code) << code << searching << true;
    QTest::newRow("rotate") << 100 << QStringList{"Ready"} << false;
    QTest::newRow("submenu title 101") << 101 << QStringList{"Ready"} << false;
    // The number 144 lies among the search codes but is none of them. It must not reach the hook,
    // and as with a submenu title, nothing happens beyond the "Ready".
    QTest::newRow("unknown 144") << 144 << QStringList{"Ready"} << false;
}

void GameWindowTest::commandsSetTheStatusLine()
{
    QFETCH(int, selection);
    QFETCH(QStringList, statuses);
    QFETCH(bool, finds);

    QList<int> found;
    GameWindowHooks hooks;
    hooks.find = [&](frmGame&, int code) { found << code; };
    OpenWindow window(*m_session, {600, 400}, hooks);
    QVERIFY(test::play(window->document(), "11-15"));
    const std::string text = window->document().moveText();
    // Opening the window and playing the move may have written to the status line, so the record
    // starts empty for the command under test.
    m_session->host.statuses.clear();

    runSelection(*window, *m_session, selection);
    QCOMPARE(m_session->host.statuses, statuses);
    QCOMPARE(found, finds ? QList<int>{selection} : QList<int>{});
    // Rotating is left out of this comparison. The other codes must leave the move text as it was.
    if (selection != 100) QCOMPARE(window->document().moveText(), text);
}

void GameWindowTest::saveOnlyWhenModified_data()
{
    QTest::addColumn<bool>("modified");
    QTest::newRow("unmodified: nothing") << false;
    QTest::newRow("modified: saved") << true;
}

void GameWindowTest::saveOnlyWhenModified()
{
    QFETCH(bool, modified);

    int saves = 0;
    GameWindowHooks hooks;
    // The returned true reports that the game was saved. The counter is what shows whether the
    // window asked for it at all.
    hooks.save = [&](frmGame&) {
        ++saves;
        return true;
    };
    OpenWindow window(*m_session, {600, 400}, hooks);
    // The move is clicked in, which marks the game as modified. Without it the command must end
    // without calling the hook and without a message.
    if (modified) clickMove(*window, QStringLiteral("11-15"));
    runSelection(*window, *m_session, frmGame::Save);
    QCOMPARE(saves, modified ? 1 : 0);
    QVERIFY(m_session->prompter.shown.empty());
}

void GameWindowTest::informationHandOver_data()
{
    QTest::addColumn<bool>("connected");
    QTest::addColumn<bool>("cancelled");
    QTest::newRow("OK: the values are taken") << true << false;
    QTest::newRow("cancelled: nothing changes") << true << true;
    QTest::newRow("no dialog connected: nothing happens") << false << false;
}

void GameWindowTest::informationHandOver()
{
    QFETCH(bool, connected);
    QFETCH(bool, cancelled);

    QList<QVariant> handed;
    GameWindowHooks hooks;
    if (connected)
        hooks.informationDialog = [&](frmGame&) {
            RecordBuffer& buffer = m_session->buffer;
            // The slots are copied as the hook finds them, before it writes its own values, so
            // that the checks below see what the window handed over.
            for (int i = 0; i < RecordBuffer::SlotCount; ++i) handed << buffer[i];
            buffer.cancelled = cancelled;
            // The values are written in the cancelled case too. That row therefore proves that the
            // window looks at the flag and ignores the slots, not that there was nothing to take.
            buffer[1] = QStringLiteral("County Open");
            buffer[3] = 1995 * 65536 + 3 * 256 + 12;
            buffer[4] = QStringLiteral("3");
            buffer[7] = QStringLiteral("1-0");
        };
    OpenWindow window(*m_session, {600, 400}, hooks);
    QVERIFY(test::play(window->document(), "11-15"));
    // Playing the move has set the flag. It is cleared so that a set flag afterwards can only come
    // from the information command.
    window->document().setModified(false);
    const std::string before = window->document().moveText();

    // Without a connected dialog the window must not even fill the slots. This text would be
    // overwritten if it did.
    m_session->buffer[4] = QStringLiteral("untouched");
    runSelection(*window, *m_session, frmGame::Information);
    if (!connected) {
        QCOMPARE(m_session->buffer[4].toString(), QStringLiteral("untouched"));
        QCOMPARE(window->document().moveText(), before);
        QVERIFY(!window->document().isModified());
        return;
    }
    QCOMPARE(handed.size(), RecordBuffer::SlotCount);
    QCOMPARE(handed[0].toInt(), -1);
    // A new game has no event and no date yet, so the window hands over an empty text and 0, while
    // the player slots carry the id of the not-specified player.
    QCOMPARE(handed[1].toString(), QString());
    QCOMPARE(handed[3].toInt(), 0);
    QCOMPARE(handed[5].toInt(), window->document().notSpecifiedPlayer());
    QCOMPARE(handed[9].toInt(), window->document().notSpecifiedPlayer());

    if (cancelled) {
        QCOMPARE(window->document().moveText(), before);
        QVERIFY(!window->document().isModified());
        QCOMPARE(window->windowTitle(), QStringLiteral("New Game "));
    } else {
        QCOMPARE(window->moveTextBox().toPlainText(),
                 QStringLiteral("[Event:County Open Date:12 March 1995 Round/Game:3 Result:1-0] 11-15 "));
        QVERIFY(window->document().isModified());
        QCOMPARE(window->windowTitle(), QStringLiteral("New Game (Modified) "));
        // The information text now stands in front of the moves and pushes them to the right. The
        // highlight has to move along with its entry.
        QCOMPARE(highlighted(*window), QStringLiteral("11-15"));
    }
}

void GameWindowTest::informationNamesThePlayers()
{
    test::TempLibrary library;
    QVERIFY2(library.ok(), qPrintable(library.problem()));
    // The library is opened before the window is made, because the window takes the id of the
    // not-specified player from it while opening.
    QVERIFY(m_session->database.open(library.path()));
    ReferenceData data(m_session->database);
    const std::optional<qint64> smith =
        data.addRow(ReferenceTable::Players, {"Smith", "John", {}, {}, {}, {}});
    QVERIFY(smith);

    GameWindowHooks hooks;
    hooks.informationDialog = [&](frmGame&) {
        m_session->buffer.cancelled = false;
        // Only Black's slot is changed and the others stay as the window filled them, so White
        // comes back as the not-specified player and is written out by that name.
        m_session->buffer[5] = *smith;
    };
    OpenWindow window(*m_session, {600, 400}, hooks);
    QVERIFY(window->document().notSpecifiedPlayer() != 0);
    QCOMPARE(window->document().information().black, window->document().notSpecifiedPlayer());
    runSelection(*window, *m_session, frmGame::Information);
    QCOMPARE(window->windowTitle(), QStringLiteral("New Game (Modified)  - Smith,John v Not Specified"));
    // Although only one side was chosen, both names appear as soon as one of the players is known.
    QCOMPARE(window->moveTextBox().toPlainText(), QStringLiteral("[Black:Smith,John White:Not Specified] "));
}

void GameWindowTest::gameWindowTakesTheEditedBoard_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("yes"); // the answer to the question about the game's moves
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("taken");

    QTest::newRow("OK after placing a king, Yes to the question") << "place OK" << true << true << true;
    QTest::newRow("OK after choosing White to move, Yes") << "side OK" << true << true << true;
    QTest::newRow("OK after placing a king, No keeps the moves") << "place OK" << false << true << false;
    QTest::newRow("Cancel after placing a king: no question") << "place Cancel" << true << false << false;
    // Without a change there is nothing to ask and nothing to take, so OK leaves the game alone,
    // exactly as Cancel does.
    QTest::newRow("OK without any change: no question") << "OK" << true << false << false;
}

void GameWindowTest::gameWindowTakesTheEditedBoard()
{
    QFETCH(QString, action);
    QFETCH(bool, yes);
    QFETCH(bool, asked);
    QFETCH(bool, taken);

    OpenWindow window(*m_session);
    QVERIFY(test::play(window->document(), "11-15 23-19"));
    // An answer is scripted for each row. In the rows where no question may come up it stays
    // unused, which the comparison of the texts below confirms.
    m_session->prompter.script({yes ? Answer::Yes : Answer::No});
    window->document().setModified(false);
    // The window is turned after the flag was cleared. The flag must still be off in the rows that
    // take nothing, so turning the board does not count as a change to the game.
    runSelection(*window, *m_session, gamecommand::Rotate);
    const Board before = window->document().board();
    const int g1 = indexFromStandard(1);

    bool rotatedInEditor = false;
    whenModal([&](QWidget* dialog) {
        auto* editor = qobject_cast<frmEditBoard*>(dialog);
        QVERIFY(editor);
        // In a rotated board the bottom left square is 29. The result is kept in a variable and
        // checked after the dialog, so that it is also noticed if the callback did not run.
        rotatedInEditor = editor->boardView().label(0)->text() == QStringLiteral("29");
        if (action.startsWith("place")) {
            child<QRadioButton>(editor, "optPiece1")->click();
            // The editor draws rotated as the window does: g1 is view 57.
            QTest::mouseClick(editor->boardView().picture(viewToBoard(g1, true)), Qt::LeftButton);
        }
        // The side is the single change in this row. It is enough to make the editor hand its
        // board back.
        if (action.startsWith("side")) child<QRadioButton>(editor, "optSTM1")->click();
        child<QPushButton>(editor, action.endsWith("Cancel") ? "cmdCancel" : "cmdOK")->click();
    });
    runSelection(*window, *m_session, frmGame::EditBoard);
    QVERIFY(rotatedInEditor);
    // The complete list of messages is compared, so a question asked twice or an additional
    // message would fail as well.
    QCOMPARE(m_session->prompter.texts(),
             asked ? std::vector<std::string>{"This clears the 2 moves of this game. Use the edited board as "
                                              "its new start?"}
                   : std::vector<std::string>{});
    if (asked) QCOMPARE(m_session->prompter.last().buttons, MessageButtons::YesNo);

    GameDocument& doc = window->document();
    if (!taken) {
        QCOMPARE(doc.moveCount(), 2);
        QCOMPARE(doc.board(), before);
        QVERIFY(!doc.isModified());
        QCOMPARE(window->windowTitle(), QStringLiteral("New Game "));
        return;
    }
    // The edited board is the position after the two moves and not the start of the game. That
    // position becomes the new start, with the placed king added.
    Board expected = before;
    if (action.startsWith("place")) expected[g1] = piece::BlackKing;
    QCOMPARE(doc.moveCount(), 0);
    QCOMPARE(doc.board(), expected);
    // After two moves it is Black's turn again, so Black remains the side to move unless White was
    // chosen in the editor.
    QCOMPARE(doc.startSide(), action.startsWith("side") ? SideWhite : SideBlack);
    QCOMPARE(doc.sideToMove(), doc.startSide());
    QVERIFY(doc.isModified());
    QCOMPARE(window->windowTitle(), QStringLiteral("New Game (Modified) "));
    QCOMPARE(window->moveTextBox().toPlainText(), QStringLiteral(" "));
    checkBoardDrawn(*window, *m_session);
}

void GameWindowTest::gameWindowStoresTheAnnotation_data()
{
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("button"); // "cmdOK", "cmdCancel"; empty: no dialog expected
    QTest::addColumn<QString>("moveText");
    QTest::addColumn<bool>("modified");

    QTest::newRow("OK stores marker and trimmed comment") << 2 << "cmdOK"
                                                          << " 11-15 23-19!! {a fine reply} 8-11 " << true;
    QTest::newRow("Cancel keeps the move as it was") << 2 << "cmdCancel"
                                                     << " 11-15 23-19! 8-11 " << false;
    QTest::newRow("nothing at the start position") << 0 << ""
                                                   << " 11-15 23-19! 8-11 " << false;
}

void GameWindowTest::gameWindowStoresTheAnnotation()
{
    QFETCH(int, entry);
    QFETCH(QString, button);
    QFETCH(QString, moveText);
    QFETCH(bool, modified);

    // The list of markers is read from the library, so the dialog could not offer "!" or "!!"
    // without one.
    test::TempLibrary library;
    QVERIFY2(library.ok(), qPrintable(library.problem()));
    QVERIFY(m_session->database.open(library.path()));
    OpenWindow window(*m_session);
    QVERIFY(test::play(window->document(), "11-15 23-19 8-11"));
    QVERIFY(window->document().positionAtEntry(2));
    QVERIFY(window->document().Annotate("!", ""));
    window->document().ConstructGameRecord();
    // The marker set up above is preparation. Clearing the flag last makes sure that it shows only
    // what the dialog did.
    window->document().setModified(false);
    QVERIFY(window->document().positionAtEntry(entry));

    bool opened = false;
    // At the start position no dialog may open. The callback is left out there, because it would
    // stay behind waiting for a dialog that does not come.
    if (!button.isEmpty())
        whenModal([&](QWidget* dialog) {
            opened = true;
            auto* markers = child<QComboBox>(dialog, "cboMarkers");
            QCOMPARE(markers->currentText(), QStringLiteral("! - Good move"));
            markers->setCurrentIndex(2);
            auto* comment = child<QPlainTextEdit>(dialog, "txtComment");
            // The blanks at both ends are there to be removed: the move text shows the comment
            // without them.
            comment->setPlainText(QStringLiteral("   a fine reply  "));
            child<QPushButton>(dialog, qPrintable(button))->click();
        });
    runSelection(*window, *m_session, frmGame::Annotate);
    // This fails both when an expected dialog did not come up and, through the flag, when the
    // callback never ran.
    QCOMPARE(opened, !button.isEmpty());
    QCOMPARE(window->moveTextBox().toPlainText(), moveText);
    QCOMPARE(window->document().isModified(), modified);
}

void GameWindowTest::annotationDuringAReplayStaysOnItsMove()
{
    OpenWindow window(*m_session);
    QVERIFY(test::play(window->document(), "11-15 23-19 8-11 22-17"));
    QVERIFY(window->document().positionAtEntry(1));
    runSelection(*window, *m_session, gamecommand::Replay);
    QVERIFY(window->replayTimer().isActive());

    // The start value is no entry number, so the check at the end fails if the dialog did not
    // open.
    int entryWhileOpen = -1;
    whenModal([&](QWidget* dialog) {
        // Longer than a replay step: a tick now would move the game on under the dialog.
        QTest::qWait(frmGame::ReplayInterval + 300);
        // qWait() keeps the event loop running, so a due tick would really be delivered here. The
        // entry must still be 1 after the wait.
        entryWhileOpen = window->document().currentEntry();
        child<QPlainTextEdit>(dialog, "txtComment")->setPlainText(QStringLiteral("the opening move"));
        child<QPushButton>(dialog, "cmdOK")->click();
    });
    runSelection(*window, *m_session, frmGame::Annotate);
    QCOMPARE(window->document().moves().entry(1).comment, std::string("the opening move"));
    // If the game had moved on under the dialog, the comment would have landed on entry 2 instead.
    QCOMPARE(window->document().moves().entry(2).comment, std::string());
    QCOMPARE(entryWhileOpen, 1);
    QCOMPARE(window->document().currentEntry(), 1);
    // The replay goes on from the annotated move.
    QVERIFY(window->replayTimer().isActive());
    // The timer must not only be active but also do its work: the next step leads to entry 2.
    QTRY_COMPARE_WITH_TIMEOUT(window->document().currentEntry(), 2, 3000);
}

void GameWindowTest::closingAsksOnlyWhileInteractive_data()
{
    QTest::addColumn<bool>("modified");
    QTest::addColumn<bool>("interactive");
    // The answer is stored as an int because the enum is not registered as a metatype here, and it
    // is cast back in the test.
    QTest::addColumn<int>("answer"); // an Answer
    QTest::addColumn<bool>("saveSucceeds");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<int>("saves");
    QTest::addColumn<bool>("closed");

    const int yes = static_cast<int>(Answer::Yes);
    const int no = static_cast<int>(Answer::No);
    const int cancel = static_cast<int>(Answer::Cancel);
    QTest::newRow("unmodified closes at once") << false << true << yes << true << false << 0 << true;
    QTest::newRow("modified, No closes unsaved") << true << true << no << true << true << 0 << true;
    QTest::newRow("modified, Yes saves and closes") << true << true << yes << true << true << 1 << true;
    // A failed save must not lose the game, so the window stays open just as it does after Cancel.
    QTest::newRow("modified, Yes but the save fails: stays open")
        << true << true << yes << false << true << 1 << false;
    QTest::newRow("modified, Cancel keeps the window open unsaved")
        << true << true << cancel << true << true << 0 << false;
    // With the interactive flag off, a modified window closes without a question and without
    // saving, whatever answer is scripted.
    QTest::newRow("modified during an import: no question, no save")
        << true << false << yes << true << false << 0 << true;
}

void GameWindowTest::closingAsksOnlyWhileInteractive()
{
    QFETCH(bool, modified);
    QFETCH(bool, interactive);
    QFETCH(int, answer);
    QFETCH(bool, saveSucceeds);
    QFETCH(bool, asked);
    QFETCH(int, saves);
    QFETCH(bool, closed);

    int saved = 0;
    GameWindowHooks hooks;
    hooks.save = [&](frmGame&) {
        ++saved;
        return saveSucceeds;
    };
    OpenWindow window(*m_session, {600, 400}, hooks);
    if (modified) clickMove(*window, QStringLiteral("11-15"));
    // The flag is changed only after the window has opened and the move was made, because opening
    // the window sets it.
    m_session->flags.interactive = interactive;
    m_session->prompter.script({static_cast<Answer>(answer)});

    window->close();
    // A closed window is deleted later, through a posted event, and processing ordinary events
    // here would not deliver it. Asking for this kind of event makes the deletion happen now, so
    // the QPointer can show it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(m_session->prompter.shown.size(), asked ? std::size_t{1} : std::size_t{0});
    // The window is brought to the front once before it asks, so that the user sees which game the
    // question is about.
    QCOMPARE(m_session->host.activated.size(), asked ? 1 : 0);
    if (asked) {
        const Message question = m_session->prompter.last();
        QCOMPARE(question.text, std::string("Save game changes?"));
        QCOMPARE(question.title, std::string("Confirm..."));
        QCOMPARE(question.buttons, MessageButtons::YesNoCancel);
    }
    QCOMPARE(saved, saves);
    QCOMPARE(window.window.isNull(), closed);
    if (!closed) {
        // Staying open has two causes, and the flag tells them apart: it is set after Cancel and
        // not after a failed save.
        QCOMPARE(window->closeCancelled(), static_cast<Answer>(answer) == Answer::Cancel);
        QVERIFY(window->document().isModified());
    }
}

// --- The dialogs on their own -----------------------------------------------------------------

void GameWindowTest::annotationMarkerLines_data()
{
    QTest::addColumn<QString>("marker"); // slot 1 on opening
    QTest::addColumn<int>("shownLine");  // selected on opening
    QTest::addColumn<int>("chosenLine"); // -1: left as opened
    QTest::addColumn<QString>("stored"); // slot 1 on closing

    QTest::newRow("a move without marker shows line 0") << "" << 0 << -1 << "";
    QTest::newRow("the move's marker selects its row") << "!" << 1 << -1 << "!";
    QTest::newRow("!! is stored as two characters") << "" << 0 << 2 << "!!";
    QTest::newRow("line 0 stores no marker") << "?" << 3 << 0 << "";
    QTest::newRow("an unknown marker falls back to line 0") << "#" << 0 << -1 << "";
}

void GameWindowTest::annotationMarkerLines()
{
    QFETCH(QString, marker);
    QFETCH(int, shownLine);
    QFETCH(int, chosenLine);
    QFETCH(QString, stored);

    test::TempLibrary library;
    QVERIFY2(library.ok(), qPrintable(library.problem()));
    QVERIFY(m_session->database.open(library.path()));
    // The flag is set on purpose, so that the check after construction proves that the dialog
    // resets it.
    m_session->buffer.cancelled = true;
    m_session->buffer[1] = marker;
    m_session->buffer[2] = QStringLiteral("comment");

    frmAnnotate dialog(m_session->context);
    QVERIFY(!m_session->buffer.cancelled);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Annotate Move"));
    auto* markers = child<QComboBox>(&dialog, "cboMarkers");
    // The rows of the template in their stored order; the first means "no marker".
    QCOMPARE(markers->count(), 7);
    QCOMPARE(markers->itemText(0), QStringLiteral("No marker"));
    QCOMPARE(markers->itemText(1), QStringLiteral("! - Good move"));
    QCOMPARE(markers->itemText(2), QStringLiteral("!! - Excellent move"));
    QCOMPARE(markers->currentIndex(), shownLine);
    QCOMPARE(child<QPlainTextEdit>(&dialog, "txtComment")->toPlainText(), QStringLiteral("comment"));

    // With -1 the selection stays as the dialog made it, which checks that opening and OK alone
    // keep a known marker.
    if (chosenLine >= 0) markers->setCurrentIndex(chosenLine);
    dialog.show();
    QTest::mouseClick(child<QPushButton>(&dialog, "cmdOK"), Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(m_session->buffer[1].toString(), stored);
    QCOMPARE(m_session->buffer[2].toString(), QStringLiteral("comment"));
    QVERIFY(!m_session->buffer.cancelled);
}

void GameWindowTest::annotationWithoutLibraryOffersNoMarkerOnly()
{
    // No library is open in this test, so the row for "!" does not exist. The list then has a
    // single line, and closing with it stores no marker.
    m_session->buffer[1] = QStringLiteral("!");
    frmAnnotate dialog(m_session->context);
    auto* markers = child<QComboBox>(&dialog, "cboMarkers");
    QCOMPARE(markers->count(), 1);
    QCOMPARE(markers->currentIndex(), 0);
    dialog.show();
    dialog.accept();
    QCOMPARE(m_session->buffer[1].toString(), QString());
}

void GameWindowTest::annotationCommentDiscardsEnter()
{
    m_session->buffer[2] = QString();
    frmAnnotate dialog(m_session->context);
    dialog.show();
    auto* comment = child<QPlainTextEdit>(&dialog, "txtComment");
    comment->setFocus();
    QTest::keyClicks(comment, QStringLiteral("ab"));
    // Return and the Enter key of the number pad are separate key codes, so both are tried. In a
    // dialog either could press the default button, and in a text box either could break the line.
    QTest::keyClick(comment, Qt::Key_Return);
    QTest::keyClick(comment, Qt::Key_Enter);
    QTest::keyClicks(comment, QStringLiteral("c"));
    // Enter neither breaks the line nor closes the dialog.
    QVERIFY(dialog.isVisible());
    QCOMPARE(comment->toPlainText(), QStringLiteral("abc"));
}

void GameWindowTest::annotationWaysToClose_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("cancelled");

    QTest::newRow("OK") << "ok" << false;
    // The flag is the way for the caller to tell the outcomes apart, and closing the window by its
    // button is counted with OK.
    QTest::newRow("Cancel") << "cancel" << true;
    QTest::newRow("Escape is Cancel") << "escape" << true;
    QTest::newRow("close button counts as OK") << "close" << false;
}

void GameWindowTest::annotationWaysToClose()
{
    QFETCH(QString, how);
    QFETCH(bool, cancelled);

    m_session->buffer[1] = QString();
    m_session->buffer[2] = QStringLiteral("old");
    frmAnnotate dialog(m_session->context);
    dialog.show();
    child<QPlainTextEdit>(&dialog, "txtComment")->setPlainText(QStringLiteral("edited"));
    if (how == "ok") child<QPushButton>(&dialog, "cmdOK")->click();
    if (how == "cancel") child<QPushButton>(&dialog, "cmdCancel")->click();
    if (how == "escape") QTest::keyClick(&dialog, Qt::Key_Escape);
    if (how == "close") dialog.close();
    QVERIFY(!dialog.isVisible());
    QCOMPARE(m_session->buffer.cancelled, cancelled);
    // The comment is written to its slot even after Cancel. A caller must therefore look at the
    // cancelled flag before it uses the slots.
    QCOMPARE(m_session->buffer[2].toString(), QStringLiteral("edited"));
}

void GameWindowTest::chooserReturnsTheSelectedLine_data()
{
    QTest::addColumn<QString>("choices");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QString>("closing"); // "", "close", "escape", "double click"
    QTest::addColumn<int>("chosen");

    using L = QList<int>;
    // Each choice ends with a carriage return, the last one included. What follows the final one
    // is no choice.
    const QString three = QStringLiteral("23-19\r22-18\r24-20\r");
    const QStringList threeLines{"23-19", "22-18", "24-20"};
    QTest::newRow("Enter on the preselected first line")
        << three << threeLines << L{Qt::Key_Return} << "" << 0;
    QTest::newRow("Right arrow on the second line returns 1")
        << three << threeLines << L{Qt::Key_Down, Qt::Key_Right} << "" << 1;
    QTest::newRow("close button returns the selected line")
        << three << threeLines << L{Qt::Key_Down} << "close" << 1;
    // The chooser knows no cancelling: Escape hands back the selected line, here the third, just
    // as the close button does.
    QTest::newRow("Escape returns the selected line too")
        << three << threeLines << L{Qt::Key_Down, Qt::Key_Down} << "escape" << 2;
    QTest::newRow("double click") << three << threeLines << L{} << "double click" << 2;
    QTest::newRow("text after the last carriage return is not a line")
        << QStringLiteral("9-14\r10-15\rleft over") << QStringList{"9-14", "10-15"}
        << L{Qt::Key_Down, Qt::Key_Down, Qt::Key_Return} << "" << 1;
}

void GameWindowTest::chooserReturnsTheSelectedLine()
{
    QFETCH(QString, choices);
    QFETCH(QStringList, lines);
    QFETCH(QList<int>, keys);
    QFETCH(QString, closing);
    QFETCH(int, chosen);

    m_session->buffer[1] = choices;
    // -7 is no possible line, so any valid number found afterwards has been written by the
    // chooser.
    m_session->buffer[2] = -7;
    frmGameVariation chooser(m_session->context);
    chooser.show();
    auto* list = child<QListWidget>(&chooser, "lstVariations");
    QStringList shown;
    for (int i = 0; i < list->count(); ++i) shown << list->item(i)->text();
    QCOMPARE(shown, lines);
    QCOMPARE(list->currentRow(), 0);

    list->setFocus();
    // Keys such as Return and Right already close the chooser. The closing steps below are for the
    // rows whose keys merely move the selection.
    for (int key : keys) QTest::keyClick(list, static_cast<Qt::Key>(key));
    if (closing == "close") chooser.close();
    if (closing == "escape") QTest::keyClick(list, Qt::Key_Escape);
    if (closing == "double click") {
        // The press selects the line; the double click itself is sent directly, since the
        // offscreen platform does not turn two quick presses into one.
        const QPoint third = list->visualItemRect(list->item(2)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, third);
        QMouseEvent doubleClick(QEvent::MouseButtonDblClick, third, list->viewport()->mapToGlobal(third),
                                Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list->viewport(), &doubleClick);
    }
    QVERIFY(!chooser.isVisible());
    QCOMPARE(m_session->buffer[2].toInt(), chosen);
}

void GameWindowTest::editorPlacesPiecesWithinTheRules_data()
{
    QTest::addColumn<bool>("rotated");
    QTest::addColumn<int>("piece");
    QTest::addColumn<int>("view");
    QTest::addColumn<int>("square"); // the board square that view shows
    QTest::addColumn<bool>("refused");
    QTest::addColumn<bool>("lightSquare");

    // The view and the square are both 63, the h8 corner, because the board is not rotated. It
    // lies on the last rank for Black, where a man would have become a king, so a king is accepted
    // and a man is not.
    QTest::newRow("black man on h8 refused") << false << 2 << 63 << 63 << true << false;
    QTest::newRow("black king on h8 accepted") << false << 3 << 63 << 63 << false << false;
    QTest::newRow("white man on a1 refused") << false << -2 << 0 << 0 << true << false;
    QTest::newRow("white king on a1 accepted") << false << -3 << 0 << 0 << false << false;
    // The start board already has a black man on a1, so this row places the same piece again. It
    // still counts as a change, because the editor notes the placing and does not compare the
    // boards.
    QTest::newRow("black man on a1 accepted") << false << 2 << 0 << 0 << false << false;
    QTest::newRow("empty removes a piece") << false << 0 << 0 << 0 << false << false;
    // The views 56 and 7 are the light corners a8 and h1. A click there is ignored without a
    // message, even for a piece that would be refused on a dark square of that rank.
    QTest::newRow("light square a8 ignored") << false << 2 << 56 << 56 << false << true;
    QTest::newRow("light square h1 ignored") << false << -3 << 7 << 7 << false << true;
    // The rule applies to the square and not to the place on the screen. At view 63 the rotated
    // board shows square 63 - 63 = 0, White's last rank, so the man is refused there.
    QTest::newRow("rotated: view 63 is a1, white man refused") << true << -2 << 63 << 0 << true << false;
    QTest::newRow("rotated: view 0 is h8, black man refused") << true << 2 << 0 << 63 << true << false;
    QTest::newRow("rotated: view 0 is h8, white man accepted") << true << -2 << 0 << 63 << false << false;
}

void GameWindowTest::editorPlacesPiecesWithinTheRules()
{
    QFETCH(bool, rotated);
    QFETCH(int, piece);
    QFETCH(int, view);
    QFETCH(int, square);
    QFETCH(bool, refused);
    QFETCH(bool, lightSquare);

    const Board start = boardWith({{0, piece::BlackMan}, {27, piece::WhiteKing}});
    fillEditorSlots(*m_session, start, SideBlack, rotated);
    frmEditBoard editor(m_session->context);
    editor.show();
    // The piece is chosen by its code, without the radio buttons, so the rules can be tested apart
    // from the controls.
    editor.setPieceToPlace(static_cast<PieceCode>(piece));
    QCOMPARE(editor.pieceToPlace(), static_cast<PieceCode>(piece));

    QTest::mouseClick(editor.boardView().picture(view), Qt::LeftButton);
    if (refused) {
        QCOMPARE(m_session->prompter.shown.size(), std::size_t{1});
        QCOMPARE(m_session->prompter.last().text, std::string("You cannot place men on the final rank!"));
        QCOMPARE(m_session->prompter.last().title, std::string("Error!"));
    } else {
        QVERIFY(m_session->prompter.shown.empty());
    }
    // There are three outcomes: placed, refused with a message, and ignored without one. In the
    // last two the square and the changed flag must stay as they were.
    const bool placed = !refused && !lightSquare;
    QCOMPARE(editor.board()[square], placed ? static_cast<PieceCode>(piece) : start[square]);
    QCOMPARE(editor.isChanged(), placed);
    // The drawing is compared with the editor's own board, so a refused piece may not show up on
    // the screen either.
    QCOMPARE(editor.boardView().drawnCode(square), editor.board()[square]);
    QVERIFY(editor.isVisible());
}

void GameWindowTest::editorOkChecksTheLimits_data()
{
    QTest::addColumn<QString>("board");
    QTest::addColumn<bool>("clearFirst");
    QTest::addColumn<QString>("message"); // empty: accepted

    Board thirteen = boardWith({});
    Board twelve = boardWith({});
    for (int n = 1; n <= 32; ++n) {
        const int i = indexFromStandard(n);
        if (n <= 12) {
            thirteen[i] = piece::BlackMan;
            twelve[i] = piece::BlackMan;
        }
        // The squares 20 to 32 are thirteen, one more than allowed, and 21 to 32 are twelve. The
        // second board uses kings, which shows that pieces are counted whatever their kind.
        if (n >= 20) thirteen[i] = piece::WhiteMan;
        if (n >= 21) twelve[i] = piece::WhiteKing;
    }
    QTest::newRow("cleared board") << digits(standardStartBoard()) << true
                                   << "You must place at least one piece!";
    QTest::newRow("thirteen white men")
        << digits(thirteen) << false << "You cannot have more than twelve pieces per side!";
    QTest::newRow("one black king") << digits(boardWith({{indexFromStandard(18), piece::BlackKing}})) << false
                                    << "";
    QTest::newRow("twelve a side") << digits(twelve) << false << "";
}

void GameWindowTest::editorOkChecksTheLimits()
{
    QFETCH(QString, board);
    QFETCH(bool, clearFirst);
    QFETCH(QString, message);

    m_session->buffer[0] = board;
    m_session->buffer[1] = SideBlack;
    frmEditBoard editor(m_session->context);
    editor.show();
    if (clearFirst) QTest::mouseClick(child<QPushButton>(&editor, "cmdClearBoard"), Qt::LeftButton);
    QVERIFY(!editor.isChanged());
    // Choosing the side is a change, and without one OK would hand nothing back. The accepted rows
    // need it to find their board in slot 0.
    child<QRadioButton>(&editor, "optSTM1")->click();
    QTest::mouseClick(child<QPushButton>(&editor, "cmdOK"), Qt::LeftButton);

    if (!message.isEmpty()) {
        QCOMPARE(QString::fromStdString(m_session->prompter.last().text), message);
        QCOMPARE(m_session->prompter.last().icon, MessageIcon::Exclamation);
        QVERIFY(editor.isVisible());
        // The window's close button runs the same checks: still open, nothing handed back.
        editor.close();
        QVERIFY(editor.isVisible());
        // Two messages are expected, one from OK and one from the close button.
        QCOMPARE(m_session->prompter.shown.size(), std::size_t{2});
        // Cancel skips the checks and is the way out of a board that breaks the limits. Slot 0
        // must then be empty, so the board passed in at the start is not left there to be mistaken
        // for a result.
        QTest::mouseClick(child<QPushButton>(&editor, "cmdCancel"), Qt::LeftButton);
        QVERIFY(m_session->buffer[0].toString().isEmpty());
        return;
    }
    QVERIFY(m_session->prompter.shown.empty());
    QVERIFY(!editor.isVisible());
    QCOMPARE(m_session->buffer[0].toString(), board);
    // The game was handed over with Black to move, so White in this slot comes from the radio
    // button.
    QCOMPARE(m_session->buffer[1].toInt(), SideWhite);
}

void GameWindowTest::editorHandsBackOnlyWhatWasChanged_data()
{
    QTest::addColumn<QString>("edit");  // "", "side", "piece"
    QTest::addColumn<QString>("close"); // "ok", "cancel", "escape", "close"
    QTest::addColumn<bool>("handedBack");
    QTest::addColumn<bool>("cancelled");

    // OK without a change is not the same as Cancel: the flag stays off, and it is the empty slot
    // 0 that tells the caller there is nothing to take.
    QTest::newRow("OK without change") << ""
                                       << "ok" << false << false;
    QTest::newRow("side only, OK") << "side"
                                   << "ok" << true << false;
    QTest::newRow("piece placed, OK") << "piece"
                                      << "ok" << true << false;
    QTest::newRow("piece placed, Cancel") << "piece"
                                          << "cancel" << false << true;
    QTest::newRow("piece placed, Escape") << "piece"
                                          << "escape" << false << true;
    // The close button behaves like OK and hands the changed board back, while Escape behaves like
    // Cancel.
    QTest::newRow("piece placed, close button") << "piece"
                                                << "close" << true << false;
    QTest::newRow("close button without change") << ""
                                                 << "close" << false << false;
}

void GameWindowTest::editorHandsBackOnlyWhatWasChanged()
{
    QFETCH(QString, edit);
    QFETCH(QString, close);
    QFETCH(bool, handedBack);
    QFETCH(bool, cancelled);

    const Board start = standardStartBoard();
    fillEditorSlots(*m_session, start, SideBlack);
    frmEditBoard editor(m_session->context);
    editor.show();
    Board expected = start;
    if (edit == "side") child<QRadioButton>(&editor, "optSTM1")->click();
    if (edit == "piece") {
        child<QRadioButton>(&editor, "optPiece4")->click(); // Empty
        // The board is not rotated here, so a board index can be used as a view index. Square 9
        // has a black man at the start, so emptying it is a visible change.
        QTest::mouseClick(editor.boardView().picture(indexFromStandard(9)), Qt::LeftButton);
        expected[indexFromStandard(9)] = piece::Empty;
    }
    if (close == "ok") child<QPushButton>(&editor, "cmdOK")->click();
    if (close == "cancel") child<QPushButton>(&editor, "cmdCancel")->click();
    if (close == "escape") QTest::keyClick(&editor, Qt::Key_Escape);
    if (close == "close") editor.close();

    QVERIFY(!editor.isVisible());
    QCOMPARE(m_session->buffer.cancelled, cancelled);
    // Slot 0 is the signal for the caller: a board text means that there is something to take, and
    // an empty slot that there is not.
    QCOMPARE(m_session->buffer[0].toString(), handedBack ? digits(expected) : QString());
    // The side slot keeps Black unless White was chosen, also in the rows that are cancelled or
    // left without a change.
    QCOMPARE(m_session->buffer[1].toInt(), edit == "side" ? SideWhite : SideBlack);
}

QTEST_MAIN(GameWindowTest)
#include "gamewindow_test.moc"
