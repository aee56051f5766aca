// Whole working sessions through the real main window: the menus' own actions, clicks on the
// board squares, keys in the move text, typing in the dialogs and the answers to the program's
// questions. Each scenario checks what the user sees (captions, move text, list lines, messages
// and files written) across the windows a session passes through.

#include "appcontext.h"
#include "boardpictures.h"
#include "boardview.h"
#include "database.h"
#include "frmcrownbook.h"
#include "frmeditboard.h"
#include "frmgame.h"
#include "frmgameinformation.h"
#include "frmgameslist.h"
#include "gamedocument.h"
#include "gameslistmodel.h"
#include "modaldialog.h"
#include "movetextbox.h"
#include "pdnimportcommand.h"
#include "recordbuffer.h"
#include "scriptedprompter.h"
#include "sessionflags.h"
#include "settingsfile.h"
#include "squares.h"
#include "templibrary.h"
#include "testprogram.h"
#include "whenmodal.h"
#include "windowkinds.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <memory>

using namespace cb;

namespace {

// A program over a fresh library that already knows two players, an event and a site, with a
// settings file asking for PDN-style exports with move numbers and a word processor that does
// nothing with the file it is given. Its games lists show the games as lines, the other view
// of a games list.
struct Program : test::TestProgram {
    Program()
        : TestProgram(
              "[Settings]\r\nPGN=1\r\nIncludeMoveNumbers=1\r\nIncludeBoard=0\r\nWordProcessor=true\r\n"
              "GamesListView=List\r\n",
              {1000, 760})
    {
        QDir(library.home()).mkpath(QStringLiteral("export"));
        Database& db = library.db();
        db.execute(QStringLiteral(
            R"sql(INSERT INTO "Players" ("Last Name", "First Name(s)") VALUES ('Smith', 'John'))sql"));
        db.execute(QStringLiteral(
            R"sql(INSERT INTO "Players" ("Last Name", "First Name(s)") VALUES ('Jones', 'Ann'))sql"));
        db.execute(
            QStringLiteral(R"sql(INSERT INTO "Events" ("Event Description") VALUES ('County Open'))sql"));
        db.execute(QStringLiteral(R"sql(INSERT INTO "Sites" ("Site Description") VALUES ('Leeds'))sql"));
    }

    ~Program() { setModalShow({}); }

    qint64 games() { return count(QStringLiteral(R"sql(SELECT COUNT(*) FROM "Games")sql")); }

