// Working sessions around the library's reference data, the games lists' filter and sort, the
// Options and the Window menu, through the real main window: its menus' own actions, toolbar
// buttons, keys, the dialogs the user fills in and the answers to the program's questions. Each
// session checks what the user sees across the windows it passes through, and what the settings
// file keeps for the next start of the program.

#include "appcontext.h"
#include "boardpictures.h"
#include "database.h"
#include "frmcrownbook.h"
#include "frmgame.h"
#include "frmgameinformation.h"
#include "frmgamesfilter.h"
#include "frmgameslist.h"
#include "frmgamessort.h"
#include "frmreferencelist.h"
#include "gamedocument.h"
#include "gameslistmodel.h"
#include "helpwindow.h"
#include "modaldialog.h"
#include "movetextbox.h"
#include "scriptedprompter.h"
#include "settingsfile.h"
#include "squares.h"
#include "templibrary.h"
#include "testprogram.h"
#include "whenmodal.h"
#include "windowkinds.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQueryModel>
#include <QTextBrowser>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <memory>

using namespace cb;
using test::whenModal;

namespace {

// A club's games: four games between four players at two events over three years, one
// with a site. Imported through File > Import Game(s) > PGN..., they are games 1 to 4.
const QByteArray ClubGames = "[Event \"County Open\"]\n[Site \"Leeds\"]\n[Date \"1995.03.12\"]\n"
                             "[Black \"Smith, John\"]\n[White \"Jones, Ann\"]\n[Result \"1-0\"]\n\n"
                             "1. 11-15 23-19 1-0\n\n"
                             "[Event \"Club Night\"]\n[Date \"1996.05.21\"]\n"
                             "[Black \"Jones, Ann\"]\n[White \"Brown, Tom\"]\n[Result \"0-1\"]\n\n"
                             "1. 9-14 22-17 0-1\n\n"
                             "[Event \"County Open\"]\n[Date \"1995\"]\n"
                             "[Black \"Brown, Tom\"]\n[White \"Smith, John\"]\n[Result \"1/2-1/2\"]\n\n"
                             "1. 11-16 24-20 1/2-1/2\n\n"
                             "[Event \"Club Night\"]\n[Date \"1997.01.04\"]\n"
                             "[Black \"Green, Ed\"]\n[White \"Smith, John\"]\n[Result \"1-0\"]\n\n"
                             "1. 10-14 22-18 1-0\n";

const QString Game1 = QStringLiteral("#1 Smith,John v Jones,Ann, 1-0, 12 March 1995, County Open, Leeds");
const QString Game2 = QStringLiteral("#2 Jones,Ann v Brown,Tom, 0-1, 21 May 1996, Club Night");
const QString Game3 = QStringLiteral("#3 Brown,Tom v Smith,John, 1/2-1/2, 1995, County Open");
const QString Game4 = QStringLiteral("#4 Green,Ed v Smith,John, 1-0, 4 January 1997, Club Night");

// What Game > Export writes in the informal style with a board and no move numbers, for a game
// of Smith against an unspecified White with 11-15 23-19, shown at 11-15: the labelled header
// lines, an empty line, the moves with the diagram of the position after the current move in
// the checker font's default glyphs (square 32 top left, Black's men at the bottom), the
// result, and the file's own line end.
const QByteArray InformalExport = "Event:County Open\r\n"
                                  "Date:12 March 1995\r\n"
                                  "Round/Game:3\r\n"
                                  "Black:Smith,John\r\n"
                                  "White:Not Specified\r\n"
                                  "Result:1-0\r\n"
                                  "Notes:Board 2\r\n"
                                  "\r\n"
                                  "11-15 \r\n"
                                  "QRRRRRRRRS\r\n"
                                  "TFb#2Fb#1Fb#0Fb@9U\r\n"
                                  "Tb@8Fb@7Fb@6Fb@5FU\r\n"
                                  "TFb@4Fb@3Fb@2Fb@1U\r\n"
                                  "T @0F !9F !8F !7FU\r\n"
                                  "TF !6Fa!5F !4F !3U\r\n"
                                  "Ta!2F !1Fa!0Fa9FU\r\n"
                                  "TFa8Fa7Fa6Fa5U\r\n"
                                  "Ta4Fa3Fa2Fa1FU\r\n"
                                  "VWWWWWWWWX\r\n"
                                  "23-19 1-0\r\n"
                                  "\r\n";

// The program over a fresh library, with a word processor that does nothing with the file it
// is given; its games lists show the games as lines, the other view of a games list.
struct Program : test::TestProgram {
    explicit Program(
        const QByteArray& settingsText = "[Settings]\r\nWordProcessor=true\r\nGamesListView=List\r\n")
        : TestProgram(settingsText, {1000, 760})
    {
        QDir(library.home()).mkpath(QStringLiteral("export"));
    }

    ~Program() { setModalShow({}); }

