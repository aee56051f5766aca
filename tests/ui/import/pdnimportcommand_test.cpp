// File > Import Game(s) > PGN: the file dialog, the status line and progress dialog, the stop
// between games, the error and completion messages, one import at a time, and the main
// window's menu item.
#include "pdnimportcommand.h"

#include "commandsession.h"
#include "mainmenus.h"
#include "positionindex.h"
#include "savebatch.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QSqlQuery>
#include <QtTest>

#include <sys/stat.h>

using namespace cb;
using test::CommandSession;

namespace {

const QByteArray ThreeGames = "[Event \"Club\"]\n[Result \"1-0\"]\n1. 11-15 23-19 1-0\n\n"
                              "[Result \"0-1\"]\n1. 9-14 22-17 0-1\n\n"
                              "1. 10-15 21-17 *\n";

// The question at a game that fails, as "title|text".
QString question(const QString& error)
{
    return QStringLiteral("PGN Import Error!|") + error + QStringLiteral("\r\n\r\n") +
           QString::fromLatin1(PdnImportCommand::SkipQuestion);
}

// Seven games, one a line, their events G1 to G7. Games 2, 4 and 6 fail; game 3 has prose in
// parentheses and game 5 no result, which the import rescues with notes.
const QByteArray SevenWithThreeFaulty = "[Event \"G1\"] 1. 11-15 23-19 1-0\n"
                                        "[Event \"G2\"] 1. 11-15 25-22 1-0\n"
                                        "[Event \"G3\"] 1. 9-14 (a note!) 22-17 0-1\n"
                                        "[Event \"G4\"] [Result \"2-0\"] 1. 10-15 *\n"
                                        "[Event \"G5\"] [Result \"1-0\"] 1. 11-16 24-20\n"
                                        "[Event \"G6\"] 1. 9-13 32-28 1-0\n"
                                        "[Event \"G7\"] 1. 10-14 22-18 1/2-1/2\n";

const QString StoredEvents = QStringLiteral(R"(SELECT e."Event Description" FROM "Games" g )"
                                            R"(JOIN "Events" e ON e."EventID" = g."Event" ORDER BY g."GameID")");

// The messages shown, as "title|text" lines.
QStringList shown(const test::ScriptedPrompter& prompter)
{
    QStringList lines;
    for (const Message& m : prompter.shown) lines << QString::fromStdString(m.title + "|" + m.text);
    return lines;
}

} // namespace

class PdnImportCommandTest : public QObject {
    Q_OBJECT

private slots:
    void importsTheChosenFile();
    void cancelledDialogImportsNothing();
    void reportsAFileItCannotImport_data();
    void reportsAFileItCannotImport();
    void stopBetweenGamesKeepsTheGamesSaved();
    void progressBarFollowsTheBytesAndStopIsNoDefault();
    void oneImportAtATime();
    void mainWindowMenuItemRunsIt();
    void anOpenGamesListShowsTheImportedGames();
    void skipDuplicatesCheckBox();
    void notesAreShownBeforeTheCount();
    void faultyGamesAreSkippedAsTheUserChooses_data();
    void faultyGamesAreSkippedAsTheUserChooses();
    void manySkippedGamesAreListedUpToACap();
    void gamesAfterABrokenOneAreImported();
    void theIndexWritingIsShownWhileItLasts();
};

void PdnImportCommandTest::importsTheChosenFile()
{
    CommandSession s;
    QVERIFY2(s.library.ok(), qPrintable(s.library.problem()));
    const QString path = s.writeFile("games.pdn", ThreeGames);
    s.filePicker.answers = {path.toStdString()};
    PdnImportCommand command(s.context);
    command.run();

    QCOMPARE(s.filePicker.requests.size(), std::size_t{1});
    QCOMPARE(s.filePicker.requests[0].filter, std::string("PDN Files (*.pdn *.pgn *.txt);;All Files (*)"));
    QCOMPARE(shown(s.prompter), QStringList{"Import Complete|3 games imported."});
    QCOMPARE(s.prompter.shown[0].icon, MessageIcon::Information);
    QCOMPARE(s.count(R"(SELECT count(*) FROM "Games")"), 3);
    QVERIFY(s.count(R"(SELECT count(*) FROM "Positions")") > 0);
    QCOMPARE(s.host.statuses.value(0), QStringLiteral("Importing PGN game file #1"));
    QCOMPARE(s.host.statuses.last(), QStringLiteral("Ready"));
    QVERIFY(s.flags.interactive);
    QVERIFY(!command.isRunning());
    QVERIFY(!command.progressDialog());

    // The next file dialog starts in the folder of that file.
    s.filePicker.answers = {std::nullopt};
    command.run();
    QCOMPARE(QString::fromStdString(s.filePicker.requests[1].initialFolder), s.library.home());
}