    // File > New Game, then the moves on its board; nullptr when a step fails.
    frmGame* newGame(const QString& moves = {});
};

using test::clickSquare;

// Plays moves written "11-15 22-18 15x22" by clicking their from and to squares; false as
// soon as one is not taken into the game.
bool playOnBoard(frmGame& game, const QString& moves)
{
    for (const QString& move : moves.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList squares = move.split(QRegularExpression(QStringLiteral("[-x]")));
        const int before = game.document().moveCount();
        const int current = game.document().currentEntry();
        clickSquare(game, squares.at(0).toInt());
        clickSquare(game, squares.at(1).toInt());
        if (game.document().moveCount() == before && game.document().currentEntry() == current) return false;
    }
    return true;
}

frmGame* Program::newGame(const QString& moves)
{
    if (!choose(MenuKind::File, 0)) return nullptr;
    frmGame* game = active<frmGame>();
    return game && playOnBoard(*game, moves) ? game : nullptr;
}

// The move that the move text shows highlighted.
QString highlighted(frmGame& game)
{
    return game.moveTextBox().textCursor().selectedText();
}

using test::whenModal;

void pick(QComboBox* combo, const QString& line)
{
    const int at = combo->findText(line);
    QVERIFY2(at >= 0, qPrintable(QStringLiteral("no line \"%1\"").arg(line)));
    combo->setCurrentIndex(at);
}

// Fills the game information dialog the way the user would and presses OK.
void fillInformation(frmGameInformation& info)
{
    pick(info.combo(frmGameInformation::EventList), QStringLiteral("County Open"));
    pick(info.combo(frmGameInformation::SiteList), QStringLiteral("Leeds"));
    pick(info.combo(frmGameInformation::DayList), QStringLiteral("12"));
    pick(info.combo(frmGameInformation::MonthList), QStringLiteral("March"));
    QTest::keyClicks(info.textBox(frmGameInformation::YearBox), QStringLiteral("1995"));
    QTest::keyClicks(info.textBox(frmGameInformation::RoundBox), QStringLiteral("3"));
    pick(info.combo(frmGameInformation::BlackList), QStringLiteral("Smith,John"));
    pick(info.combo(frmGameInformation::WhiteList), QStringLiteral("Jones,Ann"));
    pick(info.combo(frmGameInformation::ResultList), QStringLiteral("1-0"));
    QTest::mouseClick(info.okButton(), Qt::LeftButton);
}

// Marks the current move with the marker line starting with `marker` and types the comment.
void annotateWith(const QString& marker, const QString& comment)
{
    whenModal([marker, comment](QWidget* dialog) {
        auto* markers = dialog->findChild<QComboBox*>(QStringLiteral("cboMarkers"));
        auto* text = dialog->findChild<QPlainTextEdit*>(QStringLiteral("txtComment"));
        QVERIFY(markers && text);
        for (int i = 0; i < markers->count(); ++i)
            if (markers->itemText(i).startsWith(marker + QLatin1Char(' '))) markers->setCurrentIndex(i);
        QTest::keyClicks(text, comment);
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
    });
}

void doubleClickLine(frmGamesList& list, int row)
{
    QListView* view = list.gamesView();
    const QRect line = view->visualRect(list.model()->index(row, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, line.center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, line.center());
}

QStringList lines(const frmGamesList& list)
{
    QStringList shown;
    for (int row = 0; row < list.model()->rowCount(); ++row)
        shown << list.model()->index(row, 0).data().toString();
    return shown;
}

const QString PlayedMoves = QStringLiteral("11-15 22-18 15x22 25x18");

} // namespace

class SessionScenarioTest : public QObject {
    Q_OBJECT

private slots:
    void gameEnteredListedReopenedChangedAndDeleted();
    void pdnFileImportedOpenedAndExported();
    void quittingWithUnsavedGamesAsksEachOnce();
    void moveTextKeysWalkTheGameAndDeleteTheRest();
    void shortcutKeysAndListKeysRunTheSession();
    void setUpPositionSavedReopenedAndExported();
    void failedSaveOnQuitKeepsTheProgramOpen();
    void playerAddedOnTheSpotAndToolbarButtons();
};

void SessionScenarioTest::gameEnteredListedReopenedChangedAndDeleted()
{
    Program p;
    QVERIFY2(p.library.ok(), qPrintable(p.library.problem()));

    // File > New Game; the Single Corner with both captures, played on the board.
    frmGame* game = p.newGame(PlayedMoves);
    QVERIFY(game);
    QCOMPARE(game->windowTitle(), QStringLiteral("New Game (Modified) "));
    QCOMPARE(game->moveTextBox().toPlainText(), QStringLiteral(" 11-15 22-18 15x22 25x18 "));

    // Back to 11-15 with the Previous item three times, then 23-19 on the board: an alternative
    // to 22-18, which the window now shows.
    for (int i = 0; i < 3; ++i) QVERIFY(p.choose(MenuKind::Game, 122));
    QCOMPARE(highlighted(*game), QStringLiteral("11-15"));
    QVERIFY(playOnBoard(*game, QStringLiteral("23-19")));
    QCOMPARE(highlighted(*game), QStringLiteral("23-19"));
    QCOMPARE(game->moveTextBox().toPlainText(), QStringLiteral(" 11-15 22-18 ( 23-19 ) 15x22 25x18 "));

    // Game > Moves > Last, then Annotate: the last capture gets a marker and a comment.
    QVERIFY(p.choose(MenuKind::Game, 121));
    QCOMPARE(highlighted(*game), QStringLiteral("25x18"));
    annotateWith(QStringLiteral("!"), QStringLiteral("the only recapture"));
    QVERIFY(p.choose(MenuKind::Game, 129));
    QCOMPARE(highlighted(*game), QStringLiteral("25x18! {the only recapture}"));

    // Game > Information, filled in completely; the caption names the players.
    setModalShow([](QDialog& dialog) {
        auto* info = qobject_cast<frmGameInformation*>(&dialog);
        QVERIFY(info);
        fillInformation(*info);
    });
    QVERIFY(p.choose(MenuKind::Game, 0));
    setModalShow({});
    QCOMPARE(game->windowTitle(), QStringLiteral("New Game (Modified)  - Smith,John v Jones,Ann"));
    const QString shownText = game->moveTextBox().toPlainText();
    QCOMPARE(shownText, QStringLiteral("[Event:County Open Site:Leeds Date:12 March 1995 Round/Game:3 "
                                       "Black:Smith,John White:Jones,Ann Result:1-0] "
                                       "11-15 22-18 ( 23-19 ) 15x22 25x18! {the only recapture} "));

    // Game > Save: nothing is missing, so no warning; the game is number 1.
    p.prompter.clear();
    QVERIFY(p.choose(MenuKind::Game, 1));
    QVERIFY(p.prompter.shown.empty());
    QCOMPARE(game->windowTitle(), QStringLiteral("Game #1  - Smith,John v Jones,Ann"));
    QCOMPARE(p.games(), 1);

    // File > Games List: one line with the players, result, date, event and site.
    QVERIFY(p.choose(MenuKind::File, 1));
    frmGamesList* list = p.active<frmGamesList>();
    QVERIFY(list);
    QCOMPARE(list->windowTitle(), QStringLiteral("Games List - 1 games"));
    QCOMPARE(lines(*list), QStringList{QStringLiteral(
                               "#1 Smith,John v Jones,Ann, 1-0, 12 March 1995, County Open, Leeds")});

    // A double click on the line opens the game in a second window showing the same text.
    doubleClickLine(*list, 0);
    frmGame* reopened = p.active<frmGame>();
    QVERIFY(reopened && reopened != game);
    QCOMPARE(reopened->windowTitle(), QStringLiteral("Game #1  - Smith,John v Jones,Ann"));
    QCOMPARE(reopened->moveTextBox().toPlainText(), shownText);

    // The reopened game goes on with 8-11 at its last trunk move and is saved: number 2.
    QVERIFY(p.choose(MenuKind::Game, 121));
    QVERIFY(playOnBoard(*reopened, QStringLiteral("8-11")));
    QCOMPARE(reopened->windowTitle(), QStringLiteral("Game #1 (Modified)  - Smith,John v Jones,Ann"));
    QVERIFY(p.choose(MenuKind::Game, 1));
    QCOMPARE(reopened->windowTitle(), QStringLiteral("Game #2  - Smith,John v Jones,Ann"));
    QCOMPARE(p.games(), 1);

    // The list was read again when the game was saved: it names game 2 without a Refresh.
    QCOMPARE(list->windowTitle(), QStringLiteral("Games List - 1 games"));
    QCOMPARE(lines(*list).value(0).left(3), QStringLiteral("#2 "));
    p.window->activateChild(*list);
    QCOMPARE(p.games(), 1);

    // Delete Game again, answered No first and then Yes.
    list->gamesView()->setCurrentIndex(list->model()->index(0, 0));
    p.prompter.clear();
    p.prompter.script({Answer::No});
    QVERIFY(p.choose(MenuKind::GamesList, 2));
    QCOMPARE(p.prompter.last().title, std::string("Confirm..."));
    QCOMPARE(p.prompter.last().text,
             "Are you sure you want to delete " + lines(*list).value(0).toStdString() + "?");
    QCOMPARE(p.games(), 1);
    p.prompter.script({Answer::Yes});
    QVERIFY(p.choose(MenuKind::GamesList, 2));
    QCOMPARE(p.games(), 0);
    QCOMPARE(list->windowTitle(), QStringLiteral("Games List - 0 games"));
    QVERIFY(lines(*list).isEmpty());

    // The window that showed game 2 keeps its game: changed and saved again, it is stored as
    // a new game with everything it showed, and the list shows it at once.
    p.window->activateChild(*reopened);
    QVERIFY(p.choose(MenuKind::Game, 121));
    QVERIFY(playOnBoard(*reopened, QStringLiteral("29-25")));
    QVERIFY(p.choose(MenuKind::Game, 1));
    QCOMPARE(reopened->windowTitle(), QStringLiteral("Game #3  - Smith,John v Jones,Ann"));
    QCOMPARE(p.count(QStringLiteral(R"sql(SELECT COUNT(*) FROM "Move Comments" WHERE "GameID" = 3)sql")), 1);
    QCOMPARE(list->windowTitle(), QStringLiteral("Games List - 1 games"));
    QCOMPARE(lines(*list).value(0).left(3), QStringLiteral("#3 "));
}

void SessionScenarioTest::pdnFileImportedOpenedAndExported()
{
    Program p;
    QVERIFY2(p.library.ok(), qPrintable(p.library.problem()));

    // Three games; the third plays a man backwards, and the fourth is never reached.
    const QString pdn = p.library.file(QStringLiteral("club.pdn"));
    {
        QFile file(pdn);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Event \"Club Night\"]\n[Round \"2\"]\n[Date \"1995.05.21\"]\n[Black \"Brown, Tom\"]\n"
                   "[White \"Green, Ed\"]\n[Result \"1-0\"]\n\n"
                   "1. 11-15 {solid} 22-18 ( 23-19 9-14 ) 2. 15x22 25x18 1-0\n\n"
                   "[Event \"Club Night\"]\n[Round \"3\"]\n[Black \"Green, Ed\"]\n[White \"Brown, Tom\"]\n"
                   "[Result \"0-1\"]\n\n1. 9-14 22-17 0-1\n\n"
                   "[Event \"Club Night\"]\n[Round \"4\"]\n[Result \"1/2-1/2\"]\n\n1. 11-15 15-11 1/2-1/2\n\n"
                   "[Event \"Club Night\"]\n[Round \"5\"]\n[Result \"1-0\"]\n\n1. 10-14 1-0\n");
    }