    // File > Import Game(s) > PGN... with the club's games; true when all four came in.
    bool importClubGames()
    {
        const QString path = library.file(QStringLiteral("club.pdn"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(ClubGames) != ClubGames.size()) return false;
        file.close();
        filePicker.answers.push_back(path.toStdString());
        const bool chosen = choose(MenuKind::Import, 1);
        const bool complete = prompter.texts() == std::vector<std::string>{"4 games imported."};
        prompter.clear();
        return chosen && complete;
    }

    // The titles the menu bar shows, left to right.
    QStringList visibleTitles() const
    {
        QStringList titles;
        for (const QAction* action : window->menuBar()->actions())
            if (action->isVisible()) titles << action->text();
        return titles;
    }

    // The toolbar buttons shown, by index.
    QList<int> visibleButtons() const
    {
        QList<int> shown;
        for (int i = 0; i < ToolbarButtonCount; ++i)
            if (!window->toolbarButton(i)->isHidden()) shown << i;
        return shown;
    }

    // The values of keys of [Settings], separated by blanks.
    QString settingValues(const QStringList& keys)
    {
        QStringList values;
        for (const QString& key : keys) values << settings.ReadSetting("Settings", key, "<absent>");
        return values.join(QLatin1Char(' '));
    }
};

QStringList lines(const QAbstractItemModel& model)
{
    QStringList shown;
    for (int row = 0; row < model.rowCount(); ++row) shown << model.index(row, 0).data().toString();
    return shown;
}

QStringList lines(const frmGamesList& list)
{
    return lines(*list.model());
}

QStringList lines(const frmReferenceList& list)
{
    return lines(*list.model());
}

// Clicks the line showing `text` in a list view; false when there is none.
bool clickLine(QListView* view, const QString& text)
{
    const QModelIndexList found = view->model()->match(view->model()->index(0, view->modelColumn()),
                                                       Qt::DisplayRole, text, 1, Qt::MatchExactly);
    if (found.isEmpty()) return false;
    view->scrollTo(found.first());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(found.first()).center());
    return view->currentIndex() == found.first();
}

QString currentLine(const QListView* view)
{
    return view->currentIndex().data().toString();
}

// Replaces the text of a line box the way the user would: select it all, type over it.
void retype(QLineEdit* box, const QString& text)
{
    QVERIFY(box);
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClicks(box, text);
}

QLineEdit* editorField(QWidget* dialog, int index)
{
    return dialog->findChild<QLineEdit*>(QStringLiteral("txtInformation%1").arg(index));
}

void pressOk(QWidget* dialog)
{
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
}

// The entries of a filter list chosen by clicks (with the list's own multiple selection).
void clickEntries(QListWidget* list, const QStringList& texts)
{
    for (const QString& text : texts) {
        const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
        QVERIFY2(!found.isEmpty(), qPrintable(QStringLiteral("no entry \"%1\"").arg(text)));
        list->scrollToItem(found.first());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found.first()).center());
    }
}

QStringList chosenEntries(const QListWidget* list)
{
    QStringList chosen;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected()) chosen << list->item(i)->text();
    return chosen;
}

// The window list at the end of the Window menu as the menu shows it when it opens, the
// active window's entry marked "* ".
QStringList windowList(frmCrownbook& window)
{
    emit window.menus().menu(MenuKind::Window)->aboutToShow();
    QStringList entries;
    for (const QAction* entry : window.windowListActions())
        entries << (entry->isChecked() ? QStringLiteral("* ") : QString()) + entry->text();
    return entries;
}

// Runs `act` on the modal dialog that the next call opens, shown as the program shows it.
void inDialog(std::function<void(QDialog&)> act)
{
    whenModal([act = std::move(act)](QWidget* shown) {
        auto* dialog = qobject_cast<QDialog*>(shown);
        QVERIFY(dialog);
        act(*dialog);
    });
}

QByteArray fileText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Plays moves given by their standard square numbers with clicks on the window's board (a
// board turned half round maps views to squares and squares to views alike).
bool playOnBoard(frmGame& game, std::initializer_list<std::pair<int, int>> moves)
{
    for (const auto& [from, to] : moves) {
        const int before = game.document().moveCount();
        for (int square : {from, to})
            game.imgBoard_Click(viewToBoard(indexFromStandard(square), game.document().rotated()));
        if (game.document().moveCount() == before) return false;
    }
    return true;
}

// The program's folder made a whole installation (board pictures, a library that knows a
// player and an event); each start() is the program started on it again, with the real
// start-up (placement, library, first activation) and, when its main window closes, the real
// shutdown.
struct Installation : Program {
    Installation()
    {
        window.reset();
        for (int i = 0; i < BoardPictures::Count; ++i)
            BoardPictures::draw(static_cast<BoardPicture>(i), 32)
                .save(library.file(BoardPictures::fileNames()[static_cast<std::size_t>(i)]), "BMP");
        Database& db = library.db();
        db.execute(QStringLiteral(
            R"sql(INSERT INTO "Players" ("Last Name", "First Name(s)") VALUES ('Smith', 'John'))sql"));
        db.execute(
            QStringLiteral(R"sql(INSERT INTO "Events" ("Event Description") VALUES ('County Open'))sql"));
        db.close();
    }

    // The program started again, its main window shown and active; nullptr when the start-up
    // ended the program. The window of the start before is gone.
    frmCrownbook* start()
    {
        window.reset();
        window = std::make_unique<frmCrownbook>(context, StartUpHooks{});
        registerWindowKinds(*window);
        window->startUp().setTemplateCopyFolder(library.file(QStringLiteral("appdata")));
        window->startUp().setScreenSize(QSize(1200, 900));
        if (!window->load()) return nullptr;
        window->show();
        window->activateWindow();
        return QTest::qWaitForWindowActive(window.get()) ? window.get() : nullptr;
    }
};

} // namespace

class AdminSessionTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void playerRenamedWhileGamesUseHim();
    void resultsAndMarkersInUse();
    void filteredAndSortedListsByMenuAndKeys();
    void optionsAndPlacementReachTheNextStart();
    void windowMenuOverRealChildren();
};

