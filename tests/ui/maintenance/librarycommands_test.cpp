// The File menu's library commands through the real main window over a fresh library: Change
// Database (the dialog, the template refused, the windows closed with their save questions,
// a failed open keeping the old library, later windows on the new one, the settings file left
// alone), Repair and Compact (status texts, failure message), and the import of another
// library with its progress and Stop.

#include "commandsession.h"
#include "appcontext.h"
#include "database.h"
#include "frmgame.h"
#include "frmgameslist.h"
#include "frmreferencelist.h"
#include "gamestorage.h"
#include "importinformation.h"
#include "libraryfile.h"
#include "librarycommands.h"
#include "libraryimportcommand.h"
#include "librarymaintenance.h"
#include "positionindex.h"
#include "programfolder.h"
#include "savebatch.h"
#include "serveraddress.h"
#include "squares.h"
#include "storagetestsupport.h"
#include "testprogram.h"
#include "transaction.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressDialog>
#include <QSqlQueryModel>
#include <QTimer>
#include <QtTest>

using namespace cb;

namespace {

using Program = test::TestProgram;

// Compared as a whole, so a change of wording in the program has to be made here too.
const std::string TemplateRefusal = "You cannot open the Crownbook 'template' database for actual use. You must make "
                                    "copies of it and use the copies.";

// A file that cannot be opened gives the same empty result as an empty one, so compare against
// contents known not to be empty.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Stores `games` random games in the library at path, with the player "Other,Player".
void storeInto(Database& db, int games, int seed)
{
    test::Documents docs(false);
    GameStorage storage(db);
    for (int i = 0; i < games; ++i) {
        GameDocument& doc = docs.make();
        // Taken from the library the game is going into, since each library has its own record for
        // the unspecified player. The value is dereferenced unchecked, so the library must have
        // that record.
        doc.setNotSpecifiedPlayer(*storage.notSpecifiedPlayer());
        // Seed and third argument both grow with i: three games from seed 31 use 31 with 20, 32
        // with 21 and 33 with 22. The seed comes from the caller and not from a clock.
        test::addRandomGame(doc, static_cast<std::uint64_t>(seed + i), 20 + i, 1);
        // Both calls return something only on failure, hence the negation. The information goes
        // into the document first, because save() stores what the document holds at that moment.
        QVERIFY(!ImportInformation(db, doc, "Other, Player", "", "1-0", "", "Elsewhere", ""));
        QVERIFY(!storage.save(doc, docs.prompter, docs.flags));
    }
}

// A second library beside the program's, holding `games` games.
QString makeOtherLibrary(Program& p, const QString& name, int games)
{
    const QString path = p.library.file(name);
    const std::optional<QString> problem = createLibrary(p.library.templatePath(), path);
    // A problem is only logged and the path is returned all the same; the test then fails at its
    // own checks on the library.
    if (problem) qWarning("%s", qPrintable(*problem));
    Database other;
    // Seeds start at 31 here, while the tests that fill both libraries start their own at 1, 5 or
    // 9, so the two get different seeds.
    if (other.open(path)) storeInto(other, games, 31);
    return path;
}

// The first click picks up the piece and its result is ignored; the second one tells whether a
// move was made. A square that cannot be moved from therefore shows up as false here.
bool play(GameDocument& doc, int from, int to)
{
    doc.clickBoardSquare(indexFromStandard(from));
    return doc.clickBoardSquare(indexFromStandard(to)) == GameDocument::ClickResult::Moved;
}

// The cast gives QCOMPARE the same type on both sides; it does not compare an int with Qt's own
// size type.
int childCount(Program& p)
{
    return static_cast<int>(p.window->childWindows().size());
}

} // namespace