    // A game window open beside the import.
    frmGame* before = p.newGame();
    QVERIFY(before);

    // File > Import Game(s) > PGN... with that file: the failure, Stop, then the count.
    p.filePicker.answers.push_back(pdn.toStdString());
    p.prompter.script({Answer::Stop});
    QVERIFY(p.choose(MenuKind::Import, 1));
    QCOMPARE(p.filePicker.requests.size(), std::size_t{1});
    QCOMPARE(p.prompter.shown.size(), std::size_t{2});
    QCOMPARE(p.prompter.shown[0].title, std::string("PGN Import Error!"));
    QCOMPARE(p.prompter.shown[0].text, std::string("Illegal move (15-11) in line 22 (game #3)\r\n\r\n") +
                                           PdnImportCommand::SkipQuestion);
    QCOMPARE(p.prompter.shown[0].buttons, MessageButtons::SkipSkipAllStop);
    QCOMPARE(p.prompter.shown[1].title, std::string("Import Complete"));
    QCOMPARE(p.prompter.shown[1].text, std::string("The import was stopped after 2 games."));
    QCOMPARE(p.window->statusLabel()->text(), QStringLiteral("Ready"));
    QCOMPARE(p.games(), 2);
    QCOMPARE(p.count(QStringLiteral(
                 R"sql(SELECT COUNT(*) FROM "Players" WHERE "Last Name" IN ('Brown', 'Green'))sql")),
             2);