void AdminSessionTest::playerRenamedWhileGamesUseHim()
{
    Program p;
    QVERIFY2(p.library.ok(), qPrintable(p.library.problem()));
    QVERIFY(p.importClubGames());

    // The full list, and game 1 opened from it with Enter.
    QVERIFY(p.choose(MenuKind::File, 1));
    frmGamesList* list = p.active<frmGamesList>();
    QVERIFY(list);
    QCOMPARE(lines(*list), (QStringList{Game1, Game2, Game3, Game4}));
    QVERIFY(clickLine(list->gamesView(), Game1));
    QTest::keyClick(list->gamesView(), Qt::Key_Return);
    frmGame* game = p.active<frmGame>();
    QVERIFY(game);
    QCOMPARE(game->windowTitle(), QStringLiteral("Game #1  - Smith,John v Jones,Ann"));

    // Admin > Players: every player in name order, the not-specified one first.
    QVERIFY(p.choose(MenuKind::Admin, 2));
    auto* players = p.active<frmReferenceList>();
    QVERIFY(players);
    QCOMPARE(players->windowTitle(), QStringLiteral("Players"));
    QCOMPARE(p.visibleTitles().last(), QStringLiteral("&Players"));
    QCOMPARE(lines(*players),
             (QStringList{"<Not Specified>", "Brown,Tom", "Green,Ed", "Jones,Ann", "Smith,John"}));

    // Smith plays in three games: the Delete key is refused with the in-use message.
    QVERIFY(clickLine(players->list(), QStringLiteral("Smith,John")));
    QTest::keyClick(players->list(), Qt::Key_Delete);
    QCOMPARE(p.prompter.texts(), std::vector<std::string>{"You cannot delete this player information as it "
                                                          "is used in one or more games!"});
    QCOMPARE(p.prompter.last().title, std::string("Error!"));
    QCOMPARE(lines(*players).size(), 5);

    // Edit from the toolbar: the editor shows the row; the last name is typed over.
    QString shownTitle;
    QStringList shownFields;
    setModalShow([&](QDialog& dialog) {
        shownTitle = dialog.windowTitle();
        shownFields = QStringList{editorField(&dialog, 0)->text(), editorField(&dialog, 1)->text()};
        retype(editorField(&dialog, 0), QStringLiteral("Smythe"));
        pressOk(&dialog);
    });
    QTest::mouseClick(p.window->toolbarButton(15), Qt::LeftButton);
    setModalShow({});
    QCOMPARE(shownTitle, QStringLiteral("Edit Player Information"));
    QCOMPARE(shownFields, (QStringList{"Smith", "John"}));
    QCOMPARE(lines(*players),
             (QStringList{"<Not Specified>", "Brown,Tom", "Green,Ed", "Jones,Ann", "Smythe,John"}));
    QCOMPARE(currentLine(players->list()), QStringLiteral("Smythe,John"));

    // The games list shows the new name once refreshed from its toolbar button.
    p.window->activateChild(*list);
    QCOMPARE(lines(*list).first(), Game1);
    QTest::mouseClick(p.window->toolbarButton(14), Qt::LeftButton);
    QCOMPARE(lines(*list), (QStringList{"#1 Smythe,John v Jones,Ann, 1-0, 12 March 1995, County Open, Leeds",
                                        Game2, "#3 Brown,Tom v Smythe,John, 1/2-1/2, 1995, County Open",
                                        "#4 Green,Ed v Smythe,John, 1-0, 4 January 1997, Club Night"}));

    // The open game window keeps the name it read until its information is taken again: the
    // dialog offers the new name for Black, and OK puts it in the caption.
    p.window->activateChild(*game);
    QCOMPARE(game->windowTitle(), QStringLiteral("Game #1  - Smith,John v Jones,Ann"));
    QString blackShown;
    setModalShow([&](QDialog& dialog) {
        auto* info = qobject_cast<frmGameInformation*>(&dialog);
        QVERIFY(info);
        blackShown = info->combo(frmGameInformation::BlackList)->currentText();
        QTest::mouseClick(info->okButton(), Qt::LeftButton);
    });
    QVERIFY(p.choose(MenuKind::Game, 0));
    setModalShow({});
    QCOMPARE(blackShown, QStringLiteral("Smythe,John"));
    QCOMPARE(game->windowTitle(), QStringLiteral("Game #1 (Modified)  - Smythe,John v Jones,Ann"));

    // Game 3, opened from the list by a double click, names its players as they are now.
    p.window->activateChild(*list);
    QVERIFY(clickLine(list->gamesView(), "#3 Brown,Tom v Smythe,John, 1/2-1/2, 1995, County Open"));
    const QModelIndex third = list->gamesView()->currentIndex();
    QTest::mouseDClick(list->gamesView()->viewport(), Qt::LeftButton, {},
                       list->gamesView()->visualRect(third).center());
    QCOMPARE(p.active<frmGame>()->windowTitle(), QStringLiteral("Game #3  - Brown,Tom v Smythe,John"));

    // A player added and deleted again: Players > Add Player..., typed in the editor with Tab
    // between the fields and Return at the end; the new row is selected. Delete asks first; No
    // keeps it, Yes removes it.
    p.window->activateChild(*players);
    QString addTitle;
    inDialog([&](QDialog& dialog) {
        addTitle = dialog.windowTitle();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QWidget* typed = QApplication::focusWidget();
        QCOMPARE(typed, editorField(&dialog, 0));
        QTest::keyClicks(typed, QStringLiteral("Young"));
        QTest::keyClick(typed, Qt::Key_Tab);
        typed = QApplication::focusWidget();
        QCOMPARE(typed, editorField(&dialog, 1));
        QTest::keyClicks(typed, QStringLiteral("Ann"));
        QTest::keyClick(typed, Qt::Key_Return);
    });
    QVERIFY(p.choose(MenuKind::Players, 1));
    QCOMPARE(addTitle, QStringLiteral("Add Player Information"));
    QCOMPARE(currentLine(players->list()), QStringLiteral("Young,Ann"));
    p.prompter.clear();
    p.prompter.script({Answer::No});
    QVERIFY(p.choose(MenuKind::Players, 2));
    QCOMPARE(p.prompter.texts(),
             std::vector<std::string>{"Are you sure you want to delete the currently selected player?"});
    QCOMPARE(p.prompter.last().title, std::string("Confirm..."));
    QCOMPARE(lines(*players).size(), 6);
    p.prompter.script({Answer::Yes});
    QVERIFY(p.choose(MenuKind::Players, 2));
    QCOMPARE(lines(*players).size(), 5);
    QCOMPARE(currentLine(players->list()), QStringLiteral("Smythe,John"));
    QCOMPARE(p.count(R"sql(SELECT COUNT(*) FROM "Players" WHERE "Last Name" = 'Young')sql"), 0);
}

