// File > Import Game(s) > PGN: the file dialog, the status line and progress dialog, the stop
// between games, the error and completion messages, one import at a time, and the main
// window's menu item.
#include "pdnimportcommand.h"

#include "commandsession.h"
#include "mainmenus.h"

#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QtTest>

using namespace cb;
using test::CommandSession;

namespace {

const QByteArray ThreeGames = "[Event \"Club\"]\n[Result \"1-0\"]\n1. 11-15 23-19 1-0\n\n"
                              "[Result \"0-1\"]\n1. 9-14 22-17 0-1\n\n"
                              "1. 10-15 21-17 *\n";

const QString GoOn = QStringLiteral("Confirm...|") + QString::fromLatin1(PdnImportCommand::GoOnQuestion);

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
    void reportsTheGameThatFails_data();
    void reportsTheGameThatFails();
    void stopBetweenGamesKeepsTheGamesSaved();
    void progressBarFollowsTheBytesAndStopIsNoDefault();
    void oneImportAtATime();
    void mainWindowMenuItemRunsIt();
    void skipDuplicatesCheckBox();
    void notesAreShownBeforeTheCount();
    void goingOnAfterAFailedGameKeepsGoing();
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

void PdnImportCommandTest::reportsTheGameThatFails_data()
{
    QTest::addColumn<QByteArray>("pdn"); // empty: the file does not exist
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<int>("stored");

    QTest::newRow("illegal move in the second game")
        << QByteArray("1. 11-15 23-19 *\n\n1. 11-15 25-22 *\n\n1. 9-14 *\n")
        << QStringList{"PGN Import Error!|Illegal move (25-22) in line 3 (game #2)", GoOn,
                       "Import Complete|1 games imported."}
        << 1;
    QTest::newRow("unknown tag value") << QByteArray("[Result \"2-0\"]\n1. 11-15 *\n")
                                       << QStringList{"PGN Import Error!|Invalid result in line 1 (game #1)",
                                                      GoOn, "Import Complete|0 games imported."}
                                       << 0;
    QTest::newRow("file that cannot be read")
        << QByteArray()
        << QStringList{"PGN Import Error!|The file %1 could not be read: No such file or directory.",
                       "Import Complete|0 games imported."}
        << 0;
    QTest::newRow("empty file") << QByteArray("\n\n") << QStringList{"Import Complete|0 games imported."}
                                << 0;
}

void PdnImportCommandTest::reportsTheGameThatFails()
{
    QFETCH(QByteArray, pdn);
    QFETCH(QStringList, messages);
    QFETCH(int, stored);
    CommandSession s;
    const QString path = pdn.isNull() ? s.library.file("missing.pdn") : s.writeFile("games.pdn", pdn);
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
    bool stopIsDefault = true;
    int maximum = 0;
    command.setBeforeGame([&](int game) {
        QProgressDialog* dialog = command.progressDialog();
        values << dialog->value();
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

// Yes to the question after a failed game: the import goes on from that game keeping going, so
// it is read again with the rescues (here its prose in parentheses becomes a comment), and the
// games that still fail are listed in one message before the count. No (the rows above) ends
// the import as it stood.
void PdnImportCommandTest::goingOnAfterAFailedGameKeepsGoing()
{
    CommandSession s;
    const QString path = s.writeFile("games.pdn", "[Result \"1-0\"] 1. 11-15 23-19 1-0\n"
                                                  "[Result \"1-0\"] 1. 11-15 (a note!) 23-19 1-0\n"
                                                  "[Result \"1-0\"] 1. 11-15 25-22 1-0\n"
                                                  "[Result \"1-0\"] 1. 9-14 22-17\n"
                                                  "[Result \"1-0\"] 1. 11-15 26-22 1-0\n");
    s.prompter.script({Answer::Ok, Answer::Yes});
    PdnImportCommand command(s.context);
    command.importFile(path.toStdString());

    QCOMPARE(shown(s.prompter),
             (QStringList{
                 "PGN Import Error!|Invalid move in line 2 (game #2)", GoOn,
                 "PGN Import Error!|Illegal move (25-22) in line 3 (game #3)\r\n"
                 "Illegal move (26-22) in line 5 (game #5)",
                 "PGN Import Notes|Imported with notes: a variation that could not be read (Invalid move) is "
                 "kept as a comment in line 2 (game #2)\r\nImported with notes: the move text ends without a "
                 "result; the Result tag's result is kept in line 4 (game #4)",
                 "Import Complete|3 games imported (2 with notes), 2 games failed."}));
    QCOMPARE(s.count(R"(SELECT count(*) FROM "Games")"), 3);
    QCOMPARE(s.count(R"(SELECT count(*) FROM "Move Comments" WHERE "Comment" = 'a note!')"), 1);
    QVERIFY(!command.isRunning());
}

QTEST_MAIN(PdnImportCommandTest)
#include "pdnimportcommand_test.moc"