    // The window open before the import still tells the user about a wrong-side click.
    QCOMPARE(p.window->childWindows(), QList<ChildWindow*>{before});
    p.prompter.clear();
    clickSquare(*before, 22);
    QCOMPARE(p.prompter.texts(), std::vector<std::string>{"It's black's move!"});

    // The games list shows both, with the players and events the import added.
    QVERIFY(p.choose(MenuKind::File, 1));
    frmGamesList* list = p.active<frmGamesList>();
    QVERIFY(list);
    QCOMPARE(lines(*list),
             (QStringList{QStringLiteral("#1 Brown,Tom v Green,Ed, 1-0, 21 May 1995, Club Night"),
                          QStringLiteral("#2 Green,Ed v Brown,Tom, 0-1, Club Night")}));

    // The first game opens with its comment and its variation.
    doubleClickLine(*list, 0);
    frmGame* game = p.active<frmGame>();
    QVERIFY(game);
    QCOMPARE(game->windowTitle(), QStringLiteral("Game #1  - Brown,Tom v Green,Ed"));
    QCOMPARE(game->moveTextBox().toPlainText(),
             QStringLiteral("[Event:Club Night Date:21 May 1995 Round/Game:2 Black:Brown,Tom White:Green,Ed "
                            "Result:1-0] 11-15 {solid} 22-18 ( 23-19 9-14 ) 15x22 25x18 "));

    // Game > Export > Text: the save dialog offers export/1.txt, which is kept, and the
    // file is written in PDN style with move numbers; the status line says where it went.
    const QString exported = QDir(p.library.home()).filePath(QStringLiteral("export/1.txt"));
    p.prompter.clear();
    p.filePicker.answers.push_back(exported.toStdString());
    QVERIFY(p.choose(MenuKind::Game, 2));
    QVERIFY(p.prompter.shown.empty());
    QCOMPARE(p.filePicker.requests.back().title, std::string("Export Game"));
    QCOMPARE(QDir(QString::fromStdString(p.filePicker.requests.back().initialFolder))
                 .filePath(QString::fromStdString(p.filePicker.requests.back().fileName)),
             QDir::toNativeSeparators(exported));
    QVERIFY(!p.filePicker.requests.back().confirmOverwrite);
    QCOMPARE(p.window->statusLabel()->text(), "Game exported to " + QDir::toNativeSeparators(exported));
    QFile file(exported);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    file.close();
    QCOMPARE(written, QByteArray("[Event \"Club Night\"]\r\n[Date \"1995.05.21\"]\r\n[Round \"2\"]\r\n"
                                 "[Black \"Brown,Tom\"]\r\n[White \"Green,Ed\"]\r\n[Result \"1-0\"]\r\n\r\n"
                                 "1. 11-15 {solid} 22-18 ( 23-19 2. 9-14 ) 2. 15x22 25x18 1-0\r\n\r\n"));

    // A second export asks before overwriting; No leaves the file as it was.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("kept");
    file.close();
    p.prompter.script({Answer::No});
    p.filePicker.answers.push_back(exported.toStdString());
    QVERIFY(p.choose(MenuKind::Game, 2));
    QCOMPARE(p.prompter.texts(),
             std::vector<std::string>{"The export file " + QDir::toNativeSeparators(exported).toStdString() +
                                      " already exists! Overwrite?"});
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("kept"));
    file.close();

    // Admin > Options: the informal style. The next export uses it; Yes overwrites.
    whenModal([](QWidget* dialog) {
        dialog->findChild<QRadioButton*>(QStringLiteral("optStyle0"))->click();
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
    });
    QVERIFY(p.choose(MenuKind::Admin, 6));
    p.prompter.clear();
    p.prompter.script({Answer::Yes});
    p.filePicker.answers.push_back(exported.toStdString());
    QVERIFY(p.choose(MenuKind::Game, 2));
    QCOMPARE(p.prompter.shown.size(), std::size_t{1});
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(),
             QByteArray("Event:Club Night\r\nDate:21 May 1995\r\nRound/Game:2\r\n"
                        "Black:Brown,Tom\r\nWhite:Green,Ed\r\nResult:1-0\r\n\r\n"
                        "1. 11-15 {solid} 22-18 ( 23-19 2. 9-14 ) 2. 15x22 25x18 1-0\r\n\r\n"));
}

