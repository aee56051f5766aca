// File > Import Game(s) > Voltaris game file and Text game file, and the game window's double
// click in its move text writing "xxx": a new game window filled through its board, the board's
// own messages or the import's stops under "Error!", nothing saved, the file dialog, and the
// file written with the program folder's default file.
#include "gamefilecommands.h"

#include "commandsession.h"
#include "datenumber.h"
#include "frmgame.h"
#include "gamefiles.h"
#include "mainmenus.h"
#include "movetextbox.h"
#include "squares.h"
#include "voltarisgame.h"

#include <QLabel>
#include <QMdiArea>
#include <QtTest>

#include <sys/stat.h>

using namespace cb;
using test::CommandSession;

namespace {

// Turns each message into "title|text", so one comparison checks the wording, the number and the
// order of the messages. An empty list means that nothing was shown.
QStringList shown(const test::ScriptedPrompter& prompter)
{
    QStringList lines;
    for (const Message& m : prompter.shown) lines << QString::fromStdString(m.title + "|" + m.text);
    return lines;
}

// The size is passed along because these texts hold zero bytes, and a conversion from a plain C
// string would stop at the first one.
QByteArray bytes(const std::string& text)
{
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

// Our shipped default file: a game file without moves and 165 zero bytes.
QByteArray shippedDefault()
{
    // The text part is 24 characters and six CR LF pairs, 36 bytes. The 0x1A that ends it and one
    // 255 for each of the three empty lists make 40, and the 165 zeros bring the file to 205
    // bytes, the shortest length accepted as a default file.
    return QByteArray("VOLTARIS '95 - Game File\r\n\r\n\r\n\r\n\r\n\r\n\x1A\xFF\xFF\xFF") + QByteArray(165, '\0');
}

std::vector<VoltarisMove> libraryMoves(std::initializer_list<std::pair<int, int>> standard)
{
    std::vector<VoltarisMove> moves;
    // Tests give squares in standard numbers, while the game file's moves use the library's own
    // numbering.
    for (const auto& [from, to] : standard) moves.push_back({libraryFromStandard(from), libraryFromStandard(to)});
    return moves;
}

QByteArray voltarisFile(const VoltarisInformation& info, std::initializer_list<std::pair<int, int>> standard)
{
    // The optional is dereferenced unchecked, so the input must be something writeVoltarisGame
    // accepts. Legality is not required: the test of the refused move writes 22-13 this way.
    return bytes(*writeVoltarisGame(info, libraryMoves(standard), shippedDefault().toStdString()));
}

std::vector<std::string> moveTexts(const GameDocument& doc)
{
    std::vector<std::string> texts;
    // Entries count from 1, so the last one is moveCount() itself.
    for (int e = 1; e <= doc.moveCount(); ++e) texts.push_back(doc.moves().entry(e).text);
    return texts;
}

// Gives null when there is no child window, more than one, or one of another kind, so a single
// QVERIFY on the result covers all three.
frmGame* onlyGameWindow(frmCrownbook& window)
{
    const QList<ChildWindow*> children = window.childWindows();
    return children.size() == 1 ? qobject_cast<frmGame*>(children.front()) : nullptr;
}

} // namespace

class GameFileCommandsTest : public QObject {
    Q_OBJECT

private slots:
    void voltarisMenuItemOpensAGameWindowWithTheFile();
    void voltarisRefusedMoveIsReportedAndTheReadingGoesOn();
    void voltarisCutFileKeepsWhatWasRead();
    void textMenuItemEntersTheMovesBeforeItsStop();
    void textWithoutAStartOpensNoWindow();
    void unreadableOrCancelledFileOpensNoWindow();
    void doubleClickInTheMoveTextWritesXxx();
    void doubleClickWithoutTheDefaultFileWritesNothing();
};

void GameFileCommandsTest::voltarisMenuItemOpensAGameWindowWithTheFile()
{
    CommandSession s;
    QVERIFY2(s.library.ok(), qPrintable(s.library.problem()));
    // The last field holds event and round together. The import splits "Open - 3" at the dash into
    // "Open" and "3", closes up the name to "Smith,John" and turns the written date into a date
    // number.
    const QString path = s.writeFile(
        "game.gam", voltarisFile({"Smith, John", "Jones", "1-0", "12 March 1995", "Open - 3"}, {{11, 15}, {23, 19}}));
    s.filePicker.answers = {path.toStdString()};
    frmCrownbook& window = s.mainWindow();
    QAction* item = window.menus().action({MenuKind::Import, 2});
    QVERIFY(item);
    QCOMPARE(item->text(), QStringLiteral("&Voltaris game file..."));
    // Triggering the menu's own action also tests the way from the menu item to the import
    // command, which a direct importFile call would leave out.
    item->trigger();

    QCOMPARE(s.filePicker.requests.size(), std::size_t{1});
    QCOMPARE(s.filePicker.requests[0].title, std::string("Select Voltaris game file to import..."));
    QCOMPARE(s.filePicker.requests[0].filter, std::string("Voltaris Game Files (*.gam);;All Files (*)"));
    QCOMPARE(shown(s.prompter), QStringList());
    frmGame* game = onlyGameWindow(window);
    QVERIFY(game);
    QCOMPARE(window.activeChild(), game);
    QCOMPARE(moveTexts(game->document()), (std::vector<std::string>{"11-15", "23-19"}));
    const GameInformation& info = game->document().information();
    QCOMPARE(info.blackName, std::string("Smith,John"));
    QCOMPARE(info.whiteName, std::string("Jones"));
    QCOMPARE(info.event, std::string("Open"));
    QCOMPARE(info.round, std::string("3"));
    QCOMPARE(info.date, dateNumber(1995, 3, 12));
    // The imported game counts as unsaved work; the database check below shows that the import
    // itself stores nothing.
    QVERIFY(game->document().isModified());
    // The board shows the position after the last move, and nothing was saved.
    QCOMPARE(game->document().currentEntry(), 2);
    QCOMPARE(s.count(R"(SELECT count(*) FROM "Games")"), 0);

    // The next dialog starts in the folder of that file.
    s.filePicker.answers = {std::nullopt};
    // This dialog is cancelled. The trigger is only there to record the folder the dialog is
    // offered.
    item->trigger();
    QCOMPARE(s.filePicker.requests[1].initialFolder, s.library.home().toStdString());
}

void GameFileCommandsTest::voltarisRefusedMoveIsReportedAndTheReadingGoesOn()
{
    CommandSession s;
    // After 11-15 it is White's turn, and 22-13 would be a jump over 17, where no piece stands.
    // The refusal leaves the turn with White, so 23-19 can still be played.
    const QString path = s.writeFile("game.gam", voltarisFile({}, {{11, 15}, {22, 13}, {23, 19}}));
    frmCrownbook& window = s.mainWindow();
    GameFileImportCommand command(s.context, GameFileImportCommand::Kind::Voltaris);
    frmGame* game = command.importFile(path.toStdString());
    QVERIFY(game);
    QCOMPARE(onlyGameWindow(window), game);
    QCOMPARE(shown(s.prompter), QStringList{"Error!|Illegal move!"});
    QCOMPARE(s.prompter.beeps, 1);
    QCOMPARE(moveTexts(game->document()), (std::vector<std::string>{"11-15", "23-19"}));
    // The import must leave the flag on when it returns, also after a refused move, or the session
    // would go on as if no user were there.
    QVERIFY(s.flags.interactive);
}

void GameFileCommandsTest::voltarisCutFileKeepsWhatWasRead()
{
    CommandSession s;
    const QByteArray whole = voltarisFile({"", "", "", "", "Club - 1"}, {{11, 15}, {23, 19}, {8, 11}});
    // The 0x1A ends the text part, so the lists begin one byte later. Three moves take 3 + 1 bytes
    // in the from list and the same in the to list, which gives the 8 below. The 2 keeps the flags
    // of the first two moves.
    const qsizetype lists = whole.indexOf('\x1A') + 1;
    // The from and to lists whole, the flag list cut after its second byte.
    const QString path = s.writeFile("cut.gam", whole.left(lists + 8 + 2));
    // Called for its effect alone: the main window has to be there for the import to open its game
    // window in.
    s.mainWindow();
    GameFileImportCommand command(s.context, GameFileImportCommand::Kind::Voltaris);
    frmGame* game = command.importFile(path.toStdString());
    QVERIFY(game);
    QCOMPARE(shown(s.prompter),
             QStringList{"Error!|The Voltaris game file \"" + QDir::toNativeSeparators(path) +
                         "\" ends before the 255 that ends its flag list. The game holds what was read before "
                         "that point."});
    QCOMPARE(s.prompter.shown[0].icon, MessageIcon::Exclamation);
    // The from and to squares of 8-11 were read, but its flag was cut off, so the move is not
    // entered. The event comes from the text part before the lists and is kept.
    QCOMPARE(moveTexts(game->document()), (std::vector<std::string>{"11-15", "23-19"}));
    QCOMPARE(game->document().information().event, std::string("Club"));
}

void GameFileCommandsTest::textMenuItemEntersTheMovesBeforeItsStop()
{
    CommandSession s;
    // The words before 11-15 are passed over to find the start. The closing 1-0 is no move, as
    // there is no square 0, and it ends the reading with the message checked below while both
    // moves before it stay.
    const QString path = s.writeFile("game.txt", "Game 1\r\n1. 11-15 23-19 1-0\r\n");
    s.filePicker.answers = {path.toStdString()};
    frmCrownbook& window = s.mainWindow();
    QAction* item = window.menus().action({MenuKind::Import, 3});
    QVERIFY(item);
    QCOMPARE(item->text(), QStringLiteral("&Text game file..."));
    item->trigger();

    QCOMPARE(s.filePicker.requests.at(0).title, std::string("Select text game file to import..."));
    QCOMPARE(s.filePicker.requests.at(0).filter, std::string("Text Files (*.txt);;All Files (*)"));
    QCOMPARE(shown(s.prompter), QStringList{"Error!|Invalid square number encountered! Import truncated!"});
    frmGame* game = onlyGameWindow(window);
    QVERIFY(game);
    QCOMPARE(moveTexts(game->document()), (std::vector<std::string>{"11-15", "23-19"}));
    QVERIFY(s.flags.interactive);
    QCOMPARE(s.count(R"(SELECT count(*) FROM "Games")"), 0);

    // A second text opens a second window; the four plies enter without a message.
    s.prompter.clear();
    GameFileImportCommand command(s.context, GameFileImportCommand::Kind::Text);
    // This text ends after its last move without a result, so nothing stops the reading early.
    frmGame* second = command.importFile(s.writeFile("four.txt", "11-15 23-19 8-11 22-17").toStdString());
    QVERIFY(second && second != game);
    QCOMPARE(second->document().moveCount(), 4);
    QCOMPARE(shown(s.prompter), QStringList());
    QCOMPARE(window.childWindows().size(), 2);
}

void GameFileCommandsTest::textWithoutAStartOpensNoWindow()
{
    CommandSession s;
    frmCrownbook& window = s.mainWindow();
    GameFileImportCommand command(s.context, GameFileImportCommand::Kind::Text);
    // Moves alone do not make a start: 21-17 is a move of White's, and 5-8 is no opening move of
    // Black's.
    QVERIFY(!command.importFile(s.writeFile("none.txt", "1. 21-17 5-8").toStdString()));
    QCOMPARE(shown(s.prompter), QStringList{"Error!|Couldn't find start of game!"});
    // The failed search must not leave an empty game window behind.
    QVERIFY(window.childWindows().isEmpty());
}

void GameFileCommandsTest::unreadableOrCancelledFileOpensNoWindow()
{
    CommandSession s;
    frmCrownbook& window = s.mainWindow();
    GameFileImportCommand command(s.context, GameFileImportCommand::Kind::Voltaris);
    const QString missing = s.library.file("missing.gam");
    QVERIFY(!command.importFile(missing.toStdString()));
    QCOMPARE(s.prompter.shown.size(), std::size_t{1});
    // Only the beginning is compared, since the rest of the text gives the reason for the failure.
    QVERIFY(QString::fromStdString(s.prompter.shown[0].text)
                .startsWith("The file \"" + QDir::toNativeSeparators(missing) + "\" cannot be read"));

    // A FIFO would block the program, and /dev/zero never end: both are refused unread.
    const QString fifo = s.library.file("fifo.gam");
    // The owner may read and write the FIFO, so the refusal comes from the kind of file and not
    // from its permissions.
    QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    QVERIFY(!command.importFile(fifo.toStdString()));
    // Uses the other kind of import, to show that both refuse special files in the same way.
    QVERIFY(!GameFileImportCommand(s.context, GameFileImportCommand::Kind::Text).importFile("/dev/zero"));
    // The first line is built from the recorded text itself, which was checked above, so here it
    // only confirms the title and the order.
    QCOMPARE(
        shown(s.prompter),
        (QStringList{"Error!|" + QString::fromStdString(s.prompter.shown[0].text),
                     "Error!|The file \"" + QDir::toNativeSeparators(fifo) +
                         "\" cannot be read: it is a FIFO, not a regular file",
                     "Error!|The file \"/dev/zero\" cannot be read: it is a device, not a regular file"}));

    s.filePicker.answers = {std::nullopt};
    command.run();
    // Still the three messages from before: a cancelled dialog is no error and shows nothing.
    QCOMPARE(s.prompter.shown.size(), std::size_t{3});
    QVERIFY(window.childWindows().isEmpty());
}

void GameFileCommandsTest::doubleClickInTheMoveTextWritesXxx()
{
    CommandSession s;
    // The writer takes this file as its template, and it must be in place before the double click.
    s.writeFile("vlt95def.gam", shippedDefault());
    // A longer file of that name is cut to the new length.
    s.writeFile("xxx", QByteArray(3000, 'Z'));
    frmCrownbook& window = s.mainWindow();
    window.runCommand({MenuKind::File, 0});
    auto* game = qobject_cast<frmGame*>(window.activeChild());
    QVERIFY(game);
    for (const auto& [from, to] : {std::pair{11, 15}, std::pair{23, 19}}) {
        game->document().clickBoardSquare(indexFromStandard(from));
        game->document().clickBoardSquare(indexFromStandard(to));
    }
    // The clicks above are not checked one by one; two entries show that both moves were accepted.
    QCOMPARE(game->document().moveCount(), 2);

    // A scrolling text widget receives its mouse events through its viewport, so the click has to
    // be sent there.
    QTest::mouseDClick(game->moveTextBox().viewport(), Qt::LeftButton);
    QCOMPARE(shown(s.prompter), QStringList());
    QFile file(s.library.file("xxx"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    std::string expected;
    // The expected bytes come from the same function that builds such a file, so the comparison
    // checks the writing: the whole content and nothing left of the 3000 Z bytes.
    QVERIFY(!voltarisGameBytes(s.library.db(), game->document(), shippedDefault().toStdString(), expected));
    QCOMPARE(file.readAll(), bytes(expected));
    // Neither player was given, and each name line says so. This check also keeps the comparison
    // above from passing on two empty contents.
    QVERIFY(expected.find("Not Specified\r\nNot Specified\r\n") != std::string::npos);
    QCOMPARE(window.statusLabel()->text(),
             "Voltaris game file written: " + QDir::toNativeSeparators(s.library.file("xxx")));
}

void GameFileCommandsTest::doubleClickWithoutTheDefaultFileWritesNothing()
{
    CommandSession s;
    frmCrownbook& window = s.mainWindow();
    window.runCommand({MenuKind::File, 0});
    auto* game = qobject_cast<frmGame*>(window.activeChild());
    QVERIFY(game);
    QTest::mouseDClick(game->moveTextBox().viewport(), Qt::LeftButton);
    QCOMPARE(shown(s.prompter),
             QStringList{"Error!|The default game file \"" +
                         QDir::toNativeSeparators(s.library.file("vlt95def.gam")) +
                         "\" is missing, so no Voltaris game file can be written."});
    // The missing default file must be noticed before the output is opened, or an empty "xxx"
    // would be left behind.
    QVERIFY(!QFile::exists(s.library.file("xxx")));

    // A default file shorter than 205 bytes is refused alike.
    s.prompter.clear();
    // The first 100 bytes still hold the text part and all three lists, which end at byte 40, so
    // the file is refused for its length alone.
    s.writeFile("vlt95def.gam", shippedDefault().left(100));
    // Calls the writer directly, without the double click; the result tests false when nothing was
    // written.
    QVERIFY(!SaveVoltarisGame(s.context, game->document(), s.library.file("xxx")));
    QCOMPARE(s.prompter.shown.size(), std::size_t{1});
    QVERIFY(!QFile::exists(s.library.file("xxx")));
}

QTEST_MAIN(GameFileCommandsTest)
#include "gamefilecommands_test.moc"
