// Games and files through the real main window, as a user meets them: a game saved again keeps
// its place in the open lists under its new number, the playing-program export from the Game
// menu, find-as-you-type and the natural order of names in the long lists, files dropped on the
// main window or named on the command line, and the smaller things around them (the Moves
// menu's keys, the illegal-move message, a player in use).
//
// The windows and their boxes are found by their object names, so that every step reads as the
// user's and the test fails on a program without the feature rather than not building.

#include "frmcrownbook.h"
#include "frmgame.h"
#include "frmgameslist.h"
#include "frmreferenceeditor.h"
#include "frmreferencelist.h"
#include "gameslistmodel.h"
#include "mainmenus.h"
#include "modaldialog.h"
#include "movetextbox.h"
#include "offeredfiles.h"
#include "squares.h"
#include "testprogram.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMdiArea>
#include <QMimeData>
#include <QPushButton>
#include <QTableView>
#include <QUrl>
#include <QWindow>
#include <QtTest>

using namespace cb;

namespace {

using test::clickSquare;

// Three games whose events end in numbers, each with two players named as PDN files name them.
const QByteArray ThreeGames = "[Event \"Club game 10\"]\n[Black \"Smith, John\"]\n[White \"Jones, Ann\"]\n"
                              "[Result \"1-0\"]\n1. 11-15 23-19 2. 8-11 22-17 1-0\n\n"
                              "[Event \"club game 2\"]\n[Black \"Brown, Tom\"]\n[White \"Smith, John\"]\n"
                              "[Result \"0-1\"]\n1. 9-14 22-18 2. 5-9 24-20 0-1\n\n"
                              "[Event \"Club game 1\"]\n[Black \"Jones, Ann\"]\n[White \"Brown, Tom\"]\n"
                              "[Result \"1/2-1/2\"]\n1. 10-14 24-20 2. 7-10 28-24 1/2-1/2\n";

struct Program : test::TestProgram {
    Program() : TestProgram("[Settings]\n", {1100, 800})
    {
        QDir(library.home()).mkpath(QStringLiteral("export"));
    }
    ~Program() { setModalShow({}); }

    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = library.file(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return {};
        return path;
    }

    // File > Import Game(s) > PGN... with the three games.
    bool importThreeGames()
    {
        filePicker.answers.push_back(write(QStringLiteral("club.pdn"), ThreeGames).toStdString());
        const bool chosen = choose(MenuKind::Import, 1);
        const bool complete = prompter.texts() == std::vector<std::string>{"3 games imported."};
        prompter.clear();
        return chosen && complete;
    }

    QString status() const { return window->statusLabel()->text(); }
    qint64 games() { return count(QStringLiteral(R"sql(SELECT COUNT(*) FROM "Games")sql")); }
};

QList<qint64> listed(const frmGamesList& list)
{
    QList<qint64> ids;
    for (int row = 0; row < list.model()->rowCount(); ++row) ids << list.model()->gameId(row);
    return ids;
}

// Double clicks row `row` of the view the list shows, as a user opens a game.
frmGame* openRow(Program& p, frmGamesList& list, int row)
{
    QAbstractItemView* view = list.shownView();
    const QRect cell = view->visualRect(list.model()->index(row, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    return p.active<frmGame>();
}

QString highlighted(frmGame& game)
{
    return game.moveTextBox().textCursor().selectedText();
}

QStringList shownLines(const QListView& view)
{
    QStringList lines;
    for (int row = 0; row < view.model()->rowCount(); ++row)
        if (!view.isRowHidden(row)) lines << view.model()->index(row, view.modelColumn()).data().toString();
    return lines;
}

QStringList visibleItems(const QListWidget& list)
{
    QStringList items;
    for (int i = 0; i < list.count(); ++i)
        if (!list.item(i)->isHidden()) items << list.item(i)->text();
    return items;
}

// Drags the files over the middle of the main window and drops them there, as the window system
// delivers a drop from a file manager; true when the window took the drag.
bool dropFiles(frmCrownbook& window, const QStringList& paths)
{
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& path : paths) urls << QUrl::fromLocalFile(path);
    data.setUrls(urls);
    QWindow* handle = window.windowHandle();
    const QPointF at = window.mdiArea()->mapTo(&window, window.mdiArea()->rect().center());
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &drop);
    return drop.isAccepted();
}

std::string quoted(const QString& path)
{
    return "\"" + QDir::toNativeSeparators(path).toStdString() + "\"";
}

} // namespace