void SessionScenarioTest::quittingWithUnsavedGamesAsksEachOnce()
{
    Program p;
    QVERIFY2(p.library.ok(), qPrintable(p.library.problem()));

    // A stored game, opened from the list and changed; then a new game with two moves, and an
    // unchanged new game on top.
    QVERIFY(p.newGame(QStringLiteral("11-15")));
    setModalShow([](QDialog& dialog) { fillInformation(*qobject_cast<frmGameInformation*>(&dialog)); });
    QVERIFY(p.choose(MenuKind::Game, 0));
    setModalShow({});
    QVERIFY(p.choose(MenuKind::Game, 1));
    QVERIFY(p.window->closeAll());
    QVERIFY(p.choose(MenuKind::File, 1));
    doubleClickLine(*p.active<frmGamesList>(), 0);
    frmGame* stored = p.active<frmGame>();
    QVERIFY(stored);
    QVERIFY(p.choose(MenuKind::Game, 121));
    QVERIFY(playOnBoard(*stored, QStringLiteral("23-19")));
    QVERIFY(p.newGame(QStringLiteral("9-14 22-17")));
    QVERIFY(p.newGame());

    // File > Exit. Each changed game asks once, the last active first; the new game is saved
    // (the warning about missing information and the dialog, cancelled, come first), the
    // stored game's change is dropped. The unchanged window and the list ask nothing.
    QStringList asked;
    setModalShow([&](QDialog& dialog) {
        asked << dialog.windowTitle();
        dialog.reject();
    });
    p.prompter.script({Answer::Yes, Answer::Ok, Answer::No});
    QVERIFY(p.choose(MenuKind::File, 6));
    setModalShow({});
    QCOMPARE(p.prompter.texts(),
             (std::vector<std::string>{"Save game changes?",
                                       "You are STRONGLY advised to provide as much game information as "
                                       "possible before saving, as this can subsequently be used for "
                                       "retrieving the game!",
                                       "Save game changes?"}));
    QCOMPARE(asked, QStringList{QStringLiteral("Game Information")});
    QVERIFY(p.window->childWindows().isEmpty());
    QVERIFY(!p.window->isVisible());

    // Kept: the stored game as it was (one move) and the new game with its two moves.
    QCOMPARE(p.games(), 2);
    QCOMPARE(p.count(QStringLiteral(
                 R"sql(SELECT length("Initial Position/Moves") FROM "Games" WHERE "GameID" = 1)sql")),
             3);
    QCOMPARE(p.count(QStringLiteral(
                 R"sql(SELECT length("Initial Position/Moves") FROM "Games" WHERE "GameID" = 2)sql")),
             5);
}

void SessionScenarioTest::moveTextKeysWalkTheGameAndDeleteTheRest()
{
    Program p;
    QVERIFY2(p.library.ok(), qPrintable(p.library.problem()));
    // 11-15 22-18 15x22 25x18 with 24-20 8-11 as the alternative to 22-18.
    frmGame* game = p.newGame(PlayedMoves);
    QVERIFY(game);
    QVERIFY(p.choose(MenuKind::Game, 120));
    QVERIFY(p.choose(MenuKind::Game, 123));
    QVERIFY(playOnBoard(*game, QStringLiteral("24-20 8-11")));
    const QString fullText = QStringLiteral(" 11-15 22-18 ( 24-20 8-11 ) 15x22 25x18 ");
    QCOMPARE(game->moveTextBox().toPlainText(), fullText);
    // Taken as unchanged from here, so that the caption shows what the deletion changes.
    game->document().setModified(false);
    game->UpdateCaption();

    MoveTextBox& text = game->moveTextBox();
    QTest::keyClick(&text, Qt::Key_End);
    QCOMPARE(highlighted(*game), QStringLiteral("25x18"));
    QTest::keyClick(&text, Qt::Key_Home);
    QCOMPARE(game->document().currentEntry(), 0);
    QVERIFY(game->document().board() == standardStartBoard());
    QTest::keyClick(&text, Qt::Key_Right);
    QCOMPARE(highlighted(*game), QStringLiteral("11-15"));

    // Right at the branch offers the continuation and the alternative; the user takes the
    // alternative with the arrow keys and Enter.
    QStringList offered;
    whenModal([&](QWidget* dialog) {
        auto* choices = dialog->findChild<QListWidget*>(QStringLiteral("lstVariations"));
        QVERIFY(choices);
        for (int i = 0; i < choices->count(); ++i) offered << choices->item(i)->text();
        QTest::keyClick(choices, Qt::Key_Down);
        QTest::keyClick(choices, Qt::Key_Return);
    });
    QTest::keyClick(&text, Qt::Key_Right);
    QCOMPARE(offered, (QStringList{QStringLiteral("22-18"), QStringLiteral("24-20")}));
    QCOMPARE(highlighted(*game), QStringLiteral("24-20"));
    QTest::keyClick(&text, Qt::Key_Down);
    QCOMPARE(highlighted(*game), QStringLiteral("8-11"));
    // Back along the list: to the alternative's first move, then to the move it replaces.
    QTest::keyClick(&text, Qt::Key_Left);
    QCOMPARE(highlighted(*game), QStringLiteral("24-20"));
    QTest::keyClick(&text, Qt::Key_Up);
    QCOMPARE(highlighted(*game), QStringLiteral("22-18"));
    QCOMPARE(game->document().board()[static_cast<std::size_t>(indexFromStandard(18))], piece::WhiteMan);

    // Typing does not change the move text.
    QTest::keyClicks(&text, QStringLiteral("x1"));
    QCOMPARE(text.toPlainText(), fullText);

    // Delete at 8-11 inside the alternative: No keeps everything; Yes removes the rest of the
    // alternative only, and the window shows 24-20 with its board.
    QTest::keyClick(&text, Qt::Key_End);
    QTest::keyClick(&text, Qt::Key_Left);
    QTest::keyClick(&text, Qt::Key_Left);
    QCOMPARE(highlighted(*game), QStringLiteral("8-11"));
    p.prompter.script({Answer::No});
    QTest::keyClick(&text, Qt::Key_Delete);
    QCOMPARE(p.prompter.texts(),
             std::vector<std::string>{"This will delete the remainder of the current variation "
                                      "and all of its sub-variations! Are you sure you want to "
                                      "proceed?"});
    QCOMPARE(text.toPlainText(), fullText);
    QCOMPARE(game->windowTitle(), QStringLiteral("New Game "));
    p.prompter.script({Answer::Yes});
    QTest::keyClick(&text, Qt::Key_Delete);
    QCOMPARE(text.toPlainText(), QStringLiteral(" 11-15 22-18 ( 24-20 ) 15x22 25x18 "));
    QCOMPARE(highlighted(*game), QStringLiteral("24-20"));
    QCOMPARE(game->windowTitle(), QStringLiteral("New Game (Modified) "));
    QCOMPARE(game->document().board()[static_cast<std::size_t>(indexFromStandard(20))], piece::WhiteMan);
    QCOMPARE(game->document().board()[static_cast<std::size_t>(indexFromStandard(8))], piece::BlackMan);

    // The menu's Delete item asks the same question.
    p.prompter.clear();
    QVERIFY(p.choose(MenuKind::Game, 126));
    QCOMPARE(p.prompter.shown.size(), std::size_t{1});
    QCOMPARE(text.toPlainText(), QStringLiteral(" 11-15 22-18 ( 24-20 ) 15x22 25x18 "));
}

