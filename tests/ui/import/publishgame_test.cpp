// File > Print and Print Preview of a game window, and Game > Export > Web page: Qt's print
// dialog prints to the PDF file chosen, the preview lays out the same pages, the web page goes
// through the save dialog, and the File menu's print items follow the active child window.
#include "publishgame.h"

#include "commandsession.h"
#include "frmgame.h"
#include "mainmenus.h"
#include "modaldialog.h"
#include "pagecheck.h"
#include "squares.h"

#include <QAction>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTemporaryDir>
#include <QtTest>

using namespace cb;
using test::CommandSession;

namespace {

bool play(GameDocument& doc, std::initializer_list<std::pair<int, int>> moves)
{
    for (const auto& [from, to] : moves) {
        doc.clickBoardSquare(indexFromStandard(from));
        if (doc.clickBoardSquare(indexFromStandard(to)) != GameDocument::ClickResult::Moved) return false;
    }
    return true;
}

// Installs a way of showing the modal dialogs for the life of the object.
struct ModalAnswers {
    explicit ModalAnswers(ModalShow show) : before(setModalShow(std::move(show))) {}
    ~ModalAnswers() { setModalShow(before); }
    ModalShow before;
};

// A game window with 11-15 23-19 9-14 in it, opened through the main window.
struct GameSession : CommandSession {
    GameSession()
    {
        frmCrownbook& main = mainWindow();
        main.runCommand({MenuKind::File, 0});
        game = qobject_cast<frmGame*>(main.activeChild());
        if (game) played = play(game->document(), {{11, 15}, {23, 19}, {9, 14}});
    }
    QAction* fileItem(int code) { return mainWindow().menus().action({MenuKind::File, code}); }

    frmGame* game = nullptr;
    bool played = false;
};

} // namespace

class PublishGameTest : public QObject {
    Q_OBJECT

private slots:
    void printDialogPrintsTheGameToTheFileChosen();
    void cancelledPrintDialogPrintsNothing();
    void printThatCannotStartSaysSo();
    void previewLaysOutThePages();
    void printItemsFollowTheActiveChild();
    void webPageThroughTheSaveDialog();
};

void PublishGameTest::printDialogPrintsTheGameToTheFileChosen()
{
    GameSession s;
    QVERIFY(s.game && s.played);
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("printed.pdf"));
    QString documentName;
    ModalAnswers answers([&](QDialog& dialog) {
        auto* print = qobject_cast<QPrintDialog*>(&dialog);
        QVERIFY(print);
        documentName = print->printer()->docName();
        QVERIFY(!print->testOption(QAbstractPrintDialog::PrintPageRange));
        // The dialog's own choice of a PDF file, as a user makes it.
        print->printer()->setOutputFormat(QPrinter::PdfFormat);
        print->printer()->setOutputFileName(pdf);
        print->done(QDialog::Accepted);
    });
    QVERIFY(s.fileItem(FilePrint)->isEnabled());
    s.fileItem(FilePrint)->trigger();

    QCOMPARE(documentName, QStringLiteral("New Game"));
    QVERIFY(s.prompter.shown.empty());
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.read(5) == "%PDF-");
    CB_QTEST_NEEDS_TOOL("pdftotext", "poppler-utils");
    QString why;
    const std::optional<QString> text = test::pdfText(pdf, why);
    QVERIFY2(text, qPrintable(why));
    const QString words = text->simplified();
    QVERIFY2(words.contains(QStringLiteral("1. 11-15 23-19 2. 9-14")), qPrintable(words));
    QVERIFY(words.contains(QStringLiteral("After 9-14, White to move")));
    QVERIFY(words.contains(QStringLiteral("Page 1")));
}

void PublishGameTest::cancelledPrintDialogPrintsNothing()
{
    GameSession s;
    QVERIFY(s.game);
    int shown = 0;
    ModalAnswers answers([&](QDialog& dialog) {
        ++shown;
        dialog.reject();
    });
    s.mainWindow().runCommand({MenuKind::File, FilePrint});
    QCOMPARE(shown, 1);
    QVERIFY(s.prompter.shown.empty());
}

// A PDF file chosen in a folder that does not exist: the pages cannot be painted, and the user
// is told so rather than left to look for a file that was never written.
void PublishGameTest::printThatCannotStartSaysSo()
{
    GameSession s;
    QVERIFY(s.game && s.played);
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("no/such/folder/printed.pdf"));
    ModalAnswers answers([&](QDialog& dialog) {
        auto* print = qobject_cast<QPrintDialog*>(&dialog);
        QVERIFY(print);
        print->printer()->setOutputFormat(QPrinter::PdfFormat);
        print->printer()->setOutputFileName(pdf);
        print->done(QDialog::Accepted);
    });
    s.mainWindow().runCommand({MenuKind::File, FilePrint});
    QVERIFY(!QFileInfo::exists(pdf));
    QCOMPARE(s.prompter.shown.size(), std::size_t(1));
    QCOMPARE(s.prompter.last().title, std::string("Error!"));
    QCOMPARE(s.prompter.last().text, std::string("The pages cannot be printed."));
}