void PdnImportCommandTest::cancelledDialogImportsNothing()
{
    CommandSession s;
    s.filePicker.answers = {std::nullopt};
    PdnImportCommand command(s.context);
    command.run();
    QVERIFY(s.prompter.shown.empty());
    QVERIFY(s.host.statuses.isEmpty());
    QCOMPARE(s.count(R"(SELECT count(*) FROM "Games")"), 0);
}

void PdnImportCommandTest::reportsAFileItCannotImport_data()
{
    QTest::addColumn<QByteArray>("pdn"); // empty: the file does not exist; "<fifo>", "<folder>": one of those
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<int>("stored");

    QTest::newRow("file that cannot be read")
        << QByteArray()
        << QStringList{"PGN Import Error!|The file %1 could not be read: No such file or directory.",
                       "Import Complete|0 games imported."}
        << 0;
    QTest::newRow("empty file") << QByteArray("\n\n") << QStringList{"Import Complete|0 games imported."}
                                << 0;
    // A FIFO would block the program, and a folder ended it.
    QTest::newRow("FIFO")
        << QByteArray("<fifo>")
        << QStringList{"PGN Import Error!|The file %1 could not be read: it is a FIFO, not a regular file.",
                       "Import Complete|0 games imported."}
        << 0;
    QTest::newRow("folder")
        << QByteArray("<folder>")
        << QStringList{"PGN Import Error!|The file %1 could not be read: it is a folder, not a file.",
                       "Import Complete|0 games imported."}
        << 0;
}

void PdnImportCommandTest::reportsAFileItCannotImport()
{
    QFETCH(QByteArray, pdn);
    QFETCH(QStringList, messages);
    QFETCH(int, stored);
    CommandSession s;
    QString path = pdn.isNull() ? s.library.file("missing.pdn") : s.writeFile("games.pdn", pdn);
    if (pdn == "<fifo>" || pdn == "<folder>") {
        path = s.library.file(QString::fromLatin1(pdn.mid(1, pdn.size() - 2)));
        QVERIFY(pdn == "<fifo>" ? ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0
                                : QDir().mkpath(path));
    }
    PdnImportCommand command(s.context);
    command.importFile(path.toStdString());

    for (QString& m : messages) m = m.arg(path);
    QCOMPARE(shown(s.prompter), messages);
    if (messages.size() > 1) QCOMPARE(s.prompter.shown[0].icon, MessageIcon::Exclamation);
    QCOMPARE(s.count(R"(SELECT count(*) FROM "Games")"), stored);
    QCOMPARE(s.host.statuses.last(), QStringLiteral("Ready"));
    QVERIFY(s.flags.interactive);
}

void PdnImportCommandTest::stopBetweenGamesKeepsTheGamesSaved()
{
    CommandSession s;
    QByteArray pdn;
    for (int g = 0; g < 6; ++g) pdn += "1. 11-15 23-19 2. 8-11 *\n\n";
    const QString path = s.writeFile("games.pdn", pdn);
    PdnImportCommand command(s.context);
    bool visibleAndModal = false;
    bool interactive = true;
    command.setBeforeGame([&](int game) {
        QProgressDialog* dialog = command.progressDialog();
        QVERIFY(dialog);
        if (game == 2) {
            visibleAndModal = dialog->isVisible() && dialog->windowModality() == Qt::ApplicationModal;
            interactive = s.flags.interactive;
        }
        // The user presses Stop while game 3 is about to be read.
        if (game == 3) dialog->cancel();
    });
    command.importFile(path.toStdString());

    QVERIFY(visibleAndModal);
    QVERIFY(!interactive);
    QCOMPARE(shown(s.prompter), QStringList{"Import Complete|The import was stopped after 2 games."});
    QCOMPARE(s.count(R"(SELECT count(*) FROM "Games")"), 2);
    QVERIFY(s.flags.interactive);
}