class GamesAndFilesTest : public QObject {
    Q_OBJECT

private slots:
    void aSavedGameKeepsItsPlaceInTheOpenListsUnderItsNewNumber();
    void playingProgramGameFileFromTheGameMenu();
    void longListsFindAsOneTypesAndSortNumbersByValue();
    void filesDroppedOnTheMainWindowAreImportedAfterAQuestion();
    void filesNamedOnTheCommandLineAreOfferedTheSameWay();
    void movesMenuKeysWorkFromAnywhereInTheGameWindow();
    void anIllegalMoveSaysWhichCaptureMustBeTaken();
    void aPlayerInUseIsRefusedBeforeTheQuestion();
};

void GamesAndFilesTest::aSavedGameKeepsItsPlaceInTheOpenListsUnderItsNewNumber()
{
    Program p;
    QVERIFY2(p.library.ok(), qPrintable(p.library.problem()));
    QVERIFY(p.importThreeGames());

    // The whole library in a list, and game 2 opened from it.
    QVERIFY(p.choose(MenuKind::File, 1));
    frmGamesList* all = p.active<frmGamesList>();
    QVERIFY(all);
    QCOMPARE(listed(*all), (QList<qint64>{1, 2, 3}));
    frmGame* game = openRow(p, *all, 1);
    QVERIFY(game);
    QCOMPARE(game->document().gameNumber(), 2);

    // At 5-9, the third move, Game > Find > Position lists the games that reach it there.
    QTest::keyClick(&game->moveTextBox(), Qt::Key_Home);
    for (int i = 0; i < 3; ++i) QTest::keyClick(&game->moveTextBox(), Qt::Key_Right);
    QCOMPARE(highlighted(*game), QStringLiteral("5-9"));
    QVERIFY(p.choose(MenuKind::Game, 140));
    frmGamesList* found = p.active<frmGamesList>();
    QVERIFY(found && found != all);
    QCOMPARE(listed(*found), (QList<qint64>{2}));

    // Back in the game, an alternative first move 11-15 goes in before that move, and Save.
    p.window->activateChild(*game);
    QTest::keyClick(&game->moveTextBox(), Qt::Key_Home);
    clickSquare(*game, 11);
    clickSquare(*game, 15);
    QVERIFY(game->document().isModified());
    QVERIFY(p.choose(MenuKind::Game, 1));

    // The status line says so, and keeps saying it after the command.
    QCOMPARE(game->document().gameNumber(), 4);
    QCOMPARE(p.status(), QStringLiteral("Game #2 saved as #4"));
    // The full list shows #4 where #2 stood, its line read anew.
    QCOMPARE(listed(*all), (QList<qint64>{1, 4, 3}));
    QCOMPARE(all->model()->index(1, 0).data().toString(), QStringLiteral("4"));
    QCOMPARE(all->windowTitle(), QStringLiteral("Games List - 3 games"));
    // The search list too; opened from there, the game shows the position found, which is now
    // its fourth entry.
    QCOMPARE(listed(*found), (QList<qint64>{4}));
    QCOMPARE(found->windowTitle(), QStringLiteral("Pre-Filtered Games List - 1 games (position search)"));
    p.prompter.clear();
    frmGame* again = openRow(p, *found, 0);
    QVERIFY(again && again != game);
    QVERIFY(p.prompter.shown.empty()); // no stale-number question
    QCOMPARE(again->document().gameNumber(), 4);
    QCOMPARE(again->document().currentEntry(), 4);
    QCOMPARE(highlighted(*again), QStringLiteral("5-9"));

    // A new game saved says its number and comes into the lists.
    QVERIFY(p.choose(MenuKind::File, 0));
    frmGame* fresh = p.active<frmGame>();
    QVERIFY(fresh);
    clickSquare(*fresh, 12);
    clickSquare(*fresh, 16);
    setModalShow([](QDialog& dialog) { dialog.reject(); }); // the information dialog, cancelled
    QVERIFY(p.choose(MenuKind::Game, 1));
    setModalShow({});
    QCOMPARE(p.status(), QStringLiteral("New game saved as #5"));
    QCOMPARE(listed(*all).size(), 4);
}