// Each test makes its own Program, so no windows, answers or libraries pass from one to the next.
// The one setting that outlives a test is the static row count of PositionIndex, which the test
// that changes it sets back.
class LibraryCommandsTest : public QObject {
    Q_OBJECT

private slots:
    void cancellingTheDialogChangesNothing();
    void theTemplateIsRefusedInAnyCase_data();
    void theTemplateIsRefusedInAnyCase();
    void aChangeClosesTheWindowsAndLaterWindowsReadTheNewLibrary();
    void aFailedSaveKeepsTheWindowAndTheLibrary();
    void aFileThatDoesNotOpenKeepsTheOldLibrary();
    void aServerLibraryIsChosenInTheConnectionDialog();
    void anIncompleteServerAddressKeepsTheOldLibrary();
    void repairAndCompactShowsItsStepsAndKeepsTheGames();
    void repairAndCompactHoldsOtherWritersOff();
    void repairAndCompactAsksAboutAnEditedGame_data();
    void repairAndCompactAsksAboutAnEditedGame();
    void aDamagedLibraryIsReportedAndStaysOpen();
    void aFailureIsShownBeforeTheLibraryOpensAgain();
    void theLibraryImportRunsFromTheMenu();
    void anOpenGamesListShowsTheImportedGames();
    void stopEndsTheImportAndKeepsItsGames();
    void theImportsIndexWritingIsShown();
    void refusedSourcesAreShownAndImportNothing();
};

void LibraryCommandsTest::cancellingTheDialogChangesNothing()
{
    Program p;
    p.window->runCommand({MenuKind::File, 1});
    p.window->runCommand({MenuKind::File, 0});
    QCOMPARE(childCount(p), 2);
    // An empty optional is the scripted form of pressing Cancel in the file dialog.
    p.filePicker.answers = {std::nullopt};

    // The toolbar button has to lead to the same command as the File menu item that the other
    // tests use.
    p.window->imgToolbar_Click(2);

    QCOMPARE(p.filePicker.requests.size(), std::size_t{1});
    const FileRequest& request = p.filePicker.requests.front();
    QCOMPARE(request.title, std::string("Change Database"));
    QCOMPARE(request.fileName, std::string("*.db"));
    QVERIFY(QString::fromStdString(request.filter).contains("*.db"));
    QVERIFY(QString::fromStdString(request.filter).contains("All Files (*)"));
    QCOMPARE(QString::fromStdString(request.initialFolder), p.library.home());
    // Both windows survive, so the file is asked for before windows are closed; a cancelled dialog
    // must not cost the user any open work.
    QCOMPARE(childCount(p), 2);
    QVERIFY(p.prompter.shown.empty());
    QCOMPARE(p.library.db().path(), p.library.path());
}

void LibraryCommandsTest::theTemplateIsRefusedInAnyCase_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("as made") << "crownb2t.db";
    QTest::newRow("capitals") << "CROWNB2T.DB";
    QTest::newRow("mixed") << "CrownB2T.Db";
}

void LibraryCommandsTest::theTemplateIsRefusedInAnyCase()
{
    QFETCH(QString, name);
    Program p;
    p.window->runCommand({MenuKind::File, 1});
    // The name is joined by hand and the file need not exist in that spelling. The refusal
    // therefore has to come from the name alone, before the file is opened.
    p.filePicker.answers = {(p.library.home() + "/" + name).toStdString()};

    p.window->runCommand({MenuKind::File, 5});

    QCOMPARE(p.prompter.shown.size(), std::size_t{1});
    QCOMPARE(p.prompter.last().title, std::string("Information"));
    QCOMPARE(p.prompter.last().icon, MessageIcon::Information);
    QCOMPARE(p.prompter.last().text, TemplateRefusal);
    // The games list is still open, so the refusal comes before the windows are closed.
    QCOMPARE(childCount(p), 1);
    QCOMPARE(p.library.db().path(), p.library.path());

    // A copy of the template under another name is a library like any other.
    const QString copy = p.library.file("empty.db");
    // The same bytes under another name are accepted, which shows that the contents play no part
    // in the refusal.
    QVERIFY(QFile::copy(programFile("crownb2t.db"), copy));
    p.prompter.clear();
    p.filePicker.answers = {copy.toStdString()};
    p.window->runCommand({MenuKind::File, 5});
    QVERIFY(p.prompter.shown.empty());
    QCOMPARE(p.library.db().path(), copy);
}