void PdnImportCommandTest::progressBarFollowsTheBytesAndStopIsNoDefault()
{
    CommandSession s;
    QByteArray pdn;
    for (int g = 0; g < 8; ++g) pdn += "1. 11-15 23-19 2. 8-11 *\n\n";
    const QString path = s.writeFile("games.pdn", pdn);
    PdnImportCommand command(s.context);
    QList<int> values;
    QStringList labels;
    bool stopIsDefault = true;
    int maximum = 0;
    command.setBeforeGame([&](int game) {
        QProgressDialog* dialog = command.progressDialog();
        values << dialog->value();
        labels << dialog->labelText();
        maximum = dialog->maximum();
        auto* stop = dialog->findChild<QPushButton*>("cmdStop");
        QVERIFY(stop);
        QCOMPARE(stop->text(), QStringLiteral("&Stop"));
        stopIsDefault = stop->isDefault() || stop->autoDefault();
        // A Return typed into the dialog while the import runs does not stop it.
        if (game == 4) QTest::keyClick(dialog, Qt::Key_Return);
    });
    command.importFile(path.toStdString());

    QVERIFY(!stopIsDefault);
    QCOMPARE(shown(s.prompter), QStringList{"Import Complete|8 games imported."});
    QCOMPARE(values.size(), 8);
    QVERIFY(values.first() < maximum / 8);
    // Each game moves the bar on by an eighth of the file.
    for (int i = 1; i < values.size(); ++i) QVERIFY2(values[i] > values[i - 1], qPrintable(QString::number(i)));
    QVERIFY(std::abs(values[4] - maximum / 2) <= maximum / 8);
    // The count, and under it the file's name and how much of it has been read.
    const QStringList first = labels.first().split(QLatin1Char('\n'));
    QCOMPARE(first.size(), 2);
    QCOMPARE(first[0], QStringLiteral("Importing PGN game file #1"));
    QVERIFY2(first[1].startsWith("games.pdn: ") && first[1].endsWith(" of 208 bytes read"),
             qPrintable(first[1]));
    QCOMPARE(importedBytesText("games.pdn", 0, 208), QStringLiteral("games.pdn: 0 bytes of 208 bytes read"));
    QCOMPARE(importedBytesText("oca_2.0.pdn", 1258291, 4718592),
             QStringLiteral("oca_2.0.pdn: 1.2 MB of 4.5 MB read"));
}

void PdnImportCommandTest::oneImportAtATime()
{
    CommandSession s;
    const QString path = s.writeFile("games.pdn", ThreeGames);
    s.filePicker.answers = {path.toStdString(), path.toStdString()};
    PdnImportCommand command(s.context);
    command.setBeforeGame([&](int game) {
        if (game != 2) return;
        QVERIFY(command.isRunning());
        command.run();
        command.importFile(path.toStdString());
    });
    command.run();

    QCOMPARE(s.filePicker.requests.size(), std::size_t{1});
    QCOMPARE(shown(s.prompter), QStringList{"Import Complete|3 games imported."});
    QCOMPARE(s.count(R"(SELECT count(*) FROM "Games")"), 3);
}

void PdnImportCommandTest::mainWindowMenuItemRunsIt()
{
    CommandSession s;
    const QString path = s.writeFile("games.pdn", ThreeGames);
    s.filePicker.answers = {path.toStdString()};
    frmCrownbook& window = s.mainWindow();
    QAction* item = window.menus().action({MenuKind::Import, 1});
    QVERIFY(item);
    QCOMPARE(item->text(), QStringLiteral("&PGN..."));
    item->trigger();

    QCOMPARE(shown(s.prompter), QStringList{"Import Complete|3 games imported."});
    QCOMPARE(s.count(R"(SELECT count(*) FROM "Games")"), 3);
    QCOMPARE(window.statusLabel()->text(), QStringLiteral("Ready"));
}