void GamesAndFilesTest::playingProgramGameFileFromTheGameMenu()
{
    Program p;
    QVERIFY2(p.library.ok(), qPrintable(p.library.problem()));
    // The playing program's default game file, whose settings block every file written takes.
    QVERIFY(!p.write(QStringLiteral("vlt95def.gam"), QByteArray(205, '\x01')).isEmpty());
    QVERIFY(p.choose(MenuKind::File, 0));
    frmGame* game = p.active<frmGame>();
    QVERIFY(game);
    clickSquare(*game, 11);
    clickSquare(*game, 15);
    clickSquare(*game, 23);
    clickSquare(*game, 19);

    // Game > Export > Playing-program game file...: a save dialog in the export folder.
    const QString chosen = p.library.file(QStringLiteral("for the program.gam"));
    p.filePicker.answers.push_back(chosen.toStdString());
    QVERIFY(p.choose(MenuKind::Game, 162));
    QCOMPARE(p.filePicker.requests.size(), std::size_t{1});
    const FileRequest& asked = p.filePicker.requests.front();
    QCOMPARE(asked.title, std::string("Export Voltaris Game File"));
    QCOMPARE(QString::fromStdString(asked.initialFolder), QDir::toNativeSeparators(p.library.file("export")));
    QCOMPARE(asked.fileName, std::string("-1.gam"));
    QFile file(chosen);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().startsWith("VOLTARIS '95 - Game File\r\n"));
    QCOMPARE(p.status(), "Voltaris game file written: " + QDir::toNativeSeparators(chosen));

    // Cancelled: nothing more is written, and the status line says Ready.
    QVERIFY(p.choose(MenuKind::Game, 162));
    QCOMPARE(p.status(), QStringLiteral("Ready"));

    // The double click in the move text still writes xxx, and says so with the whole path.
    MoveTextBox& text = game->moveTextBox();
    QTest::mouseDClick(text.viewport(), Qt::LeftButton, {}, text.viewport()->rect().center());
    const QString xxx = QDir(p.library.home()).absoluteFilePath(QStringLiteral("xxx"));
    QVERIFY(QFile::exists(xxx));
    QCOMPARE(p.status(), "Voltaris game file written: " + QDir::toNativeSeparators(xxx));
}