void LibraryCommandsTest::aChangeClosesTheWindowsAndLaterWindowsReadTheNewLibrary()
{
    Program p;
    storeInto(p.library.db(), 1, 5);
    const QString other = makeOtherLibrary(p, "club.db", 3);
    // Read before the command runs, so that the comparison below can show exactly one added line.
    const QByteArray settings = fileBytes(p.library.file("crownb2.ini"));

    p.window->runCommand({MenuKind::File, 1});
    QCOMPARE(p.active<frmGamesList>()->windowTitle(), QStringLiteral("Games List - 1 games"));
    p.window->runCommand({MenuKind::File, 0});
    frmGame* game = p.active<frmGame>();
    QVERIFY(game);
    // One move is enough to make the game modified and so bring up the save question; the games
    // list has nothing to ask.
    QVERIFY(play(game->document(), 11, 15));
    QVERIFY(game->document().isModified());
    p.prompter.script({Answer::No}); // "Save game changes?"
    p.filePicker.answers = {other.toStdString()};

    p.window->runCommand({MenuKind::File, 5});

    QCOMPARE(p.prompter.texts(), std::vector<std::string>{"Save game changes?"});
    QCOMPARE(childCount(p), 0);
    QCOMPARE(p.library.db().path(), other);
    QCOMPARE(p.window->statusLabel()->text(), QStringLiteral("Ready"));
    // The Database setting is never written; the library goes first in the recent libraries.
    QCOMPARE(fileBytes(p.library.file("crownb2.ini")), settings + "Recent1=" + other.toUtf8() + "\n");

    p.window->runCommand({MenuKind::File, 1});
    QCOMPARE(p.active<frmGamesList>()->windowTitle(), QStringLiteral("Games List - 3 games"));
    p.window->runCommand({MenuKind::Admin, 2});
    auto* players = p.active<frmReferenceList>();
    QVERIFY(players);
    bool found = false;
    // The name went in as "Other, Player" and is listed without the blank after the comma, so the
    // search uses the stored form.
    for (int row = 0; row < players->model()->rowCount(); ++row)
        found = found || players->model()->index(row, 0).data().toString() == "Other,Player";
    QVERIFY(found);
}

void LibraryCommandsTest::aFailedSaveKeepsTheWindowAndTheLibrary()
{
    Program p;
    storeInto(p.library.db(), 1, 9);
    const QString other = makeOtherLibrary(p, "club.db", 1);
    // The game window takes the number of the game to open from the shared buffer, so it has to be
    // set before openChild().
    p.buffer[0] = 1;
    p.window->openChild(ChildKind::Game);
    frmGame* game = p.active<frmGame>();
    QVERIFY(game);
    QCOMPARE(game->document().gameNumber(), 1);
    GameInformation info = game->document().information();
    // Changing the notes makes the document modified without touching the moves.
    info.notes = "looked at again";
    game->document().applyInformation(info);
    QVERIFY(game->document().isModified());
    // From here on a new row in "Games" is refused with this text, so the answer Yes leads to a
    // save that fails.
    test::failInsertsInto(p.library.db(), "Games", "the disk is full");
    p.prompter.script({Answer::Yes});
    p.filePicker.answers = {other.toStdString()};

    p.window->runCommand({MenuKind::File, 5});

    // The second text is the reason for the failed save. After it the whole change of library is
    // dropped: the window keeps its unsaved game and the chosen library is not opened.
    QCOMPARE(p.prompter.texts(), (std::vector<std::string>{"Save game changes?", "the disk is full"}));
    QCOMPARE(childCount(p), 1);
    QCOMPARE(p.library.db().path(), p.library.path());
}

void LibraryCommandsTest::aFileThatDoesNotOpenKeepsTheOldLibrary()
{
    Program p;
    storeInto(p.library.db(), 2, 3);
    QFile text(p.library.file("notes.txt"));
    QVERIFY(text.open(QIODevice::WriteOnly));
    // The file exists and can be read, so it is the check of its contents that has to turn it
    // down.
    text.write("a plain text file\n");
    text.close();
    p.filePicker.answers = {text.fileName().toStdString()};

    p.window->runCommand({MenuKind::File, 5});

    QCOMPARE(p.prompter.shown.size(), std::size_t{1});
    QCOMPARE(p.prompter.last().title, std::string("Error!"));
    QCOMPARE(p.prompter.last().icon, MessageIcon::Exclamation);
    const QString message = QString::fromStdString(p.prompter.last().text);
    QVERIFY2(message.startsWith("The following error occurred whilst trying to open new database:-\r\n"),
             qPrintable(message));
    QVERIFY2(message.contains("is not a Crownbook library"), qPrintable(message));
    QVERIFY(p.library.db().isOpen());
    QCOMPARE(p.library.db().path(), p.library.path());
    // Opening a list proves that the old library can still be read, which the path alone would not
    // show.
    p.window->runCommand({MenuKind::File, 1});
    QCOMPARE(p.active<frmGamesList>()->windowTitle(), QStringLiteral("Games List - 2 games"));
}

