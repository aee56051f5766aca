// Game > Export: the file under export/ with CR LF line ends, the settings read at every export,
// the overwrite question, the word processor started with an argument list, the failures under
// "Error!", and the game window's menu item through the registered window kinds.
#include "exportgame.h"

#include "commandsession.h"
#include "frmgame.h"
#include "frmoptions.h"
#include "gameexport.h"
#include "gamestorage.h"
#include "mainmenus.h"
#include "squares.h"

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QtTest>

using namespace cb;
using test::CommandSession;

namespace {

// Records the programs the export starts; fails with `failure` when it is set.
struct RecordingStarter {
    // Grows in step with arguments, so entry i of both lists belongs to the same start. Both stay
    // empty when an export ends before it reaches the starter.
    QStringList programs;
    QList<QStringList> arguments;
    // Empty means the start succeeded. The starter records the call before it returns this, so a
    // failing start still counts as one entry in programs.
    std::optional<QString> failure;

    // The lambda keeps a pointer to this object, so the recorder must outlive the export it is
    // handed to. The failure is read at the call, not here, so it may be set at any time before
    // the export runs.
    ProgramStarter starter()
    {
        return [this](const QString& program, const QStringList& args) {
            programs << program;
            arguments << args;
            return failure;
        };
    }
};

// Plays moves given in standard square numbers by clicking the from square and then the to square.
// Only the second click is checked. The first move that does not end in Moved stops the loop with
// false, and the moves before it stay in the document.
bool play(GameDocument& doc, std::initializer_list<std::pair<int, int>> moves)
{
    for (const auto& [from, to] : moves) {
        doc.clickBoardSquare(indexFromStandard(from));
        if (doc.clickBoardSquare(indexFromStandard(to)) != GameDocument::ClickResult::Moved) return false;
    }
    return true;
}

// A session with game #1 stored: 11-15 23-19, result 1-0, nothing else given.
struct ExportSession : CommandSession {
    // The prompter and the flags belong to the base class, which is built before doc, so the
    // document can take them here.
    ExportSession() : doc(prompter, flags)
    {
        // Interactive is off only while the game is entered and stored. It goes back on at the
        // end, so each test's export runs in an interactive session.
        flags.interactive = false;
        GameStorage storage(library.db());
        doc.setNotSpecifiedPlayer(storage.notSpecifiedPlayer().value_or(0));
        play(doc, {{11, 15}, {23, 19}});
        // Works on a copy of the information and applies it whole, so everything but the result
        // stays as the document had it.
        GameInformation info = doc.information();
        info.result = "1-0";
        doc.applyInformation(info);
        // save() gives back something that tests false when it succeeded, hence the negation.
        saved = !storage.save(doc, prompter, flags);
        flags.interactive = true;
    }

    // The game stored by the constructor is #1, and the save dialog test checks that the export
    // offers this same name.
    QString exportPath() const { return library.file(QStringLiteral("export/1.txt")); }
    QByteArray exported() const
    {
        QFile file(exportPath());
        // A file that is missing or cannot be opened reads as empty, so it fails a comparison with
        // the expected text. The file is opened without the Text flag, because that would drop the
        // CRs the tests are there to check.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    GameDocument doc;
    // A failed QVERIFY only returns from the function it stands in, so inside the constructor it
    // would not end the test. The outcome is kept here for a test to check.
    bool saved = false;
};

QStringList shown(const test::ScriptedPrompter& prompter)
{
    QStringList lines;
    for (const Message& m : prompter.shown) lines << QString::fromStdString(m.title + "|" + m.text);
    return lines;
}

} // namespace

class ExportGameTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs these slots by name: it runs X_data() first and then X() once for each row, so
    // both names of a pair must change together.
    void writesTheFileAndStartsTheWordProcessor_data();
    void writesTheFileAndStartsTheWordProcessor();
    void freshInstallationExportsWhatTheOptionsShow();
    void asksBeforeOverwriting_data();
    void asksBeforeOverwriting();
    void failuresAreShownUnderError_data();
    void failuresAreShownUnderError();
    void programStarterUsesNoShell();
    void wordProcessorSettingIsSplitIntoProgramAndArguments_data();
    void wordProcessorSettingIsSplitIntoProgramAndArguments();
    void missingWordProcessorNamesTheWrittenFile();
    void saveDialogOffersTheExportFileAndWritesWhereChosen();
    void gameWindowMenuItemExports();
};