void SessionScenarioTest::shortcutKeysAndListKeysRunTheSession()
{
    Program p;
    QVERIFY2(p.library.ok(), qPrintable(p.library.problem()));
    p.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(p.window.get()));
    const auto press = [&](int key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier) {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : p.window.get();
        QTest::keyClick(target, static_cast<Qt::Key>(key), modifiers);
    };

    // Ctrl+N, two moves, Ctrl+I to fill the information, Ctrl+S to save.
    press(Qt::Key_N);
    frmGame* game = p.active<frmGame>();
    QVERIFY(game);
    QVERIFY(playOnBoard(*game, QStringLiteral("11-15 23-19")));
    whenModal([](QWidget* dialog) {
        auto* info = qobject_cast<frmGameInformation*>(dialog);
        QVERIFY(info);
        fillInformation(*info);
    });
    press(Qt::Key_I);
    QCOMPARE(game->windowTitle(), QStringLiteral("New Game (Modified)  - Smith,John v Jones,Ann"));
    // The window system gives the main window back its activation when the dialog goes (the
    // offscreen platform leaves that to the program); its focus is the move text again.
    p.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(p.window.get()));
    QCOMPARE(QApplication::focusWidget(), &game->moveTextBox());
    press(Qt::Key_S);
    QCOMPARE(game->windowTitle(), QStringLiteral("Game #1  - Smith,John v Jones,Ann"));
    QVERIFY(p.prompter.shown.empty());

    // The keys still reach the move text: Home and Right walk the saved game.
    QCOMPARE(QApplication::focusWidget(), &game->moveTextBox());
    press(Qt::Key_Home, Qt::NoModifier);
    QCOMPARE(game->document().currentEntry(), 0);
    press(Qt::Key_Right, Qt::NoModifier);
    QCOMPARE(highlighted(*game), QStringLiteral("11-15"));

    // Ctrl+L opens the list; Ctrl+S there saves nothing and asks nothing.
    press(Qt::Key_L);
    frmGamesList* list = p.active<frmGamesList>();
    QVERIFY(list);
    QCOMPARE(QApplication::focusWidget(), list->gamesView());
    press(Qt::Key_S);
    QVERIFY(p.prompter.shown.empty());
    QCOMPARE(p.active<frmGamesList>(), list);

    // The list's one line shows the focus; Enter opens it at its start.
    QCOMPARE(list->gamesView()->currentIndex().row(), 0);
    QTest::keyClick(list->gamesView(), Qt::Key_Return, Qt::NoModifier);
    frmGame* opened = p.active<frmGame>();
    QVERIFY(opened && opened != game);
    QCOMPARE(opened->windowTitle(), QStringLiteral("Game #1  - Smith,John v Jones,Ann"));
    QCOMPARE(opened->document().currentEntry(), 0);

    // Back in the list, Delete asks and deletes.
    p.window->activateChild(*list);
    QCOMPARE(QApplication::focusWidget(), list->gamesView());
    p.prompter.script({Answer::Yes});
    QTest::keyClick(list->gamesView(), Qt::Key_Delete, Qt::NoModifier);
    QCOMPARE(p.prompter.texts(),
             std::vector<std::string>{"Are you sure you want to delete #1 Smith,John v Jones,Ann, "
                                      "1-0, 12 March 1995, County Open, Leeds?"});
    QCOMPARE(list->windowTitle(), QStringLiteral("Games List - 0 games"));
    QCOMPARE(p.games(), 0);
}