void LibraryCommandsTest::repairAndCompactShowsItsStepsAndKeepsTheGames()
{
    Program p;
    storeInto(p.library.db(), 6, 2);
    // The deletion leaves a gap in the numbers, 1 and 3 to 6, which compacting must neither fill
    // nor renumber.
    QVERIFY(!GameStorage(p.library.db()).deleteGame(2));
    // Read after the deletion and compared row by row later, so a changed field counts as much as
    // a lost game.
    const std::vector<std::string> games = test::rows(p.library.db(), R"(SELECT * FROM "Games")");

    // Through the main window: the open list is closed first.
    p.window->runCommand({MenuKind::File, 1});
    p.window->runCommand({MenuKind::File, 4});
    QCOMPARE(childCount(p), 0);
    // What it did, as crownbook-cli compact says it.
    QCOMPARE(p.prompter.shown.size(), std::size_t{1});
    QCOMPARE(p.prompter.last().title, std::string("Information"));
    // Only the start is compared, since the rest of the text is not fixed by this test.
    QVERIFY2(p.prompter.last().text.starts_with("Checked and compacted: "), p.prompter.last().text.c_str());
    QCOMPARE(p.window->statusLabel()->text(), QStringLiteral("Ready"));
    QVERIFY(p.library.db().isOpen());
    QCOMPARE(test::rows(p.library.db(), R"(SELECT * FROM "Games")"), games);
    QCOMPARE(test::count(p.library.db(), "Move Comments", R"("GameID" = 2)"), 0);

    // The status texts, in order.
    test::RecordingHost host;
    // The recording host stands in for the main window, because the status line shows just the
    // last text and the earlier ones would be gone.
    p.context.host = &host;
    LibraryCommands commands(p.context, {});
    QVERIFY(commands.repairAndCompact());
    // The recording host is destroyed before p is, so the context must point to the window again
    // before the test ends.
    p.context.host = p.window.get();
    QCOMPARE(host.statuses, (QStringList{"Repairing database...", "Compacting database...", "Ready"}));
}

// Another program that writes while the library is checked and compacted: it had the library
// open before, so its write would go to the file the compaction replaces. It waits for the
// compaction's lock and is told the library is busy; nothing it could store is lost.
class WriterAtEachStep : public test::RecordingHost {
public:
    explicit WriterAtEachStep(const QString& path)
    {
        writer.open(path);
        // A short wait of 50 milliseconds keeps the test quick, as the writer is expected to be
        // turned away at each step.
        writer.setBusyTimeout(50);
    }
    void SetStatus(const QString& text) override
    {
        test::RecordingHost::SetStatus(text);
        // By "Ready" the work is over and a write would be allowed, so trying one here would say
        // nothing about the lock.
        if (text == QLatin1String("Ready")) return;
        // The status text is the test's way into the middle of the command: the attempt is made
        // while repairAndCompact() is waiting for SetStatus() to return.
        Transaction write(writer);
        // The first 19 characters are exactly "The library is busy"; whatever detail follows is
        // left out of the comparison.
        refusals << (write.ok() ? QStringLiteral("written") : writer.lastError().left(19));
    }
    Database writer;
    QStringList refusals;
};

void LibraryCommandsTest::repairAndCompactHoldsOtherWritersOff()
{
    Program p;
    storeInto(p.library.db(), 6, 2);
    WriterAtEachStep host(p.library.path());
    // The writer must be connected before the command starts; otherwise the refusals could come
    // from a library it never opened.
    QVERIFY(host.writer.isOpen());
    p.context.host = &host;
    LibraryCommands commands(p.context, {});
    QVERIFY(commands.repairAndCompact());
    p.context.host = p.window.get();
    QCOMPARE(host.statuses, (QStringList{"Repairing database...", "Compacting database...", "Ready"}));
    // One refusal for each of the two steps. The lock is thus already held when the first status
    // text appears and is not let go between checking and compacting.
    QCOMPARE(host.refusals, (QStringList{"The library is busy", "The library is busy"}));
}