// A games list open during the import is read again at its end, also when the import was
// stopped at a game that failed.
void PdnImportCommandTest::anOpenGamesListShowsTheImportedGames()
{
    CommandSession s;
    const QString path = s.writeFile("games.pdn", SevenWithThreeFaulty);
    frmCrownbook& window = s.mainWindow();
    window.runCommand({MenuKind::File, 1});
    QCOMPARE(window.childWindows().size(), 1);
    QWidget* list = window.childWindows().front();
    QCOMPARE(list->windowTitle(), QStringLiteral("Games List - 0 games"));
    s.filePicker.answers = {path.toStdString()};
    s.prompter.script({Answer::Stop});

    window.runCommand({MenuKind::Import, 1});

    QCOMPARE(s.prompter.last().text, std::string("The import was stopped after 1 games."));
    QCOMPARE(list->windowTitle(), QStringLiteral("Games List - 1 games"));
}

// The file dialog offers "Skip duplicates", off at every start; checked, a second import of
// the same file stores nothing and says how many it skipped.
void PdnImportCommandTest::skipDuplicatesCheckBox()
{
    CommandSession s;
    const QString path = s.writeFile("games.pdn", ThreeGames);
    PdnImportCommand command(s.context);
    s.filePicker.answers = {path.toStdString(), path.toStdString(), path.toStdString()};
    s.filePicker.checkBoxAnswers = {false, true, false};
    command.run();
    command.run();
    QCOMPARE(s.filePicker.requests.size(), std::size_t{2});
    for (const FileRequest& request : s.filePicker.requests) {
        QCOMPARE(request.checkBox, std::string("Skip &duplicates"));
        QVERIFY(!request.checked);
    }
    QCOMPARE(shown(s.prompter), (QStringList{"Import Complete|3 games imported.",
                                             "Import Complete|0 games imported, 3 duplicates skipped."}));
    QCOMPARE(s.count(R"(SELECT count(*) FROM "Games")"), 3);
    command.run();
    QCOMPARE(s.count(R"(SELECT count(*) FROM "Games")"), 6);
}

// A game imported with a note (a Result tag that differs from the closing result) is stored;
// the notes are shown in one message before the count.
void PdnImportCommandTest::notesAreShownBeforeTheCount()
{
    CommandSession s;
    const QString path = s.writeFile("games.pdn", "[Result \"1/2-1/2\"]\n1. 11-15 23-19 *\n");
    s.filePicker.answers = {path.toStdString()};
    PdnImportCommand command(s.context);
    command.run();
    QCOMPARE(shown(s.prompter),
             (QStringList{
                 "PGN Import Notes|The Result tag \"1/2-1/2\" differs from the result * that ends the move "
                 "text; the tag's result is kept in line 2 (game #1)",
                 "Import Complete|1 games imported."}));
    QCOMPARE(s.count(R"(SELECT count(*) FROM "Games")"), 1);
}

// At each game that fails the user is asked: Skip leaves it out and asks again at the next,
// Skip All leaves out every later one without asking, Stop ends the import there. The games
// rescued with notes are stored; the skipped ones leave nothing behind; the stored games keep
// the file's order; the progress dialog stays up through the questions; and the count at the
// end lists the games skipped with their line and game number.
void PdnImportCommandTest::faultyGamesAreSkippedAsTheUserChooses_data()
{
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QStringList>("questions"); // the errors asked about
    QTest::addColumn<QStringList>("stored");    // the events of the games stored, in game order
    QTest::addColumn<QString>("count");         // the end message
    QTest::addColumn<int>("lastGame");          // the last game the import reached

    const QString second = "Illegal move (25-22) in line 2 (game #2)";
    const QString fourth = "Invalid result in line 4 (game #4)";
    const QString sixth = "Illegal move (32-28) in line 6 (game #6)";
    const QStringList all = {"G1", "G3", "G5", "G7"};
    const QString allSkipped = "4 games imported (2 with notes).\r\n\r\n3 games skipped:\r\n" + second + "\r\n" +
                               fourth + "\r\n" + sixth;

    QTest::newRow("skip each time") << QStringList{"Skip", "Skip", "Skip"} << QStringList{second, fourth, sixth}
                                    << all << allSkipped << 7;
    QTest::newRow("skip, then skip all") << QStringList{"Skip", "SkipAll"} << QStringList{second, fourth} << all
                                         << allSkipped << 7;
    QTest::newRow("skip all") << QStringList{"SkipAll"} << QStringList{second} << all << allSkipped << 7;
    QTest::newRow("skip, then stop")
        << QStringList{"Skip", "Stop"} << QStringList{second, fourth} << QStringList{"G1", "G3"}
        << "The import was stopped after 2 games (1 with notes).\r\n\r\n1 games skipped:\r\n" + second << 4;
    QTest::newRow("stop at the first") << QStringList{"Stop"} << QStringList{second} << QStringList{"G1"}
                                       << QStringLiteral("The import was stopped after 1 games.") << 2;
}