void AdminSessionTest::resultsAndMarkersInUse()
{
    Program p;
    QVERIFY2(p.library.ok(), qPrintable(p.library.problem()));
    QVERIFY(p.importClubGames());

    // Admin > Results: the fundamental results can be neither edited nor deleted; one that a
    // game uses is refused as in use before that.
    QVERIFY(p.choose(MenuKind::Admin, 3));
    auto* results = p.active<frmReferenceList>();
    QVERIFY(results);
    QCOMPARE(lines(*results), (QStringList{"<Not Specified>", "0-1", "1-0", "1/2-1/2"}));
    int editors = 0;
    setModalShow([&](QDialog&) { ++editors; });
    QVERIFY(clickLine(results->list(), QStringLiteral("1-0")));
    QTest::keyClick(results->list(), Qt::Key_Return);
    QVERIFY(p.choose(MenuKind::Results, 2));
    QVERIFY(clickLine(results->list(), QStringLiteral("<Not Specified>")));
    QTest::mouseClick(p.window->toolbarButton(17), Qt::LeftButton);
    QCOMPARE(p.prompter.texts(),
             (std::vector<std::string>{
                 "You cannot edit any of the three fundamental results, 1-0, 1/2-1/2, 0-1.",
                 "You cannot delete this result information as it is used in one or more games!",
                 "You cannot delete any of the three fundamental results, 1-0, 1/2-1/2, 0-1."}));
    QCOMPARE(editors, 0);
    setModalShow({});

    // A result of the club's own, counting as a win for Black, added from the toolbar.
    p.prompter.clear();
    setModalShow([&](QDialog& dialog) {
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Add Result Information"));
        QTest::keyClicks(editorField(&dialog, 0), QStringLiteral("Black wins on time"));
        auto* meaning = dialog.findChild<QComboBox*>(QStringLiteral("DBcmbScore"));
        QVERIFY(meaning);
        meaning->setCurrentIndex(meaning->findText(QStringLiteral("1-0")));
        pressOk(&dialog);
    });
    QTest::mouseClick(p.window->toolbarButton(16), Qt::LeftButton);
    setModalShow({});
    QVERIFY(p.prompter.shown.empty());
    QCOMPARE(currentLine(results->list()), QStringLiteral("Black wins on time"));

    // Admin > Markers: a marker of the club's own.
    QVERIFY(p.choose(MenuKind::Admin, 1));
    auto* markers = p.active<frmReferenceList>();
    QVERIFY(markers);
    setModalShow([&](QDialog& dialog) {
        QTest::keyClicks(editorField(&dialog, 0), QStringLiteral("=?"));
        QTest::keyClicks(editorField(&dialog, 1), QStringLiteral("Draw offered"));
        pressOk(&dialog);
    });
    QVERIFY(p.choose(MenuKind::Markers, 1));
    setModalShow({});
    QCOMPARE(currentLine(markers->list()).trimmed(), QStringLiteral("=?  Draw offered"));

    // Game 4 from a new list: the new result is offered in its information, the new marker in
    // the annotation of its last move. Saved, it becomes game 5.
    QVERIFY(p.choose(MenuKind::File, 1));
    frmGamesList* list = p.active<frmGamesList>();
    QVERIFY(clickLine(list->gamesView(), Game4));
    QTest::keyClick(list->gamesView(), Qt::Key_Return);
    frmGame* game = p.active<frmGame>();
    QVERIFY(game);
    QStringList resultsOffered;
    setModalShow([&](QDialog& dialog) {
        auto* info = qobject_cast<frmGameInformation*>(&dialog);
        QVERIFY(info);
        QComboBox* result = info->combo(frmGameInformation::ResultList);
        for (int i = 0; i < result->count(); ++i) resultsOffered << result->itemText(i);
        result->setCurrentIndex(result->findText(QStringLiteral("Black wins on time")));
        QTest::mouseClick(info->okButton(), Qt::LeftButton);
    });
    QVERIFY(p.choose(MenuKind::Game, 0));
    setModalShow({});
    QCOMPARE(resultsOffered, (QStringList{"0-1", "1-0", "1/2-1/2", "Black wins on time"}));

    QVERIFY(p.choose(MenuKind::Game, 121));
    QStringList markersOffered;
    whenModal([&](QWidget* dialog) {
        auto* list = dialog->findChild<QComboBox*>(QStringLiteral("cboMarkers"));
        QVERIFY(list);
        for (int i = 0; i < list->count(); ++i) markersOffered << list->itemText(i);
        list->setCurrentIndex(list->findText(QStringLiteral("=? - Draw offered")));
        pressOk(dialog);
    });
    QVERIFY(p.choose(MenuKind::Game, 129));
    QVERIFY2(markersOffered.contains(QStringLiteral("=? - Draw offered")),
             qPrintable(markersOffered.join('|')));
    QVERIFY(game->moveTextBox().toPlainText().endsWith(QStringLiteral("22-18=? ")));
    QVERIFY(p.choose(MenuKind::Game, 1));
    QCOMPARE(game->windowTitle(), QStringLiteral("Game #5  - Green,Ed v Smith,John"));

    // Now both are in use: neither can be deleted, and no question is asked.
    p.window->activateChild(*markers);
    p.prompter.clear();
    QVERIFY(clickLine(markers->list(), currentLine(markers->list())));
    QVERIFY(p.choose(MenuKind::Markers, 2));
    p.window->activateChild(*results);
    QVERIFY(clickLine(results->list(), QStringLiteral("Black wins on time")));
    QVERIFY(p.choose(MenuKind::Results, 2));
    QCOMPARE(p.prompter.texts(),
             (std::vector<std::string>{
                 "You cannot delete this marker information as it is used in one or more games!",
                 "You cannot delete this result information as it is used in one or more games!"}));

    // The club's result is not fundamental: it can be edited. The list refreshed from the
    // menu shows the game under its new result.
    setModalShow([&](QDialog& dialog) {
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Edit Result Information"));
        retype(editorField(&dialog, 0), QStringLiteral("Black wins, flag fell"));
        pressOk(&dialog);
    });
    QVERIFY(p.choose(MenuKind::Results, 0));
    setModalShow({});
    p.window->activateChild(*list);
    QVERIFY(p.choose(MenuKind::GamesList, 3));
    QCOMPARE(lines(*list).last(),
             QStringLiteral("#5 Green,Ed v Smith,John, Black wins, flag fell, 4 January 1997, Club Night"));
}