void GamesAndFilesTest::longListsFindAsOneTypesAndSortNumbersByValue()
{
    Program p;
    QVERIFY2(p.library.ok(), qPrintable(p.library.problem()));
    QVERIFY(p.importThreeGames());

    // Admin > Events: the numbers at the ends of the names in order of value.
    QVERIFY(p.choose(MenuKind::Admin, 0));
    auto* events = p.active<frmReferenceList>();
    QVERIFY(events);
    QListView* view = events->list();
    QCOMPARE(shownLines(*view),
             (QStringList{"<Not Specified>", "Club game 1", "club game 2", "Club game 10"}));

    // Typing into the find box narrows the list as one types; the first row left is selected.
    auto* find = events->findChild<QLineEdit*>(QStringLiteral("txtFind"));
    QVERIFY(find);
    find->setFocus();
    QTest::keyClicks(find, QStringLiteral("GAME 1"));
    QCOMPARE(shownLines(*view), (QStringList{"Club game 1", "Club game 10"}));
    QCOMPARE(view->currentIndex().data().toString(), QStringLiteral("Club game 1"));
    // Down moves through what is left while the typing stays in the box; Return edits that row.
    QTest::keyClick(find, Qt::Key_Down);
    QCOMPARE(view->currentIndex().data().toString(), QStringLiteral("Club game 10"));
    QCOMPARE(find->text(), QStringLiteral("GAME 1"));
    QString editorTitle;
    QString description;
    setModalShow([&](QDialog& dialog) {
        editorTitle = dialog.windowTitle();
        if (auto* editor = qobject_cast<frmReferenceEditor*>(&dialog)) {
            if (auto* box = qobject_cast<QLineEdit*>(editor->field(0))) description = box->text();
            editor->cancelButton()->click();
        }
    });
    QTest::keyClick(find, Qt::Key_Return);
    setModalShow({});
    QCOMPARE(editorTitle, QStringLiteral("Edit Event Information"));
    QCOMPARE(description, QStringLiteral("Club game 10"));
    // An event added that the box would hide: the box empties and the new row is selected.
    setModalShow([](QDialog& dialog) {
        auto* editor = qobject_cast<frmReferenceEditor*>(&dialog);
        QVERIFY(editor);
        editor->setText(0, QStringLiteral("County Open"));
        QVERIFY(editor->closeWithOk());
    });
    QVERIFY(p.choose(MenuKind::Events, 1));
    setModalShow({});
    QCOMPARE(find->text(), QString());
    QCOMPARE(shownLines(*view),
             (QStringList{"<Not Specified>", "Club game 1", "club game 2", "Club game 10", "County Open"}));
    QCOMPARE(view->currentIndex().data().toString(), QStringLiteral("County Open"));

    // Admin > Players: last names, then first names.
    QVERIFY(p.choose(MenuKind::Admin, 2));
    auto* players = p.active<frmReferenceList>();
    QVERIFY(players);
    auto* findPlayer = players->findChild<QLineEdit*>(QStringLiteral("txtFind"));
    QVERIFY(findPlayer);
    QTest::keyClicks(findPlayer, QStringLiteral("smi"));
    QCOMPARE(shownLines(*players->list()), QStringList{"Smith,John"});

    // Games List > Filter...: the players list has a find box of its own; a player chosen while
    // the list is narrowed stays chosen when it is cleared.
    QVERIFY(p.choose(MenuKind::File, 1));
    frmGamesList* list = p.active<frmGamesList>();
    QVERIFY(list);
    QStringList playersShown;
    QStringList eventsOffered;
    setModalShow([&](QDialog& dialog) {
        auto* lstPlayers = dialog.findChild<QListWidget*>(QStringLiteral("lstPlayers"));
        auto* lstEvents = dialog.findChild<QListWidget*>(QStringLiteral("lstEvents"));
        auto* box = dialog.findChild<QLineEdit*>(QStringLiteral("txtFindPlayer"));
        QVERIFY(lstPlayers && lstEvents && box);
        eventsOffered = visibleItems(*lstEvents);
        QTest::keyClicks(box, QStringLiteral("SMITH"));
        playersShown = visibleItems(*lstPlayers);
        for (int i = 0; i < lstPlayers->count(); ++i)
            if (!lstPlayers->item(i)->isHidden()) lstPlayers->item(i)->setSelected(true);
        box->clear();
        QCOMPARE(visibleItems(*lstPlayers).size(), lstPlayers->count());
        dialog.accept();
    });
    QVERIFY(p.choose(MenuKind::GamesList, 0));
    setModalShow({});
    QCOMPARE(playersShown, QStringList{"Smith,John"});
    QCOMPARE(eventsOffered,
             (QStringList{"<Not Specified>", "Club game 1", "club game 2", "Club game 10", "County Open"}));
    QCOMPARE(listed(*list), (QList<qint64>{1, 2}));
}