// A game window with changes open: the answer to "Save game changes?" decides what the
// compacted library holds; Cancel leaves the window and the library as they were.
void LibraryCommandsTest::repairAndCompactAsksAboutAnEditedGame_data()
{
    // The answer travels as an int and is cast back in the test, so the enum need not be
    // registered as a type for test data.
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<bool>("compacted");
    QTest::newRow("save") << int(Answer::Yes) << true << true;
    QTest::newRow("discard") << int(Answer::No) << false << true;
    // Cancel stops the whole command, so the library is not compacted either; discarding, in
    // contrast, goes on without the changes.
    QTest::newRow("cancel") << int(Answer::Cancel) << false << false;
}

void LibraryCommandsTest::repairAndCompactAsksAboutAnEditedGame()
{
    QFETCH(int, answer);
    QFETCH(bool, saved);
    QFETCH(bool, compacted);
    Program p;
    storeInto(p.library.db(), 3, 9);
    p.buffer[0] = 1;
    p.window->openChild(ChildKind::Game);
    frmGame* game = p.active<frmGame>();
    QVERIFY(game);
    GameInformation info = game->document().information();
    info.notes = "looked at again";
    game->document().applyInformation(info);
    p.prompter.script({static_cast<Answer>(answer)});

    p.window->runCommand({MenuKind::File, 4});

    QCOMPARE(p.prompter.shown.front().text, std::string("Save game changes?"));
    QCOMPARE(childCount(p), compacted ? 0 : 1);
    // The question is the first message. The report of the work comes second, and is absent when
    // the user cancelled.
    QCOMPARE(p.prompter.shown.size(), std::size_t{compacted ? 2u : 1u});
    if (compacted) QVERIFY(p.prompter.last().text.starts_with("Checked and compacted: "));
    QVERIFY(p.library.db().isOpen());
    // Three games in every case: the saved game takes the place of its older form and is not added
    // as a fourth.
    QCOMPARE(p.count(R"(SELECT count(*) FROM "Games")"), 3);
    // A saved game is stored again under a number of its own.
    QCOMPARE(p.count(R"(SELECT count(*) FROM "Games" WHERE "Notes" = 'looked at again')"), saved ? 1 : 0);
    QCOMPARE(p.window->statusLabel()->text(), QStringLiteral("Ready"));
}

void LibraryCommandsTest::aDamagedLibraryIsReportedAndStaysOpen()
{
    Program p;
    storeInto(p.library.db(), 30, 4);
    Database& db = p.library.db();
    // A query that fails counts as 0, and the check two lines down then stops the test before
    // anything is written to a wrong place in the file.
    const int pageSize = db.scalar("PRAGMA page_size").value_or(0).toInt();
    const int root = db.scalar(R"(SELECT rootpage FROM sqlite_master WHERE name = 'Games Player1')").value_or(0).toInt();
    // Page 1 holds the file header and the schema. Damaging it would keep the library from opening
    // at all, so the page to spoil has to be a later one.
    QVERIFY(pageSize > 0 && root > 1);
    db.close();
    {
        // The inner block ends the life of the file object, which writes out its buffer and closes
        // the file before the library is opened again.
        QFile file(p.library.path());
        QVERIFY(file.open(QIODevice::ReadWrite));
        // SQLite counts pages from 1, so page 5 with a page size of 4096 begins at 4 x 4096 =
        // 16384. The 64-bit type keeps the product from overflowing.
        QVERIFY(file.seek(qint64{root - 1} * pageSize));
        // One whole page of an index is overwritten. The tables are left as they were, so the
        // library still opens and the damage comes to light in the integrity check.
        file.write(QByteArray(pageSize, '\x33'));
    }
    QVERIFY(db.open(p.library.path()));

    p.window->runCommand({MenuKind::File, 4});

    QCOMPARE(p.prompter.shown.size(), std::size_t{1});
    QCOMPARE(p.prompter.last().title, std::string("Error!"));
    const QString message = QString::fromStdString(p.prompter.last().text);
    const QString start = "The following error occurred whilst trying to repair/compact the database " +
                          p.library.path() + "\r\nThe library failed its integrity check:\r\n";
    QVERIFY2(message.startsWith(start), qPrintable(message));
    // The repair has closed nothing for good: after the message the user goes on working with the
    // same library, damaged as it is.
    QVERIFY(db.isOpen());
    QCOMPARE(db.path(), p.library.path());
    QCOMPARE(p.window->statusLabel()->text(), QStringLiteral("Ready"));
}