void AdminSessionTest::filteredAndSortedListsByMenuAndKeys()
{
    Program p;
    QVERIFY2(p.library.ok(), qPrintable(p.library.problem()));
    QVERIFY(p.importClubGames());
    p.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(p.window.get()));

    // Ctrl+L: the full list.
    QTest::keyClick(p.window.get(), Qt::Key_L, Qt::ControlModifier);
    frmGamesList* first = p.active<frmGamesList>();
    QVERIFY(first);
    QCOMPARE(first->windowTitle(), QStringLiteral("Games List - 4 games"));

    // Games List > Filter... from the toolbar: Smith's games from 1995 to an impossible date.
    // The date is refused and the dialog stays open with the focus in that box; once a year
    // alone is typed there (97, read as 1997), the list narrows to Smith's games.
    std::vector<std::string> messagesWhileOpen;
    bool focusOnFinish = false;
    bool stillOpen = false;
    inDialog([&](QDialog& dialog) {
        auto* filter = qobject_cast<frmGamesFilter*>(&dialog);
        QVERIFY(filter);
        QCOMPARE(filter->windowTitle(), QStringLiteral("Filter Games List"));
        QVERIFY(chosenEntries(filter->lstPlayers()).isEmpty());
        clickEntries(filter->lstPlayers(), {QStringLiteral("Smith,John")});
        QTest::keyClicks(filter->txtStartDate(), QStringLiteral("1995"));
        QTest::keyClicks(filter->txtFinishDate(), QStringLiteral("31/2/1996"));
        QTest::mouseClick(filter->findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
        messagesWhileOpen = p.prompter.texts();
        focusOnFinish = filter->focusWidget() == filter->txtFinishDate();
        stillOpen = dialog.isVisible();
        retype(filter->txtFinishDate(), QStringLiteral("97"));
        QTest::keyClick(filter->txtFinishDate(), Qt::Key_Return);
    });
    QTest::mouseClick(p.window->toolbarButton(11), Qt::LeftButton);
    QCOMPARE(messagesWhileOpen, std::vector<std::string>{"Invalid date!"});
    QCOMPARE(p.prompter.last().title, std::string("Error!"));
    QVERIFY(focusOnFinish);
    QVERIFY(stillOpen);
    QCOMPARE(lines(*first), (QStringList{Game1, Game3, Game4}));
    QCOMPARE(first->windowTitle(), QStringLiteral("Games List - 3 games"));

    // A second list opened while the first is filtered shows every game, and its filter
    // dialog starts empty; Escape leaves it so.
    QVERIFY(p.choose(MenuKind::File, 1));
    frmGamesList* second = p.active<frmGamesList>();
    QVERIFY(second && second != first);
    QCOMPARE(lines(*second), (QStringList{Game1, Game2, Game3, Game4}));
    QStringList secondChosen{"<not shown>"};
    QString secondStart{"<not shown>"};
    inDialog([&](QDialog& dialog) {
        auto* filter = qobject_cast<frmGamesFilter*>(&dialog);
        QVERIFY(filter);
        secondChosen = chosenEntries(filter->lstPlayers()) + chosenEntries(filter->lstEvents());
        secondStart = filter->txtStartDate()->text();
        QTest::keyClick(filter->lstPlayers(), Qt::Key_Escape);
    });
    QVERIFY(p.choose(MenuKind::GamesList, 0));
    QCOMPARE(secondChosen, QStringList{});
    QCOMPARE(secondStart, QString());
    QCOMPARE(second->windowTitle(), QStringLiteral("Games List - 4 games"));

    // The first list's filter dialog shows its choices again. Club Night chosen as the event
    // leaves Smith's one game there; a second click takes the event back out.
    p.window->activateChild(*first);
    QStringList firstChosen;
    QString firstDates;
    inDialog([&](QDialog& dialog) {
        auto* filter = qobject_cast<frmGamesFilter*>(&dialog);
        QVERIFY(filter);
        firstChosen = chosenEntries(filter->lstPlayers());
        firstDates = filter->txtStartDate()->text() + QLatin1Char(' ') + filter->txtFinishDate()->text();
        clickEntries(filter->lstEvents(), {QStringLiteral("Club Night")});
        QTest::mouseClick(filter->findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
    });
    QVERIFY(p.choose(MenuKind::GamesList, 0));
    QCOMPARE(firstChosen, QStringList{QStringLiteral("Smith,John")});
    QCOMPARE(firstDates, QStringLiteral("1995 97"));
    QCOMPARE(lines(*first), QStringList{Game4});

    inDialog([&](QDialog& dialog) {
        auto* filter = qobject_cast<frmGamesFilter*>(&dialog);
        QVERIFY(filter);
        clickEntries(filter->lstEvents(), {QStringLiteral("Club Night")});
        QTest::mouseClick(filter->findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
    });
    QVERIFY(p.choose(MenuKind::GamesList, 0));
    QCOMPARE(lines(*first), (QStringList{Game1, Game3, Game4}));

    // Games List > Sort... from the toolbar: Date made descending and moved to the top with
    // the dialog's buttons. The list keeps its filter in the new order, the settings file
    // keeps the order, and the second list stays as it was.
    inDialog([&](QDialog& dialog) {
        auto* sort = qobject_cast<frmGamesSort*>(&dialog);
        QVERIFY(sort);
        QCOMPARE(sort->windowTitle(), QStringLiteral("Sort  Games List"));
        QListWidget* items = sort->lstSort();
        QTest::mouseClick(items->viewport(), Qt::LeftButton, {},
                          items->visualItemRect(items->item(4)).center());
        QCOMPARE(items->currentItem()->text(), QStringLiteral("Date - Ascending"));
        QTest::mouseClick(sort->findChild<QPushButton*>(QStringLiteral("cmdDescending")), Qt::LeftButton);
        for (int i = 0; i < 4; ++i)
            QTest::mouseClick(sort->findChild<QPushButton*>(QStringLiteral("cmdUp")), Qt::LeftButton);
        pressOk(sort);
    });
    QTest::mouseClick(p.window->toolbarButton(12), Qt::LeftButton);
    const QString byDate =
        QStringLiteral("Date - Descending,Game # - Ascending,Black - Ascending,White - Ascending,"
                       "Result - Ascending,Event - Ascending,Site - Ascending,");
    QCOMPARE(p.settingValues({QStringLiteral("Sort")}), byDate);
    QCOMPARE(lines(*first), (QStringList{Game4, Game1, Game3}));
    QCOMPARE(lines(*second), (QStringList{Game1, Game2, Game3, Game4}));

    // Escape in the sort dialog of the second list changes nothing there or in the file.
    inDialog([&](QDialog& dialog) {
        auto* sort = qobject_cast<frmGamesSort*>(&dialog);
        QVERIFY(sort);
        QCOMPARE(sort->specification(),
                 QStringLiteral("Game # - Ascending,Black - Ascending,White - Ascending,Result - Ascending,"
                                "Date - Ascending,Event - Ascending,Site - Ascending,"));
        QTest::mouseClick(sort->findChild<QPushButton*>(QStringLiteral("cmdDown")), Qt::LeftButton);
        QTest::keyClick(sort->lstSort(), Qt::Key_Escape);
    });
    p.window->activateChild(*second);
    QVERIFY(p.choose(MenuKind::GamesList, 1));
    QCOMPARE(p.settingValues({QStringLiteral("Sort")}), byDate);
    QCOMPARE(lines(*second), (QStringList{Game1, Game2, Game3, Game4}));

    // The next list opened takes the stored order: the latest game first, the game with the
    // year alone after the one of March that year (its month and day count as 0). The window
    // system gives the main window back its activation when a dialog goes; the offscreen
    // platform leaves that to the program.
    p.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(p.window.get()));
    QTest::keyClick(p.window.get(), Qt::Key_L, Qt::ControlModifier);
    frmGamesList* third = p.active<frmGamesList>();
    QVERIFY(third && third != second);
    QCOMPARE(lines(*third), (QStringList{Game4, Game2, Game1, Game3}));
}

void AdminSessionTest::optionsAndPlacementReachTheNextStart()
{
    Installation app;
    QVERIFY2(app.library.ok(), qPrintable(app.library.problem()));

    // First start: no window opens by itself. Admin > Options: both start-up boxes ticked, the
    // move numbers off with the space bar, the informal style kept; Return closes the dialog by
    // its OK button, which keeps what it shows.
    frmCrownbook* first = app.start();
    QVERIFY(first);
    QVERIFY(first->childWindows().isEmpty());
    bool informal = false;
    bool board = false;
    inDialog([&](QDialog& options) {
        QCOMPARE(options.windowTitle(), QStringLiteral("Options"));
        informal = options.findChild<QRadioButton*>(QStringLiteral("optStyle0"))->isChecked();
        board = options.findChild<QCheckBox*>(QStringLiteral("chkIncludeBoard"))->isChecked();
        for (const char* name : {"chkAutoOpen0", "chkAutoOpen1", "chkIncludeMoveNumbers"}) {
            auto* box = options.findChild<QCheckBox*>(QLatin1String(name));
            box->setFocus();
            QTest::keyClick(box, Qt::Key_Space);
        }
        QTest::keyClick(&options, Qt::Key_Return);
    });
    QVERIFY(app.choose(MenuKind::Admin, 6));
    QVERIFY(informal && board);
    QCOMPARE(app.settingValues(QStringList{"AutoOpenNewGame", "AutoOpenGamesList", "PGN", "IncludeBoard",
                                           "IncludeMoveNumbers", "WordProcessor"}),
             QStringLiteral("1 1 0 1 0 true"));

    // The user moves and sizes the window, and leaves by File > Exit.
    first->setGeometry(QRect(120, 90, 720, 540));
    const QRect placed = first->geometry();
    QVERIFY(app.choose(MenuKind::File, 6));
    QVERIFY(!first->isVisible());
    QCOMPARE(app.settingValues(QStringList{"Left", "Top", "Width", "Height", "Windowstate"}),
             QStringLiteral("%1 %2 %3 %4 0")
                 .arg(first->x() * 15)
                 .arg(first->y() * 15)
                 .arg(first->width() * 15)
                 .arg(first->height() * 15));

    // Second start: the same place and size; a new game window and then the games list open,
    // and the list is the active one.
    frmCrownbook* second = app.start();
    QVERIFY(second);
    QCOMPARE(second->geometry(), placed);
    const QList<ChildWindow*> opened = second->childWindows();
    QCOMPARE(opened.size(), 2);
    QCOMPARE(opened.first()->windowTitle(), QStringLiteral("New Game "));
    QCOMPARE(second->activeChild(), opened.last());
    QCOMPARE(opened.last()->windowTitle(), QStringLiteral("Games List - 0 games"));
    QCOMPARE(QApplication::focusWidget(), qobject_cast<frmGamesList*>(opened.last())->gamesView());

    // In the game window: two moves, the information filled in, back to the first move with
    // the toolbar and Game > Export, in the style the Options of the first start chose.
    auto* game = qobject_cast<frmGame*>(opened.first());
    QVERIFY(game);
    second->activateChild(*game);
    QVERIFY(playOnBoard(*game, {{11, 15}, {23, 19}}));
    setModalShow([](QDialog& dialog) {
        auto* info = qobject_cast<frmGameInformation*>(&dialog);
        QVERIFY(info);
        const auto pick = [info](int combo, const char* line) {
            QComboBox* box = info->combo(combo);
            box->setCurrentIndex(box->findText(QLatin1String(line)));
            QVERIFY2(box->currentIndex() >= 0, line);
        };
        pick(frmGameInformation::EventList, "County Open");
        pick(frmGameInformation::DayList, "12");
        pick(frmGameInformation::MonthList, "March");
        QTest::keyClicks(info->textBox(frmGameInformation::YearBox), QStringLiteral("1995"));
        QTest::keyClicks(info->textBox(frmGameInformation::RoundBox), QStringLiteral("3"));
        pick(frmGameInformation::BlackList, "Smith,John");
        pick(frmGameInformation::ResultList, "1-0");
        QTest::keyClicks(info->textBox(frmGameInformation::NotesBox), QStringLiteral("Board 2"));
        QTest::mouseClick(info->okButton(), Qt::LeftButton);
    });
    QVERIFY(app.choose(MenuKind::Game, 0));
    setModalShow({});
    QCOMPARE(game->windowTitle(), QStringLiteral("New Game (Modified)  - Smith,John v Not Specified"));
    QTest::mouseClick(second->toolbarButton(7), Qt::LeftButton);
    app.filePicker.answers.push_back(app.library.file(QStringLiteral("export/-1.txt")).toStdString());
    QVERIFY(app.choose(MenuKind::Game, 2));
    QVERIFY(app.prompter.shown.empty());
    QCOMPARE(fileText(app.library.file(QStringLiteral("export/-1.txt"))), InformalExport);

    // Maximised and left with the game unsaved: one question, answered No.
    second->showMaximized();
    app.prompter.script({Answer::No});
    QVERIFY(app.choose(MenuKind::File, 6));
    QCOMPARE(app.prompter.texts(), std::vector<std::string>{"Save game changes?"});
    QVERIFY(!second->isVisible());
    const QString normalPlacement = app.settingValues(QStringList{"Left", "Top", "Width", "Height"});
    QCOMPARE(app.settingValues(QStringList{"Windowstate"}), QStringLiteral("2"));

    // Third start: maximised again, over the normal placement kept from the first.
    frmCrownbook* third = app.start();
    QVERIFY(third);
    QVERIFY(third->windowState() & Qt::WindowMaximized);
    QCOMPARE(third->normalGeometry().size(), placed.size());
    QCOMPARE(third->childWindows().size(), 2);
    app.prompter.clear();
    QVERIFY(third->close());
    QVERIFY(app.prompter.shown.empty());
    QCOMPARE(app.settingValues(QStringList{"Left", "Top", "Width", "Height", "Windowstate"}),
             normalPlacement + QStringLiteral(" 2"));
}

void AdminSessionTest::windowMenuOverRealChildren()
{
    Program p;
    QVERIFY2(p.library.ok(), qPrintable(p.library.problem()));
    QVERIFY(QFile::copy(QStringLiteral(CB_SOURCE_DIR "/src/app/help/crownb2.html"),
                        p.library.file(QStringLiteral("crownb2.html"))));
    const auto activate = [&] {
        p.window->activateWindow();
        return QTest::qWaitForWindowActive(p.window.get());
    };
    QVERIFY(activate());

    // A changed game, the games list, the players and an unchanged game.
    QTest::keyClick(p.window.get(), Qt::Key_N, Qt::ControlModifier);
    frmGame* changed = p.active<frmGame>();
    QVERIFY(changed);
    QVERIFY(playOnBoard(*changed, {{11, 15}, {23, 19}}));
    QVERIFY(p.choose(MenuKind::File, 1));
    QVERIFY(p.choose(MenuKind::Admin, 2));
    QVERIFY(p.choose(MenuKind::File, 0));
    frmGame* unchanged = p.active<frmGame>();
    QVERIFY(unchanged && unchanged != changed);

    // The Window menu lists them in the order they were opened, the active one checked.
    QCOMPARE(windowList(*p.window), (QStringList{"&1 New Game (Modified) ", "&2 Games List - 0 games",
                                                 "&3 Players", "* &4 New Game "}));

    // Each entry makes its window the active one, with its menu title and toolbar buttons;
    // F1 opens the help at that window's topic.
    struct Step {
        int entry;
        QString title;
        QList<int> buttons;
        QString topic;
    };
    const QList<int> fixed{0, 1, 2, 3};
    const Step steps[] = {
        {1, QStringLiteral("Games &List"), fixed + QList<int>{11, 12, 13, 14}, QStringLiteral("topic107")},
        {2, QStringLiteral("&Players"), fixed + QList<int>{15, 16, 17}, QStringLiteral("topic103")},
        {0, QStringLiteral("&Game"), fixed + QList<int>{4, 5, 6, 7, 8, 9, 10}, QStringLiteral("topic108")},
    };
    for (const Step& step : steps) {
        windowList(*p.window);
        p.window->windowListActions().at(step.entry)->trigger();
        QCOMPARE(p.window->activeChild(), p.window->childWindows().at(step.entry));
        QCOMPARE(p.visibleTitles(), (QStringList{"&File", "&Admin", "&Window", "&Help", step.title}));
        QCOMPARE(p.visibleButtons(), step.buttons);
        QVERIFY(activate());
        QTest::keyClick(p.window.get(), Qt::Key_F1);
        QVERIFY(p.window->helpWindow() && p.window->helpWindow()->isVisible());
        QCOMPARE(p.window->helpWindow()->browser().source().fragment(), step.topic);
    }
    QVERIFY(p.prompter.shown.empty());

    // The toolbar's Previous Move acts on the game chosen from the list.
    QVERIFY(activate());
    QTest::mouseClick(p.window->toolbarButton(7), Qt::LeftButton);
    QCOMPARE(changed->document().currentEntry(), 1);
    QCOMPARE(unchanged->document().currentEntry(), 0);

    // Tile Vertically: four windows side by side without overlapping; the changed game stays
    // the active child and keeps the keyboard.
    QVERIFY(p.choose(MenuKind::Window, 0));
    const QList<QMdiSubWindow*> frames = p.window->mdiArea()->subWindowList();
    QCOMPARE(frames.size(), 4);
    for (int i = 0; i < frames.size(); ++i)
        for (int j = i + 1; j < frames.size(); ++j)
            QVERIFY(!frames[i]->geometry().intersects(frames[j]->geometry()));
    QCOMPARE(p.window->activeChild(), changed);
    QCOMPARE(QApplication::focusWidget(), &changed->moveTextBox());

    // Cascade: the active window ends on top of the others.
    QVERIFY(p.choose(MenuKind::Window, 2));
    QCOMPARE(p.window->activeChild(), changed);
    QCOMPARE(p.window->mdiArea()->subWindowList(QMdiArea::StackingOrder).last()->widget(), changed);

    // The unchanged game minimised and its icon arranged at the bottom of the area. With the
    // changed game active again, the entry of the minimised one in the window list brings it
    // back at its size, active, with the keyboard in its move text.
    auto* frame = qobject_cast<QMdiSubWindow*>(unchanged->parentWidget());
    QVERIFY(frame);
    const QSize before = frame->size();
    frame->showMinimized();
    QVERIFY(p.choose(MenuKind::Window, 3));
    QCOMPARE(frame->geometry().bottom(), p.window->mdiArea()->viewport()->height() - 1);
    QCOMPARE(frame->x(), 0);
    windowList(*p.window);
    p.window->windowListActions().at(0)->trigger();
    QCOMPARE(windowList(*p.window).at(3), QStringLiteral("&4 New Game "));
    p.window->windowListActions().at(3)->trigger();
    QVERIFY(!frame->isMinimized());
    QCOMPARE(frame->size(), before);
    QCOMPARE(p.window->activeChild(), unchanged);
    QCOMPARE(p.visibleTitles().last(), QStringLiteral("&Game"));
    QCOMPARE(QApplication::focusWidget(), &unchanged->moveTextBox());
    p.window->activateChild(*changed);

    // Close All: only the changed game asks, once; No closes it unsaved with the rest.
    p.prompter.script({Answer::No});
    QVERIFY(p.choose(MenuKind::Window, 4));
    QCOMPARE(p.prompter.texts(), std::vector<std::string>{"Save game changes?"});
    QVERIFY(p.window->childWindows().isEmpty());
    QCOMPARE(p.visibleTitles(), (QStringList{"&File", "&Admin", "&Window", "&Help"}));
    QCOMPARE(p.visibleButtons(), fixed);
    QCOMPARE(windowList(*p.window), QStringList{});
    QCOMPARE(p.count(R"sql(SELECT COUNT(*) FROM "Games")sql"), 0);
}

QTEST_MAIN(AdminSessionTest)
#include "adminsession_test.moc"