void GamesAndFilesTest::filesDroppedOnTheMainWindowAreImportedAfterAQuestion()
{
    Program p;
    QVERIFY2(p.library.ok(), qPrintable(p.library.problem()));
    const QString pdn = p.write(QStringLiteral("club.txt"), ThreeGames);
    const std::string question = "Import the games of the PDN file " + quoted(pdn) + " into the library " +
                                 quoted(p.library.path()) + "?";

    // No: nothing is imported.
    p.prompter.script({Answer::No});
    QVERIFY(dropFiles(*p.window, {pdn}));
    QTRY_COMPARE(p.prompter.texts(), std::vector<std::string>{question});
    QCOMPARE(p.prompter.shown.front().title, std::string("Confirm..."));
    QCOMPARE(p.games(), 0);

    // Yes: the import runs as File > Import Game(s) > PGN... runs it, and an open list follows.
    QVERIFY(p.choose(MenuKind::File, 1));
    frmGamesList* list = p.active<frmGamesList>();
    QVERIFY(list);
    p.prompter.clear();
    p.prompter.script({Answer::Yes});
    QVERIFY(dropFiles(*p.window, {pdn}));
    QTRY_COMPARE(p.prompter.texts(), (std::vector<std::string>{question, "3 games imported."}));
    QCOMPARE(p.games(), 3);
    QCOMPARE(listed(*list).size(), 3);

    // A text game file and a Voltaris game file open in game windows, to be saved there.
    const QString text = p.write(QStringLiteral("game.txt"), "11-15 23-19 8-11 22-17\n");
    p.prompter.clear();
    p.prompter.script({Answer::Yes});
    QVERIFY(dropFiles(*p.window, {text}));
    QTRY_VERIFY(p.active<frmGame>());
    QCOMPARE(p.prompter.texts(),
             std::vector<std::string>{"Import the game of the text game file " + quoted(text) +
                                      "? It opens in a new game window; saving it stores it in the library " +
                                      quoted(p.library.path()) + "."});
    QCOMPARE(p.active<frmGame>()->document().moveCount(), 4);

    // Two files at once are offered one after the other; a file that holds no games is said so.
    const QString picture =
        p.write(QStringLiteral("photo.png"), QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    p.prompter.clear();
    p.prompter.script({Answer::No});
    QVERIFY(dropFiles(*p.window, {picture, pdn}));
    QTRY_COMPARE(p.prompter.shown.size(), std::size_t{2});
    QCOMPARE(p.prompter.shown[0].title, std::string("Error!"));
    QCOMPARE(
        p.prompter.shown[0].text,
        "The file " + quoted(picture) +
            " holds no games that can be imported: it is no PDN file, Voltaris game file, text game file or "
            "library.");
    QCOMPARE(p.prompter.shown[1].text, question);
    QCOMPARE(p.games(), 3);

    // Something that is not a local file is not taken.
    QMimeData words;
    words.setText(QStringLiteral("11-15"));
    QDragEnterEvent enter(QPoint(200, 200), Qt::CopyAction, &words, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(p.window.get(), &enter);
    QVERIFY(!enter.isAccepted());
}

void GamesAndFilesTest::filesNamedOnTheCommandLineAreOfferedTheSameWay()
{
    Program p;
    QVERIFY2(p.library.ok(), qPrintable(p.library.problem()));
    const QString pdn = p.write(QStringLiteral("club.pdn"), ThreeGames);

    // crownbook club.pdn, started in the file's folder: the path is read before the start-up
    // makes the program folder current; a "file:" address is its local file.
    const QString before = QDir::currentPath();
    QDir::setCurrent(p.library.home());
    const QStringList files =
        commandLineFiles({QStringLiteral("club.pdn"), QUrl::fromLocalFile(pdn).toString()});
    QDir::setCurrent(before);
    QCOMPARE(files, (QStringList{pdn, pdn}));

    // Offered once the window has started, each after the question; the second is answered No.
    p.prompter.script({Answer::Yes, Answer::No});
    p.window->offerFilesLater(files);
    QCOMPARE(p.games(), 0); // nothing before the window's events have run
    const std::string question = "Import the games of the PDN file " + quoted(pdn) + " into the library " +
                                 quoted(p.library.path()) + "?";
    QTRY_COMPARE(p.prompter.texts(), (std::vector<std::string>{question, "3 games imported.", question}));
    QCOMPARE(p.games(), 3);

    // A file that is not there is said so.
    p.prompter.clear();
    p.window->offerFiles({p.library.file(QStringLiteral("gone.pdn"))});
    QCOMPARE(p.prompter.shown.size(), std::size_t{1});
    QCOMPARE(p.prompter.last().title, std::string("Error!"));
    QVERIFY2(p.prompter.last().text.starts_with("The file " + quoted(p.library.file("gone.pdn")) +
                                                " cannot be read"),
             p.prompter.last().text.c_str());
}

void GamesAndFilesTest::movesMenuKeysWorkFromAnywhereInTheGameWindow()
{
    Program p;
    QVERIFY2(p.library.ok(), qPrintable(p.library.problem()));
    p.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(p.window.get()));
    QVERIFY(p.choose(MenuKind::File, 0));
    frmGame* game = p.active<frmGame>();
    QVERIFY(game);
    for (const auto& [from, to] : {std::pair{11, 15}, {23, 19}, {8, 11}}) {
        clickSquare(*game, from);
        clickSquare(*game, to);
    }
    QCOMPARE(game->document().currentEntry(), 3);

    // The keys the Moves menu shows act from the board as well, not only in the move text.
    QWidget* board = game->boardView().picture(0);
    QTest::keyClick(board, Qt::Key_Left);
    QCOMPARE(game->document().currentEntry(), 2);
    QTest::keyClick(board, Qt::Key_Home);
    QCOMPARE(game->document().currentEntry(), 0);
    QTest::keyClick(board, Qt::Key_Right);
    QCOMPARE(game->document().currentEntry(), 1);
    QTest::keyClick(board, Qt::Key_End);
    QCOMPARE(game->document().currentEntry(), 3);
}

void GamesAndFilesTest::anIllegalMoveSaysWhichCaptureMustBeTaken()
{
    Program p;
    QVERIFY2(p.library.ok(), qPrintable(p.library.problem()));
    QVERIFY(p.choose(MenuKind::File, 0));
    frmGame* game = p.active<frmGame>();
    QVERIFY(game);
    for (const auto& [from, to] : {std::pair{9, 13}, {21, 17}, {5, 9}, {17, 14}}) {
        clickSquare(*game, from);
        clickSquare(*game, to);
    }
    QCOMPARE(game->document().moveCount(), 4);
    // Black must take 9x18 or 10x17; 11-15 is refused and the message says why.
    clickSquare(*game, 11);
    clickSquare(*game, 15);
    QCOMPARE(p.prompter.texts(),
             std::vector<std::string>{"Illegal move!\r\nA capture must be taken: 9x18 or 10x17."});
    QCOMPARE(p.prompter.last().title, std::string("Error!"));
    QCOMPARE(game->document().moveCount(), 4);
    // Without a capture to take the message stays as it was.
    p.prompter.clear();
    clickSquare(*game, 10);
    clickSquare(*game, 17);
    QCOMPARE(game->document().moveCount(), 5);
    clickSquare(*game, 22);
    clickSquare(*game, 21);
    QCOMPARE(p.prompter.texts(), std::vector<std::string>{"Illegal move!"});
}

void GamesAndFilesTest::aPlayerInUseIsRefusedBeforeTheQuestion()
{
    Program p;
    QVERIFY2(p.library.ok(), qPrintable(p.library.problem()));
    QVERIFY(p.importThreeGames());
    QVERIFY(p.choose(MenuKind::Admin, 2));
    auto* players = p.active<frmReferenceList>();
    QVERIFY(players);
    auto* find = players->findChild<QLineEdit*>(QStringLiteral("txtFind"));
    QVERIFY(find);
    QTest::keyClicks(find, QStringLiteral("Smith"));
    QCOMPARE(players->list()->currentIndex().data().toString(), QStringLiteral("Smith,John"));
    // Players > Delete Player...: the refusal alone, no "Are you sure...?" before it.
    QVERIFY(p.choose(MenuKind::Players, 2));
    QCOMPARE(p.prompter.texts(),
             std::vector<std::string>{
                 "You cannot delete this player information as it is used in one or more games!"});
    QCOMPARE(p.count(R"sql(SELECT COUNT(*) FROM "Players" WHERE "Last Name" = 'Smith')sql"), 1);
}

QTEST_MAIN(GamesAndFilesTest)
#include "gamesandfiles_test.moc"