// The order of a failed compaction: the message while the library is still closed, then the
// library opened again and "Ready". The failure comes after the library was closed: a journal
// appears beside it while it is being compacted, as when another program writes it.
void LibraryCommandsTest::aFailureIsShownBeforeTheLibraryOpensAgain()
{
    Program p;
    storeInto(p.library.db(), 4, 3);
    Database& db = p.library.db();
    const QString journal = p.library.path() + "-journal";
    QStringList events;
    // Host and Prompter write into the same list, which puts status texts and messages into one
    // sequence; two separate lists could not show which came first.
    struct Host : test::RecordingHost {
        QStringList* events;
        QString journal;
        void SetStatus(const QString& text) override
        {
            RecordingHost::SetStatus(text);
            *events << text;
            // The status text marks the moment when the check is finished and the compaction
            // begins. An empty file under the journal's name is enough for the command to take the
            // library as being written.
            if (text == QStringLiteral("Compacting database...")) {
                QFile file(journal);
                QVERIFY(file.open(QIODevice::WriteOnly));
            }
        }
    } host;
    host.events = &events;
    host.journal = journal;
    struct Prompter : test::ScriptedPrompter {
        QStringList* events;
        Database* db;
        Answer show(const Message& message) override
        {
            *events << (db->isOpen() ? QStringLiteral("message, library open") : QStringLiteral("message, library closed"));
            return ScriptedPrompter::show(message);
        }
    } prompter;
    prompter.events = &events;
    prompter.db = &db;
    // A context of its own carries the two recording objects, while the library and the rest are
    // those of p; the main window's context is left alone.
    AppContext context{prompter, p.filePicker, p.settings, db, p.buffer, p.flags, p.pictures, &host};

    QVERIFY(!LibraryCommands(context, {}).repairAndCompact());
    // Removed before the later query, so that SQLite does not find a journal beside the open
    // library.
    QFile::remove(journal);
    QCOMPARE(events, (QStringList{"Repairing database...", "Compacting database...", "message, library closed", "Ready"}));
    QCOMPARE(prompter.shown.size(), std::size_t{1});
    const QString message = QString::fromStdString(prompter.last().text);
    QVERIFY2(message.startsWith("The following error occurred whilst trying to repair/compact the database " +
                                p.library.path() + "\r\n"),
             qPrintable(message));
    QVERIFY2(message.contains("is being written by another program"), qPrintable(message));
    QVERIFY(db.isOpen());
    QCOMPARE(db.path(), p.library.path());
    // The four games are still there, so a compaction that breaks off midway does not harm the
    // library it started from.
    QCOMPARE(p.count(R"(SELECT count(*) FROM "Games")"), 4);
}

void LibraryCommandsTest::theLibraryImportRunsFromTheMenu()
{
    Program p;
    storeInto(p.library.db(), 2, 1);
    const QString other = makeOtherLibrary(p, "club.db", 4);
    p.filePicker.answers = {other.toStdString()};

    p.window->runCommand({MenuKind::Import, 0});

    QCOMPARE(p.filePicker.requests.size(), std::size_t{1});
    QCOMPARE(p.filePicker.requests.front().title, std::string("Select library to import..."));
    QCOMPARE(p.prompter.shown.size(), std::size_t{1});
    QCOMPARE(p.prompter.last().title, std::string("Import Complete"));
    QCOMPARE(p.prompter.last().text, std::string("4 games imported."));
    // 2 games were there and 4 came in, so the import adds to the library and replaces nothing.
    QCOMPARE(p.count(R"(SELECT count(*) FROM "Games")"), 6);
    QCOMPARE(p.window->statusLabel()->text(), QStringLiteral("Ready"));
    // Whatever the import does with this flag while it runs, it has to be set when the command is
    // over.
    QVERIFY(p.flags.interactive);
}