void ExportGameTest::writesTheFileAndStartsTheWordProcessor_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("program");

    QTest::newRow("informal, no board, no numbers, the default word processor xdg-open")
        << QByteArray("[Settings]\r\nIncludeBoard=0\r\nIncludeMoveNumbers=0\r\n")
        << QByteArray("Result:1-0\r\n\r\n11-15 23-19 1-0\r\n\r\n")
        << QStringLiteral("xdg-open");
    QTest::newRow("PDN style with move numbers and a quoted word processor with a blank in its path")
        << QByteArray("[Settings]\r\nPGN=1\r\nIncludeBoard=0\r\nIncludeMoveNumbers=1\r\n"
                      "WordProcessor=\"/opt/My Editor/edit\"\r\n")
        << QByteArray("[Result \"1-0\"]\r\n\r\n1. 11-15 23-19 1-0\r\n\r\n")
        << QStringLiteral("/opt/My Editor/edit");
    // The diagram runs from square 32 at the top left down to 1, with four playable squares and
    // four "_" a line. After 11-15 23-19 the third line, squares 24 to 21, has its gap at 23. The
    // fourth has the o on 19, the fifth the x on 15, and the sixth its gap at 11.
    QTest::newRow("board of the current move in the font of the settings")
        << QByteArray("[Settings]\r\nIncludeBoard=1\r\nIncludeMoveNumbers=0\r\n[CheckerFont]\r\nApplyBorder=0\r\nApplyNotation=0\r\n"
                      "BlackMan=x\r\nWhiteMan=o\r\nEmpty=.\r\nUnused=_\r\n")
        << QByteArray("Result:1-0\r\n\r\n11-15 23-19 1-0\r\n"
                      "_o_o_o_o\r\no_o_o_o_\r\n_o_._o_o\r\n._o_._._\r\n_._x_._.\r\nx_._x_x_\r\n_x_x_x_x\r\nx_"
                      "x_x_x_\r\n"
                      "\r\n")
        << QStringLiteral("xdg-open");
}

void ExportGameTest::writesTheFileAndStartsTheWordProcessor()
{
    QFETCH(QByteArray, settings);
    QFETCH(QByteArray, file);
    QFETCH(QString, program);
    ExportSession s;
    QVERIFY(s.saved);
    s.writeSettings(settings);
    RecordingStarter started;
    const QString path = exportGameTo(s.context, s.doc, s.exportPath(), started.starter());

    // A successful export returns the path it wrote. The failure and overwrite tests rely on the
    // opposite, an empty path when no file was written.
    QCOMPARE(path, s.exportPath());
    QCOMPARE(s.exported(), file);
    QCOMPARE(started.programs, QStringList{program});
    QCOMPARE(started.arguments, QList<QStringList>{QStringList{s.exportPath()}});
    QVERIFY(s.prompter.shown.empty());
}

void ExportGameTest::freshInstallationExportsWhatTheOptionsShow()
{
    ExportSession s;
    s.writeSettings("[Settings]\r\n");
    {
        // Looked at and left open: nothing has been written by the dialog yet.
        frmOptions options(s.settings, s.filePicker);
        // The settings hold an empty section, so both the dialog and ExportSettings::read fall
        // back on their defaults. The two must agree, or the export would differ from what the
        // user sees in the options.
        QVERIFY(options.findChild<QCheckBox*>("chkIncludeBoard")->isChecked());
        QVERIFY(options.findChild<QCheckBox*>("chkIncludeMoveNumbers")->isChecked());
        QVERIFY(options.findChild<QRadioButton*>("optStyle0")->isChecked());
        const ExportSettings read = ExportSettings::read(s.settings);
        QVERIFY(read.options.includeBoard);
        QVERIFY(read.options.includeMoveNumbers);
        QVERIFY(!read.options.pdnStyle);
    }
    RecordingStarter started;
    QVERIFY(!exportGameTo(s.context, s.doc, s.exportPath(), started.starter()).isEmpty());
    const QByteArray file = s.exported();
    // Only the beginning is compared in full, because the characters of the diagram depend on the
    // default checker font, which this test does not set.
    QVERIFY2(file.startsWith("Result:1-0\r\n\r\n1. 11-15 23-19 1-0\r\n"), file.constData());
    // The diagram: eight lines of board after the moves.
    QVERIFY2(file.count("\r\n") >= 12, file.constData());
}