void SessionScenarioTest::setUpPositionSavedReopenedAndExported()
{
    Program p;
    QVERIFY2(p.library.ok(), qPrintable(p.library.problem()));
    frmGame* game = p.newGame();
    QVERIFY(game);

    // Game > Board > Edit: a cleared board with two black men, a white man and a white king,
    // White to move, each piece chosen and placed by clicks.
    whenModal([](QWidget* dialog) {
        auto* editor = qobject_cast<frmEditBoard*>(dialog);
        QVERIFY(editor);
        QTest::mouseClick(editor->findChild<QPushButton*>(QStringLiteral("cmdClearBoard")), Qt::LeftButton);
        const auto place = [&](const char* option, std::initializer_list<int> squares) {
            editor->findChild<QRadioButton*>(QString::fromLatin1(option))->click();
            for (int n : squares) {
                QLabel* square = editor->boardView().picture(indexFromStandard(n));
                QTest::mouseClick(square, Qt::LeftButton, {}, square->rect().center());
            }
        };
        place("optPiece0", {5, 6});
        place("optPiece2", {27});
        place("optPiece3", {14});
        editor->findChild<QRadioButton*>(QStringLiteral("optSTM1"))->click();
        QTest::mouseClick(editor->findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
    });
    QVERIFY(p.choose(MenuKind::Game, 103));
    QCOMPARE(game->windowTitle(), QStringLiteral("New Game (Modified) "));
    const Board start = game->document().board();
    QVERIFY(playOnBoard(*game, QStringLiteral("27-23 5-9")));

    // Saved without information (the warning, the dialog cancelled) and opened from the list:
    // the window starts at the set-up position with White to move.
    setModalShow([](QDialog& dialog) { dialog.reject(); });
    QVERIFY(p.choose(MenuKind::Game, 1));
    setModalShow({});
    QCOMPARE(game->windowTitle(), QStringLiteral("Game #1 "));
    QVERIFY(p.choose(MenuKind::File, 1));
    doubleClickLine(*p.active<frmGamesList>(), 0);
    frmGame* again = p.active<frmGame>();
    QVERIFY(again && again != game);
    QCOMPARE(again->moveTextBox().toPlainText(), QStringLiteral(" 27-23 5-9 "));
    QVERIFY(again->document().board() == start);
    QCOMPARE(again->document().sideToMove(), 1);

    // Game > Export: the set-up tags, the start diagram in the checker font's default glyphs
    // (square 32 at the top left, Black's men on 5 and 6 at the bottom), White's first move
    // numbered "1...".
    p.prompter.clear();
    p.filePicker.answers.push_back(
        QDir(p.library.home()).filePath(QStringLiteral("export/1.txt")).toStdString());
    QVERIFY(p.choose(MenuKind::Game, 2));
    QVERIFY(p.prompter.shown.empty());
    QFile file(QDir(p.library.home()).filePath(QStringLiteral("export/1.txt")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("[Result \"*\"]\r\n[SetUp \"1\"]\r\n[FEN \"W:WK14,27:B5,6\"]\r\n\r\n"
                                        "{\r\n"
                                        "QRRRRRRRRS\r\n"
                                        "TF #2F #1F #0F @9U\r\n"
                                        "T @8Fb@7F @6F @5FU\r\n"
                                        "TF @4F @3F @2F @1U\r\n"
                                        "T @0F !9F !8F !7FU\r\n"
                                        "TF !6F !5Fd!4F !3U\r\n"
                                        "T !2F !1F !0F 9FU\r\n"
                                        "TF 8F 7Fa6Fa5U\r\n"
                                        "T 4F 3F 2F 1FU\r\n"
                                        "VWWWWWWWWX\r\n"
                                        "}\r\n"
                                        "1... 27-23 2. 5-9 *\r\n\r\n"));
}

void SessionScenarioTest::failedSaveOnQuitKeepsTheProgramOpen()
{
    Program p;
    QVERIFY2(p.library.ok(), qPrintable(p.library.problem()));
    frmGame* game = p.newGame(QStringLiteral("11-15"));
    QVERIFY(game);
    // The position index cannot be written: the library's engine refuses the save.
    QVERIFY(
        p.library.db().execute(QStringLiteral(R"sql(ALTER TABLE "Positions" RENAME TO "Moved Away")sql")));

    // File > Exit, Yes to the question: the engine's message, and the game stays open.
    setModalShow([](QDialog& dialog) { dialog.reject(); });
    p.prompter.script({Answer::Yes, Answer::Ok, Answer::Ok});
    QVERIFY(p.choose(MenuKind::File, 6));
    setModalShow({});
    QCOMPARE(p.prompter.shown.size(), std::size_t{3});
    QCOMPARE(p.prompter.shown[2].title, std::string("Error!"));
    QVERIFY(p.prompter.shown[2].text.find("Positions") != std::string::npos);
    QVERIFY(p.window->isVisible());
    QCOMPARE(p.window->childWindows().size(), 1);
    QCOMPARE(game->windowTitle(), QStringLiteral("New Game (Modified) "));
    QCOMPARE(p.games(), 0);

    // Exit again, No this time: the program closes.
    p.prompter.clear();
    p.prompter.script({Answer::No});
    QVERIFY(p.choose(MenuKind::File, 6));
    QCOMPARE(p.prompter.texts(), std::vector<std::string>{"Save game changes?"});
    QVERIFY(!p.window->isVisible());
}

void SessionScenarioTest::playerAddedOnTheSpotAndToolbarButtons()
{
    Program p;
    QVERIFY2(p.library.ok(), qPrintable(p.library.problem()));
    QTest::mouseClick(p.window->toolbarButton(0), Qt::LeftButton);
    frmGame* game = p.active<frmGame>();
    QVERIFY(game);
    QVERIFY(playOnBoard(*game, QStringLiteral("11-15 23-19")));

    // The information dialog from its toolbar button: Black chosen from the list, White added
    // with "+" beside it through the player editor, typed in there.
    QString whiteShown;
    setModalShow([&](QDialog& dialog) {
        if (auto* info = qobject_cast<frmGameInformation*>(&dialog)) {
            pick(info->combo(frmGameInformation::BlackList), QStringLiteral("Smith,John"));
            QTest::mouseClick(info->addButton(frmGameInformation::AddWhite), Qt::LeftButton);
            whiteShown = info->combo(frmGameInformation::WhiteList)->currentText();
            QCOMPARE(info->combo(frmGameInformation::BlackList)->currentText(), QStringLiteral("Smith,John"));
            QTest::mouseClick(info->okButton(), Qt::LeftButton);
            return;
        }
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Add Player Information"));
        QTest::keyClicks(dialog.findChild<QLineEdit*>(QStringLiteral("txtInformation0")),
                         QStringLiteral("Young"));
        QTest::keyClicks(dialog.findChild<QLineEdit*>(QStringLiteral("txtInformation1")),
                         QStringLiteral("Ann"));
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
    });
    QTest::mouseClick(p.window->toolbarButton(4), Qt::LeftButton);
    setModalShow({});
    QCOMPARE(whiteShown, QStringLiteral("Young,Ann"));
    QCOMPARE(game->windowTitle(), QStringLiteral("New Game (Modified)  - Smith,John v Young,Ann"));

    // Previous Move and Save from the toolbar; the save still warns about the missing event,
    // site, date, round and result, and the dialog it opens is left with Cancel.
    QTest::mouseClick(p.window->toolbarButton(7), Qt::LeftButton);
    QCOMPARE(highlighted(*game), QStringLiteral("11-15"));
    setModalShow([](QDialog& dialog) { dialog.reject(); });
    QTest::mouseClick(p.window->toolbarButton(5), Qt::LeftButton);
    setModalShow({});
    QCOMPARE(p.prompter.last().title, std::string("Warning!"));
    QCOMPARE(game->windowTitle(), QStringLiteral("Game #1  - Smith,John v Young,Ann"));
    QCOMPARE(highlighted(*game), QStringLiteral("11-15"));

    // The list names the new player; its toolbar Delete button deletes after the question.
    QTest::mouseClick(p.window->toolbarButton(1), Qt::LeftButton);
    frmGamesList* list = p.active<frmGamesList>();
    QVERIFY(list);
    QCOMPARE(lines(*list), QStringList{QStringLiteral("#1 Smith,John v Young,Ann")});
    list->gamesView()->setCurrentIndex(list->model()->index(0, 0));
    p.prompter.clear();
    p.prompter.script({Answer::Yes});
    QTest::mouseClick(p.window->toolbarButton(13), Qt::LeftButton);
    QCOMPARE(p.prompter.texts(),
             std::vector<std::string>{"Are you sure you want to delete #1 Smith,John v Young,Ann?"});
    QCOMPARE(list->windowTitle(), QStringLiteral("Games List - 0 games"));

    // The game window's own close button on a changed game asks; No closes it unsaved.
    p.window->activateChild(*game);
    QVERIFY(playOnBoard(*game, QStringLiteral("22-18")));
    p.prompter.clear();
    p.prompter.script({Answer::No});
    auto* frame = qobject_cast<QMdiSubWindow*>(game->parentWidget());
    QVERIFY(frame);
    frame->close();
    QCOMPARE(p.prompter.texts(), std::vector<std::string>{"Save game changes?"});
    QCOMPARE(p.window->childWindows(), QList<ChildWindow*>{list});
    QCOMPARE(p.games(), 0);
}

QTEST_MAIN(SessionScenarioTest)
#include "sessionscenario_test.moc"