// A games list open during the import is read again at its end, stopped or not.
void LibraryCommandsTest::anOpenGamesListShowsTheImportedGames()
{
    Program p;
    storeInto(p.library.db(), 2, 1);
    const QString other = makeOtherLibrary(p, "club.db", 4);
    p.window->runCommand({MenuKind::File, 1});
    auto* list = p.active<frmGamesList>();
    QVERIFY(list);
    QCOMPARE(list->windowTitle(), QStringLiteral("Games List - 2 games"));

    // Used directly and not through the menu, because the test needs the command object for its
    // hook and its progress window.
    LibraryImportCommand command(p.context);
    command.importFrom(other);
    QCOMPARE(p.prompter.last().text, std::string("4 games imported."));
    QCOMPARE(list->windowTitle(), QStringLiteral("Games List - 6 games"));

    command.setBeforeGame([&](int done) {
        // The hook is given the number of games done so far, so this presses Stop after the first
        // game and before the second.
        if (done == 1) command.progressDialog()->cancel();
    });
    command.importFrom(other);
    QCOMPARE(p.prompter.last().text, std::string("1 game imported."));
    // 6 + 1 = 7: the stopped import keeps its one game, and importing the same library again adds
    // its games once more.
    QCOMPARE(list->windowTitle(), QStringLiteral("Games List - 7 games"));
}

void LibraryCommandsTest::stopEndsTheImportAndKeepsItsGames()
{
    Program p;
    const QString other = makeOtherLibrary(p, "club.db", 6);
    LibraryImportCommand command(p.context);
    std::vector<int> seen;
    // Called before each game with the count of those finished. A QVERIFY that fails in here
    // leaves the lambda alone, not the test.
    command.setBeforeGame([&](int done) {
        seen.push_back(done);
        QVERIFY(command.isRunning());
        QVERIFY(command.progressDialog());
        QVERIFY(command.progressDialog()->isVisible());
        QCOMPARE(command.progressDialog()->maximum(), 6);
        // The count of the games in the other library, and which library it is.
        if (done == 0)
            QCOMPARE(command.progressDialog()->labelText(),
                     "Importing game 1 of 6\nfrom " + QFileInfo(other).fileName());
        // Stop is pressed when two games are done, so the third of six is never begun and the hook
        // is not called with 3.
        if (done == 2) command.progressDialog()->cancel();
    });

    command.importFrom(other);

    QCOMPARE(seen, (std::vector<int>{0, 1, 2}));
    QVERIFY(!command.isRunning());
    QCOMPARE(p.prompter.last().text, std::string("2 games imported."));
    QCOMPARE(p.count(R"(SELECT count(*) FROM "Games")"), 2);
}

// The commit's writing of the index shows in the progress window at once, with the window's
// events running; the status line says "Ready" after it.
void LibraryCommandsTest::theImportsIndexWritingIsShown()
{
    Program p;
    const QString other = makeOtherLibrary(p, "club.db", 3);
    LibraryImportCommand command(p.context);
    const QString writing = QString::fromLatin1(SaveBatch::WritingIndexStatus);
    int seenWriting = 0;
    // A timer with interval 0 fires whenever events are processed. It can count something during
    // importFrom() only if the import itself lets events run, which is the point of the test.
    QTimer watching;
    QObject::connect(&watching, &QTimer::timeout, [&] {
        if (command.progressDialog() && command.progressDialog()->labelText() == writing) ++seenWriting;
    });
    watching.start(0);
    // With a value of 1 even the small index of three games gives the progress window something to
    // show. The setting is static, so it is put back to 0 straight after the import, ahead of the
    // checks, which could leave the test early.
    PositionIndex::setFlushProgressRows(1);
    command.importFrom(other);
    PositionIndex::setFlushProgressRows(0);
    QCOMPARE(p.prompter.last().text, std::string("3 games imported."));
    // How often the timer fires depends on the speed of the machine, so one sighting is enough.
    QVERIFY(seenWriting > 0);
    QCOMPARE(p.window->statusLabel()->text(), QStringLiteral("Ready"));
}