void PublishGameTest::previewLaysOutThePages()
{
    GameSession s;
    QVERIFY(s.game && s.played);
    // A long comment takes the game onto a second page.
    s.game->document().positionAtEntry(1);
    std::string comment;
    for (int i = 0; i < 1500; ++i) comment += "word ";
    QVERIFY(s.game->document().Annotate("", comment));
    int pages = 0;
    QString title;
    ModalAnswers answers([&](QDialog& dialog) {
        auto* preview = qobject_cast<QPrintPreviewDialog*>(&dialog);
        QVERIFY(preview);
        title = preview->windowTitle();
        auto* widget = preview->findChild<QPrintPreviewWidget*>();
        QVERIFY(widget);
        widget->updatePreview();
        pages = widget->pageCount();
        dialog.reject();
    });
    s.mainWindow().runCommand({MenuKind::File, FilePrintPreview});
    QCOMPARE(title, QStringLiteral("Print Preview - New Game"));
    QCOMPARE(pages, 2);
}

void PublishGameTest::printItemsFollowTheActiveChild()
{
    CommandSession s;
    frmCrownbook& main = s.mainWindow();
    QAction* print = main.menus().action({MenuKind::File, FilePrint});
    QAction* preview = main.menus().action({MenuKind::File, FilePrintPreview});
    QVERIFY(print && preview);
    QCOMPARE(print->text(), QStringLiteral("&Print..."));
    QCOMPARE(preview->text(), QStringLiteral("Print Pre&view..."));
    // Nothing to print without a child window, nor from a reference list.
    QVERIFY(!print->isEnabled() && !preview->isEnabled());
    main.runCommand({MenuKind::Admin, 0});
    QCOMPARE(main.activeChild()->kind(), ChildKind::Events);
    QVERIFY(!print->isEnabled());
    main.runCommand({MenuKind::File, 0});
    QVERIFY(print->isEnabled() && preview->isEnabled());
    main.runCommand({MenuKind::File, 1});
    QCOMPARE(main.activeChild()->kind(), ChildKind::GamesList);
    QVERIFY(print->isEnabled());
    main.closeAll();
    QVERIFY(!print->isEnabled());
}

void PublishGameTest::webPageThroughTheSaveDialog()
{
    GameSession s;
    QVERIFY(s.game && s.played);
    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("page.html"));

    // Cancelled: nothing written.
    s.mainWindow().runCommand({MenuKind::Game, frmGame::ExportWebPage});
    QCOMPARE(s.filePicker.requests.size(), std::size_t(1));
    const FileRequest& request = s.filePicker.requests.front();
    QCOMPARE(request.title, std::string("Export Web Page"));
    QCOMPARE(request.fileName, std::string("game.html"));
    QCOMPARE(QString::fromStdString(request.initialFolder), s.library.file(QStringLiteral("export")));
    QVERIFY(!QFileInfo::exists(path));

    s.filePicker.answers = {path.toStdString()};
    s.host.statuses.clear();
    s.mainWindow().runCommand({MenuKind::Game, frmGame::ExportWebPage});
    QVERIFY(s.prompter.shown.empty());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString page = QString::fromUtf8(file.readAll());
    QVERIFY(page.startsWith(QStringLiteral("<!DOCTYPE html>")));
    QVERIFY(page.contains(QStringLiteral("<title>New Game</title>")));
    QVERIFY(page.contains(QStringLiteral("\"current\":3")));
    QVERIFY(page.contains(QStringLiteral("<span class=\"number\">2.</span>&nbsp;9-14</a>")));
    // The next dialog starts in the folder of this page.
    s.mainWindow().runCommand({MenuKind::Game, frmGame::ExportWebPage});
    QCOMPARE(QString::fromStdString(s.filePicker.requests.back().initialFolder), out.path());

    // A file that cannot be written is shown under "Error!".
    s.filePicker.answers = {out.filePath(QStringLiteral("no/such/folder/page.html")).toStdString()};
    s.mainWindow().runCommand({MenuKind::Game, frmGame::ExportWebPage});
    QCOMPARE(s.prompter.last().title, std::string("Error!"));
    QVERIFY2(QString::fromStdString(s.prompter.last().text).contains(QStringLiteral("cannot be written")),
             s.prompter.last().text.c_str());
}

QTEST_MAIN(PublishGameTest)
#include "publishgame_test.moc"