void ExportGameTest::asksBeforeOverwriting_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("Yes replaces the file") << true;
    QTest::newRow("No ends the export") << false;
}

void ExportGameTest::asksBeforeOverwriting()
{
    QFETCH(bool, yes);
    ExportSession s;
    s.writeSettings("[Settings]\r\nIncludeBoard=0\r\nIncludeMoveNumbers=0\r\n");
    s.writeFile("export/1.txt", "an older export");
    s.prompter.script({yes ? Answer::Yes : Answer::No});
    RecordingStarter started;
    const QString path = exportGameTo(s.context, s.doc, s.exportPath(), started.starter());

    // One message in all: a successful export adds no completion message after the question.
    QCOMPARE(s.prompter.shown.size(), std::size_t{1});
    QCOMPARE(s.prompter.shown[0].title, std::string("Confirm..."));
    QCOMPARE(s.prompter.shown[0].buttons, MessageButtons::YesNo);
    QCOMPARE(QString::fromStdString(s.prompter.shown[0].text),
             "The export file " + QDir::toNativeSeparators(s.exportPath()) + " already exists! Overwrite?");
    // After No the older file must be unchanged to the byte, so the question has to come before
    // the file is opened for writing.
    QCOMPARE(s.exported(),
             yes ? QByteArray("Result:1-0\r\n\r\n11-15 23-19 1-0\r\n\r\n") : QByteArray("an older export"));
    QCOMPARE(started.programs.size(), yes ? 1 : 0);
    // The empty path is how a caller learns that the user ended the export, since no error is
    // shown.
    QCOMPARE(path.isEmpty(), !yes);
}

void ExportGameTest::failuresAreShownUnderError_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("written");

    // The %1 stands for the export path, which is not known yet: the rows are built before any
    // session and its folder exist.
    QTest::newRow("no export folder")
        << "folder"
        << "The export file %1 cannot be written: No such file or directory." << false;
    QTest::newRow("result with no fundamental result")
        << "result"
        << "The result \"Adjourned\" is not in the Results table." << false;
    QTest::newRow("word processor that cannot be started: the message names the written file")
        << "starter"
        << "The program could not be started.\r\nThe game was exported to the file %1." << true;
}

void ExportGameTest::failuresAreShownUnderError()
{
    QFETCH(QString, failure);
    QFETCH(QString, message);
    QFETCH(bool, written);
    ExportSession s;
    RecordingStarter started;
    // The export does not create a missing folder; it reports the failed write.
    if (failure == "folder") QVERIFY(QDir(s.library.file("export")).removeRecursively());
    if (failure == "result") {
        s.writeSettings("[Settings]\r\nPGN=1\r\n");
        GameInformation info = s.doc.information();
        info.result = "Adjourned";
        // The stored game keeps its 1-0 and only the open document changes. That the message names
        // "Adjourned" shows the export works from the document and not from the database.
        s.doc.applyInformation(info);
    }
    if (failure == "starter") started.failure = QStringLiteral("The program could not be started.");
    const QString path = exportGameTo(s.context, s.doc, s.exportPath(), started.starter());

    // The row about the result has no %1, and arg() on a text without a place marker would print a
    // warning.
    if (message.contains("%1")) message = message.arg(QDir::toNativeSeparators(s.exportPath()));
    QCOMPARE(shown(s.prompter), QStringList{"Error!|" + message});
    QCOMPARE(QFile::exists(s.exportPath()), written);
    // The return value follows the file, not the word processor: with a starter that fails, the
    // path still comes back because the game was written.
    QCOMPARE(path.isEmpty(), !written);
    // The folder and result failures end the export before the starter is called, so the word
    // processor never opens a file that is not there.
    QCOMPARE(started.programs.size(), failure == "starter" ? 1 : 0);
}