void PdnImportCommandTest::faultyGamesAreSkippedAsTheUserChooses()
{
    QFETCH(QStringList, answers);
    QFETCH(QStringList, questions);
    QFETCH(QStringList, stored);
    QFETCH(QString, count);
    QFETCH(int, lastGame);
    CommandSession s;
    const QString path = s.writeFile("games.pdn", SevenWithThreeFaulty);
    for (const QString& answer : answers)
        s.prompter.answers.push_back(answer == "Skip" ? Answer::Skip : answer == "SkipAll" ? Answer::SkipAll
                                                                                            : Answer::Stop);
    PdnImportCommand command(s.context);
    QList<int> reached;
    bool dialogShown = true;
    command.setBeforeGame([&](int game) {
        reached << game;
        dialogShown = dialogShown && command.progressDialog() && command.progressDialog()->isVisible();
    });
    command.importFile(path.toStdString());

    QStringList expected;
    for (const QString& error : questions) expected << question(error);
    const QStringList notes = {
        "Imported with notes: a variation that could not be read (Invalid move) is kept as a comment in line 3 "
        "(game #3)",
        "Imported with notes: the move text ends without a result; the Result tag's result is kept in line 5 "
        "(game #5)"};
    const QStringList notesShown = notes.mid(0, stored.contains("G5") ? 2 : stored.contains("G3") ? 1 : 0);
    if (!notesShown.isEmpty()) expected << "PGN Import Notes|" + notesShown.join("\r\n");
    expected << "Import Complete|" + count;
    QCOMPARE(shown(s.prompter), expected);
    QCOMPARE(s.prompter.shown[0].buttons, MessageButtons::SkipSkipAllStop);
    QCOMPARE(s.prompter.shown[0].icon, MessageIcon::Exclamation);
    QVERIFY(s.prompter.answers.empty());

    QStringList events;
    std::optional<QSqlQuery> rows = s.library.db().select(StoredEvents);
    QVERIFY(rows);
    while (rows->next()) events << rows->value(0).toString();
    QCOMPARE(events, stored);
    QCOMPARE(s.count(R"(SELECT count(*) FROM "Events" WHERE "Event Description" IN ('G2', 'G4', 'G6'))"), 0);
    QCOMPARE(s.count(R"(SELECT count(*) FROM "Move Comments" WHERE "Comment" = 'a note!')"), stored.contains("G3") ? 1 : 0);

    QCOMPARE(reached.size(), lastGame);
    QCOMPARE(reached.last(), lastGame);
    QVERIFY(dialogShown);
    QCOMPARE(s.host.statuses.last(), QStringLiteral("Ready"));
    QVERIFY(s.flags.interactive);
    QVERIFY(!command.isRunning());
}