void LibraryCommandsTest::refusedSourcesAreShownAndImportNothing()
{
    Program p;
    LibraryImportCommand command(p.context);
    // The template and the library that is open at the moment are both turned down, each with a
    // message of its own.
    for (const QString& path : {programFile("crownb2t.db"), p.library.path()}) {
        p.prompter.clear();
        command.importFrom(path);
        QCOMPARE(p.prompter.shown.size(), std::size_t{1});
        QCOMPARE(p.prompter.last().title, std::string("Error!"));
        QCOMPARE(p.count(R"(SELECT count(*) FROM "Games")"), 0);
    }
    // After the loop the last message belongs to the second path, the program's own library.
    QVERIFY(QString::fromStdString(p.prompter.last().text).contains("cannot be imported into itself"));
}

void LibraryCommandsTest::aServerLibraryIsChosenInTheConnectionDialog()
{
    test::TempLibrary server(Database::Engine::PostgreSQL);
    // Without a server to test against, the test is reported as skipped and not as failed.
    if (server.skipped()) QSKIP(qPrintable(*server.skipped()));
    QVERIFY2(server.ok(), qPrintable(server.problem()));
    storeInto(server.db(), 2, 11);
    const std::optional<ServerAddress> address = ServerAddress::parse(server.path());
    QVERIFY(address);

    Program p;
    p.window->runCommand({MenuKind::File, 1});
    // The answer equals the caption of the extra button in the file dialog, which is how the
    // script presses that button instead of naming a file.
    p.filePicker.answers = {"Server..."};
    // The dialog with the fields of a server library; there is none for a password.
    p.filePicker.serverAnswers = {ServerRequest{"", address->host.toStdString(), std::to_string(address->port),
                                                address->database.toStdString(), address->user.toStdString()}};

    p.window->runCommand({MenuKind::File, 5});

    QCOMPARE(p.filePicker.requests.front().otherButton, std::string("Server..."));
    QCOMPARE(p.filePicker.serverRequests.size(), std::size_t{1});
    QCOMPARE(p.filePicker.serverRequests.front().title, std::string("Server Library"));
    // The library open at this point is a file, so there is no address to start from and the host
    // field is blank.
    QCOMPARE(p.filePicker.serverRequests.front().host, std::string());
    QVERIFY(p.prompter.shown.empty());
    QCOMPARE(childCount(p), 0);
    QVERIFY(p.library.db().onServer());
    QCOMPARE(p.library.db().path(), address->text());
    p.window->runCommand({MenuKind::File, 1});
    QCOMPARE(p.active<frmGamesList>()->windowTitle(), QStringLiteral("Games List - 2 games"));

    // Asked again, the dialog starts with the open library's address; cancelling changes nothing.
    p.filePicker.answers = {"Server..."};
    // The one scripted connection answer has been used up, so this second dialog ends as
    // cancelled.
    p.window->runCommand({MenuKind::File, 5});
    QCOMPARE(p.filePicker.serverRequests.size(), std::size_t{2});
    QCOMPARE(p.filePicker.serverRequests.back().database, address->database.toStdString());
    QCOMPARE(p.filePicker.serverRequests.back().host, address->host.toStdString());
    QCOMPARE(p.library.db().path(), address->text());
    // Ends the program's connection to the server before the two fixtures are taken down.
    p.library.db().close();
}

void LibraryCommandsTest::anIncompleteServerAddressKeepsTheOldLibrary()
{
    Program p;
    // The fields after the empty title are host, port, database and user, as typed. The port is a
    // text, so a word in it gets as far as the command's own check.
    const struct {
        ServerRequest typed;
        const char* says;
    } cases[] = {
        {{"", "db.example.org", "5432", "", "club"}, "names no database"},
        {{"", "db.example.org", "port", "games", "club"}, "is not a number"},
    };
    for (const auto& c : cases) {
        p.prompter.clear();
        p.filePicker.answers = {"Server..."};
        p.filePicker.serverAnswers = {c.typed};
        p.window->runCommand({MenuKind::File, 5});
        QCOMPARE(p.prompter.shown.size(), std::size_t{1});
        QCOMPARE(p.prompter.last().title, std::string("Error!"));
        QVERIFY2(QString::fromStdString(p.prompter.last().text).contains(c.says), p.prompter.last().text.c_str());
        // The address is turned down before the open library is given up, so the second case
        // starts from the same library as the first.
        QCOMPARE(p.library.db().path(), p.library.path());
    }
}

QTEST_MAIN(LibraryCommandsTest)
#include "librarycommands_test.moc"