void ExportGameTest::programStarterUsesNoShell()
{
    CommandSession s;
    // The argument reaches the program whole: a shell would have cut it at the ";" and run the
    // rest as a command of its own.
    const QString argument = s.library.file("started;echo shell>ran");
    // An empty return value means the program was started. It runs detached, so its file may
    // appear after the call has returned, and the next check therefore waits for it.
    QVERIFY(!startDetachedProgram(QStringLiteral("touch"), {argument}));
    QTRY_VERIFY(QFile::exists(argument));

    // A program that cannot be started comes back as an error text, not as a message on the
    // screen. The export adds the name of the written file to that text before it shows it.
    const std::optional<QString> error = startDetachedProgram(s.library.file("no-such-program"), {"x"});
    QVERIFY(error);
    QVERIFY(error->contains(QStringLiteral("could not be started")));
}

void ExportGameTest::wordProcessorSettingIsSplitIntoProgramAndArguments_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");

    QTest::newRow("program alone") << "xdg-open" << "xdg-open" << QStringList{};
    QTest::newRow("program with an option") << "libreoffice --writer" << "libreoffice" << QStringList{"--writer"};
    // A run of blanks counts as one separator and blanks at the ends are dropped, so no empty
    // argument reaches the program.
    QTest::newRow("blanks around and between words") << "  soffice   --writer  -n " << "soffice"
                                                     << QStringList{"--writer", "-n"};
    // The quotes only group the words and are not part of the program's name.
    QTest::newRow("double quotes keep a path with blanks together")
        << "\"/opt/My Editor/edit\" --new-window" << "/opt/My Editor/edit" << QStringList{"--new-window"};
    QTest::newRow("a semicolon is only a character, no shell reads it")
        << "editor a;rm -rf x" << "editor" << QStringList{"a;rm", "-rf", "x"};
}

void ExportGameTest::wordProcessorSettingIsSplitIntoProgramAndArguments()
{
    QFETCH(QString, setting);
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    const WordProcessorCommand command = splitWordProcessor(setting);
    QCOMPARE(command.program, program);
    QCOMPARE(command.arguments, arguments);

    // The export hands the file's path over as the last argument.
    ExportSession s;
    // The same text now passes through the settings file, so the rows with leading blanks and with
    // quotes also show that reading the settings does not change the resulting command.
    s.writeSettings("[Settings]\r\nWordProcessor=" + setting.toUtf8() + "\r\n");
    RecordingStarter started;
    exportGameTo(s.context, s.doc, s.exportPath(), started.starter());
    QCOMPARE(started.programs, QStringList{program});
    QCOMPARE(started.arguments, QList<QStringList>{arguments + QStringList{s.exportPath()}});
}

void ExportGameTest::missingWordProcessorNamesTheWrittenFile()
{
    ExportSession s;
    // A path with a blank that names a real file is the program as it stands, unsplit.
    const QString editor = s.writeFile("my editor", "#!/bin/sh\n");
    // The split looks at the disk first. If no file had this name, the path would be cut at its
    // blank, just as "libreoffice --writer" is.
    QCOMPARE(splitWordProcessor(editor).program, editor);

    // The real starter with a program that is not installed, as a machine without an opener.
    s.writeSettings("[Settings]\r\nWordProcessor=no-such-word-processor --writer\r\n");
    const QString path = exportGameTo(s.context, s.doc, s.exportPath());
    QCOMPARE(path, s.exportPath());
    QVERIFY(QFile::exists(path));
    QCOMPARE(s.prompter.shown.size(), std::size_t{1});
    const QString text = QString::fromStdString(s.prompter.last().text);
    QCOMPARE(s.prompter.last().title, std::string("Error!"));
    // The message names the program alone, without its --writer option. The start and the end of
    // the text are checked separately, which leaves room for further detail between them.
    QVERIFY2(text.startsWith("The program \"no-such-word-processor\" could not be started."), qPrintable(text));
    QVERIFY2(text.endsWith("The game was exported to the file " + QDir::toNativeSeparators(path) + "."),
             qPrintable(text));
}