// A game whose comment or tag value is never closed is asked about once, at the line where that
// opens; the games after it are imported, and so is one whose variation holds a stray "[".
void PdnImportCommandTest::gamesAfterABrokenOneAreImported()
{
    CommandSession s;
    const QString path = s.writeFile("games.pdn", "[Event \"G1\"]\n\n1. 11-15 23-19 *\n\n"
                                                  "[Event \"G2\"]\n\n1. 11-15 {oops 23-19 *\n\n"
                                                  "[Event \"G3\"]\n\n1. 9-14 22-18 *\n\n"
                                                  "[Event \"G4\"]\n[Site \"abc]\n\n1. 10-14 *\n\n"
                                                  "[Event \"G5\"]\n\n1. 10-14 ( [5m ) 23-19 *\n\n"
                                                  "[Event \"G6\"]\n\n1. 12-16 24-19 *\n");
    s.prompter.script({Answer::Skip, Answer::Skip});
    PdnImportCommand command(s.context);
    command.importFile(path.toStdString());

    const QString second = "A comment is not closed in line 7 (game #2)";
    const QString fourth = "The Site tag value is not closed in line 14 (game #4)";
    QCOMPARE(shown(s.prompter),
             (QStringList{question(second), question(fourth),
                          "PGN Import Notes|Imported with notes: a variation that could not be read (1 closing "
                          "bracket(s) missing) is kept as a comment in line 20 (game #5)",
                          "Import Complete|4 games imported (1 with notes).\r\n\r\n2 games skipped:\r\n" + second +
                              "\r\n" + fourth}));
    QStringList events;
    std::optional<QSqlQuery> rows = s.library.db().select(StoredEvents);
    QVERIFY(rows);
    while (rows->next()) events << rows->value(0).toString();
    QCOMPARE(events, (QStringList{"G1", "G3", "G5", "G6"}));
}

// Skip All at the first of many faulty games: the count lists the first twenty, then how many more.
void PdnImportCommandTest::manySkippedGamesAreListedUpToACap()
{
    CommandSession s;
    QByteArray pdn = "1. 11-15 23-19 *\n";
    for (int g = 0; g < 23; ++g) pdn += "1. 11-15 25-22 *\n";
    const QString path = s.writeFile("games.pdn", pdn);
    s.prompter.script({Answer::SkipAll});
    PdnImportCommand command(s.context);
    command.importFile(path.toStdString());

    QCOMPARE(s.prompter.shown.size(), std::size_t{2});
    const QString count = QString::fromStdString(s.prompter.shown[1].text);
    QVERIFY2(count.startsWith("1 games imported.\r\n\r\n23 games skipped:\r\n"
                              "Illegal move (25-22) in line 2 (game #2)\r\n"),
             qPrintable(count));
    QVERIFY2(count.endsWith("\r\nIllegal move (25-22) in line 21 (game #21)\r\nand 3 more."), qPrintable(count));
    QCOMPARE(count.count("Illegal move"), 20);
    QCOMPARE(s.count(R"(SELECT count(*) FROM "Games")"), 1);
}

QTEST_MAIN(PdnImportCommandTest)
// The commit's writing of the index, seconds in a large library, shows in the status line at
// once and lets the window's events run; the status is "Ready" again after it.
void PdnImportCommandTest::theIndexWritingIsShownWhileItLasts()
{
    CommandSession s;
    const QString path = s.writeFile("games.pdn", ThreeGames);
    s.filePicker.answers = {path.toStdString()};
    PositionIndex::setFlushProgressRows(1);
    const QString writing = QString::fromLatin1(SaveBatch::WritingIndexStatus);
    int eventsWhileWriting = 0;
    QTimer ticking;
    QObject::connect(&ticking, &QTimer::timeout, [&] {
        if (s.host.statuses.value(s.host.statuses.size() - 1) == writing) ++eventsWhileWriting;
    });
    ticking.start(0);
    PdnImportCommand command(s.context);
    command.run();
    PositionIndex::setFlushProgressRows(0);
    QCOMPARE(shown(s.prompter), QStringList{"Import Complete|3 games imported."});
    QVERIFY2(s.host.statuses.contains(writing), qPrintable(s.host.statuses.join(QStringLiteral(", "))));
    QCOMPARE(s.host.statuses.last(), QStringLiteral("Ready"));
    QVERIFY(s.host.statuses.lastIndexOf(writing) > s.host.statuses.indexOf(QStringLiteral("Ready")));
    QVERIFY(eventsWhileWriting > 0);
}

#include "pdnimportcommand_test.moc"