void ExportGameTest::saveDialogOffersTheExportFileAndWritesWhereChosen()
{
    ExportSession s;
    s.writeSettings("[Settings]\r\nIncludeBoard=0\r\nIncludeMoveNumbers=0\r\n");
    RecordingStarter started;

    // Cancelled: nothing is written, nothing is started.
    QVERIFY(ExportGame(s.context, s.doc, started.starter()).isEmpty());
    QCOMPARE(s.filePicker.requests.size(), std::size_t{1});
    // This refers into the picker's own list, so it is read only before the next ExportGame call
    // adds another request.
    const FileRequest& offered = s.filePicker.requests.front();
    QCOMPARE(offered.title, std::string("Export Game"));
    // Folder and name are joined before the comparison, because together they must give the export
    // path.
    QCOMPARE(QDir(QString::fromStdString(offered.initialFolder))
                 .filePath(QString::fromStdString(offered.fileName)),
             QDir::toNativeSeparators(s.exportPath()));
    QVERIFY(!offered.confirmOverwrite); // the export asks its own question
    QVERIFY(!QFile::exists(s.exportPath()));
    QVERIFY(started.programs.isEmpty());

    // Another file chosen: the export goes there, and the word processor opens it.
    const QString elsewhere = s.library.file(QStringLiteral("club game.txt"));
    s.filePicker.answers.push_back(elsewhere.toStdString());
    QCOMPARE(ExportGame(s.context, s.doc, started.starter()), elsewhere);
    // The chosen file replaces the offered one; no second copy goes to the export folder.
    QVERIFY(!QFile::exists(s.exportPath()));
    QFile file(elsewhere);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("Result:1-0\r\n\r\n11-15 23-19 1-0\r\n\r\n"));
    // A single entry also shows that the cancelled call before it started nothing.
    QCOMPARE(started.arguments, QList<QStringList>{QStringList{elsewhere}});
    // The chosen file did not exist, so there was no overwrite question either.
    QVERIFY(s.prompter.shown.empty());
}

void ExportGameTest::gameWindowMenuItemExports()
{
    CommandSession s;
    // The real program starter runs a harmless program instead of a word processor.
    s.writeSettings("[Settings]\r\nIncludeBoard=0\r\nIncludeMoveNumbers=0\r\nWordProcessor=true\r\n");
    frmCrownbook& window = s.mainWindow();
    // Opens a new game window. Its game is never saved, so this also covers exporting a game that
    // is not in the database.
    window.runCommand({MenuKind::File, 0});
    auto* game = qobject_cast<frmGame*>(window.activeChild());
    QVERIFY(game);
    QVERIFY(play(game->document(), {{11, 15}}));
    // The answer must be queued before the menu command, which asks the picker while it runs.
    s.filePicker.answers.push_back(s.library.file("export/-1.txt").toStdString());
    window.runCommand({MenuKind::Game, 2});

    QVERIFY(s.prompter.shown.empty());
    QFile file(s.library.file("export/-1.txt"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // No result was given, so the header is left out, and the blank after the move remains where a
    // result would have followed.
    QCOMPARE(file.readAll(), QByteArray("11-15 \r\n\r\n"));
    // The status line says where the file went, and the menu command leaves it there.
    QCOMPARE(window.statusLabel()->text(),
             "Game exported to " + QDir::toNativeSeparators(s.library.file("export/-1.txt")));
}

QTEST_MAIN(ExportGameTest)
#include "exportgame_test.moc"
