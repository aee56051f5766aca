// A newcomer's first sessions through the real main window, started and ended as the program
// is: a library made from the File menu, the library remembered and named from one start to the
// next, what Repair and Compact did, windows opened while another is maximised, search results
// in front with captions that say what they hold, and game windows that fill the main window
// and keep the size the user gives them.

#include "appcontext.h"
#include "boardpictures.h"
#include "database.h"
#include "frmcrownbook.h"
#include "frmgame.h"
#include "frmgameslist.h"
#include "gamedocument.h"
#include "gameslistmodel.h"
#include "mainmenus.h"
#include "movetextbox.h"
#include "programfolder.h"
#include "recordbuffer.h"
#include "scriptedprompter.h"
#include "sessionflags.h"
#include "settingsfile.h"
#include "templibrary.h"
#include "testprogram.h"
#include "whenmodal.h"
#include "windowkinds.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

#include <memory>

using namespace cb;
using test::whenModal;

namespace {

const char* const TwoGames =
    "[Event \"Club\"]\n[Black \"Able, Ann\"]\n[White \"Baker, Bob\"]\n[Result \"1-0\"]\n\n"
    "1. 11-15 {a good start} 23-19 2. 8-11 22-17 1-0\n\n"
    "[Event \"Club\"]\n[Black \"Baker, Bob\"]\n[White \"Able, Ann\"]\n[Result \"0-1\"]\n\n"
    "1. 11-15 {again} 22-17 2. 9-13 0-1\n";

QString caption(const QString& library)
{
    return QStringLiteral("Crownbook - Version 2.1.0 - ") + library;
}

// One start of the program over an installation's folder: its own shared objects, the real
// window kinds, the start-up of the real program (without the About banner), shown and active.
struct Session {
    explicit Session(const test::TempLibrary& folder) : settings(folder.file("crownb2.ini"), prompter)
    {
        window = std::make_unique<frmCrownbook>(context, StartUpHooks{});
        registerWindowKinds(*window);
        window->startUp().setTemplateCopyFolder(folder.file("appdata"));
        started = window->load();
        window->show();
        window->activateWindow();
        shownActive = QTest::qWaitForWindowActive(window.get());
    }
    ~Session() { window.reset(); }

    bool choose(MenuKind kind, int code)
    {
        QAction* action = window->menus().action({kind, code});
        if (!action || !action->isEnabled() || !action->isVisible()) return false;
        action->trigger();
        return true;
    }
    template <class W> W* active() const { return qobject_cast<W*>(window->activeChild()); }
    // The File menu's recent libraries as it shows them when opened.
    QStringList recentItems()
    {
        QMenu* file = window->menus().menu(MenuKind::File);
        emit file->aboutToShow();
        QStringList items;
        for (int i = 0; i < RecentLibraryItems; ++i) {
            const QAction* item = window->menus().action({MenuKind::File, FirstRecentLibraryCode + i});
            if (item->isVisible()) items << item->text() + (item->isChecked() ? " (open)" : "");
        }
        return items;
    }
    bool exit()
    {
        window->close();
        return !window->isVisible();
    }

    test::ScriptedPrompter prompter;
    test::ScriptedFilePicker filePicker;
    SettingsFile settings;
    Database database;
    RecordBuffer buffer;
    SessionFlags flags;
    BoardPictures pictures;
    AppContext context{prompter, filePicker, settings, database, buffer, flags, pictures};
    std::unique_ptr<frmCrownbook> window;
    bool started = false;
    bool shownActive = false;
};

// A program folder as the build lays it out: template, default library, board pictures and a
// settings file; each Session is one start of the program in it.
struct Installation {
    explicit Installation(const QByteArray& ini = "[Settings]\nLeft=0\nTop=0\nWidth=13500\nHeight=9000\n")
    {
        for (const QString& name : BoardPictures::fileNames()) {
            QImage picture(4, 4, QImage::Format_RGB32);
            picture.fill(Qt::darkGreen);
            picture.save(folder.file(name), "BMP");
        }
        QFile file(folder.file("crownb2.ini"));
        if (file.open(QIODevice::WriteOnly)) file.write(ini);
        folder.db().close();
    }
    QString path(const char* name) const { return folder.file(QString::fromLatin1(name)); }
    QString setting(const char* key)
    {
        test::ScriptedPrompter quiet;
        return SettingsFile(folder.file("crownb2.ini"), quiet).ReadSetting("Settings", key, "<absent>");
    }

    test::TempLibrary folder;
};

// The program over a fresh library into which File > Import Game(s) > PGN... has brought the two
// games, the main window active again afterwards as the window system makes it.
struct TwoGameProgram : test::TestProgram {
    TwoGameProgram() : TestProgram("[Settings]\n", {1000, 760})
    {
        pdn = library.writeFile(QStringLiteral("games.pdn"), TwoGames);
        filePicker.answers.push_back(pdn.toStdString());
        ready = library.ok() && choose(MenuKind::Import, 1);
        window->activateWindow();
        ready = QTest::qWaitForWindowActive(window.get()) && ready;
    }
    QString pdn;
    bool ready = false;
};

// File > Import Game(s) > PGN... with a file of the given games.
bool importGames(Session& s, const Installation& app, const char* games)
{
    const QString pdn = app.folder.writeFile(QStringLiteral("games.pdn"), games);
    s.filePicker.answers.push_back(pdn.toStdString());
    return s.choose(MenuKind::Import, 1);
}

QString listCaption(Session& s)
{
    if (!s.choose(MenuKind::File, 1)) return "<no games list>";
    auto* list = s.active<frmGamesList>();
    return list ? list->windowTitle() : "<no games list>";
}

// A drag of the sub-window's frame from `from` to `to` (its own coordinates) with the left button,
// after the pointer has rested on the frame as a user's does.
void dragFrame(QMdiSubWindow& window, QPoint from, QPoint to)
{
    QTest::mouseMove(&window, from);
    QTest::mousePress(&window, Qt::LeftButton, {}, from);
    QMouseEvent move(QEvent::MouseMove, to, window.mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&window, &move);
    QTest::mouseRelease(&window, Qt::LeftButton, {}, to);
}

// The double click on line `row` of a games list that opens its game.
void openLine(frmGamesList& list, int row)
{
    QAbstractItemView* view = list.shownView();
    const QRect line = view->visualRect(list.model()->index(row, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, line.center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, line.center());
}

QMdiSubWindow* frameOf(const ChildWindow* child)
{
    return child ? qobject_cast<QMdiSubWindow*>(child->parentWidget()) : nullptr;
}

// The sub-windows of the area from the back to the front.
QList<QMdiSubWindow*> stacking(const QMdiArea& area)
{
    QList<QMdiSubWindow*> order;
    for (QObject* child : area.viewport()->children())
        if (auto* sub = qobject_cast<QMdiSubWindow*>(child); sub && sub->isVisible()) order << sub;
    return order;
}

} // namespace

class FirstSessionTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void aLibraryIsMadeFromTheFileMenu();
    void theLibraryIsNamedAndRememberedFromOneStartToTheNext();
    void aLastLibraryThatNoLongerOpensIsDroppedAtStart();
    void repairAndCompactSaysWhatItDid();
    void windowsOpenedWhileOneIsMaximised();
    void everySearchResultComesToTheFrontAndSaysWhatItHolds();
    void newGameWindowsFillTheMainWindowAndKeepTheUsersSize();
};

void FirstSessionTest::aLibraryIsMadeFromTheFileMenu()
{
    Installation app;
    QVERIFY2(app.folder.ok(), qPrintable(app.folder.problem()));
    Session s(app.folder);
    QVERIFY(s.started && s.shownActive);
    QCOMPARE(s.window->windowTitle(), caption("crownb2.db"));

    // A name typed without an extension: club.db is made beside the open library and opened.
    s.filePicker.answers.push_back(app.path("club").toStdString());
    QVERIFY(s.choose(MenuKind::File, 7));
    QCOMPARE(s.window->menus().action({MenuKind::File, 7})->text(), QStringLiteral("New Li&brary..."));
    QCOMPARE(s.filePicker.requests.size(), std::size_t{1});
    const FileRequest& request = s.filePicker.requests.back();
    QCOMPARE(request.title, std::string("New Library"));
    QCOMPARE(request.otherButton, std::string("Server..."));
    QCOMPARE(QString::fromStdString(request.initialFolder), QFileInfo(app.path("crownb2.db")).absolutePath());
    QVERIFY(s.prompter.shown.empty());
    QVERIFY(QFileInfo(app.path("club.db")).isFile());
    QCOMPARE(s.database.path(), app.path("club.db"));
    QCOMPARE(s.window->windowTitle(), caption("club.db"));
    QCOMPARE(s.window->statusLabel()->text(),
             "Created the library " + QDir::toNativeSeparators(app.path("club.db")));
    QCOMPARE(s.window->libraryLabel()->text(), "Library: " + QDir::toNativeSeparators(app.path("club.db")));
    QCOMPARE(listCaption(s), QStringLiteral("Games List - 0 games"));
    QVERIFY(importGames(s, app, TwoGames));
    QCOMPARE(listCaption(s), QStringLiteral("Games List - 2 games"));

    // The same name again is refused before any window closes; the library and its games stay.
    s.prompter.clear();
    const qint64 size = QFileInfo(app.path("club.db")).size();
    s.filePicker.answers.push_back(app.path("club.db").toStdString());
    QVERIFY(s.choose(MenuKind::File, 7));
    QCOMPARE(s.prompter.shown.size(), std::size_t{1});
    QCOMPARE(s.prompter.last().title, std::string("Error!"));
    const QString refusal = QString::fromStdString(s.prompter.last().text);
    QVERIFY2(refusal.startsWith("The following error occurred whilst trying to make the new library:-\r\n") &&
                 refusal.contains("exists already"),
             qPrintable(refusal));
    QCOMPARE(s.database.path(), app.path("club.db"));
    QCOMPARE(QFileInfo(app.path("club.db")).size(), size);
    QCOMPARE(s.window->childWindows().size(), 2);

    // A server library: a port that is no number is refused before anything is made.
    s.prompter.clear();
    s.filePicker.answers.push_back("Server...");
    s.filePicker.serverAnswers.push_back(ServerRequest{"", "localhost", "abc", "club", "me"});
    QVERIFY(s.choose(MenuKind::File, 7));
    QCOMPARE(s.filePicker.serverRequests.size(), std::size_t{1});
    QCOMPARE(s.filePicker.serverRequests.back().title, std::string("New Server Library"));
    QCOMPARE(
        s.prompter.texts(),
        std::vector<std::string>{"The following error occurred whilst trying to make the new library:-\r\n"
                                 "The port \"abc\" is not a number from 1 to 65535."});
    QCOMPARE(s.database.path(), app.path("club.db"));

    // Change Database still refuses a file that does not exist, and makes none.
    s.prompter.clear();
    s.filePicker.answers.push_back(app.path("missing.db").toStdString());
    QVERIFY(s.choose(MenuKind::File, 5));
    QCOMPARE(s.prompter.shown.size(), std::size_t{1});
    QVERIFY(QString::fromStdString(s.prompter.last().text)
                .startsWith("The following error occurred whilst trying to open new database:-\r\n"));
    QVERIFY(!QFileInfo::exists(app.path("missing.db")));
    QCOMPARE(s.database.path(), app.path("club.db"));

    // Cancel makes nothing.
    s.prompter.clear();
    QVERIFY(s.choose(MenuKind::File, 7));
    QVERIFY(s.prompter.shown.empty());
    QCOMPARE(s.database.path(), app.path("club.db"));
}

void FirstSessionTest::theLibraryIsNamedAndRememberedFromOneStartToTheNext()
{
    Installation app;
    QVERIFY2(app.folder.ok(), qPrintable(app.folder.problem()));
    const QString oca = app.path("oca.db");
    const QString standard = app.path("crownb2.db");
    {
        Session s(app.folder);
        QVERIFY(s.started);
        QCOMPARE(s.window->windowTitle(), caption("crownb2.db"));
        QCOMPARE(s.window->libraryLabel()->text(), "Library: " + QDir::toNativeSeparators(standard));
        QCOMPARE(s.window->statusLabel()->text(), QStringLiteral("Ready"));
        QCOMPARE(s.recentItems(), QStringList{"&1 " + QDir::toNativeSeparators(standard) + " (open)"});
        s.filePicker.answers.push_back(oca.toStdString());
        QVERIFY(s.choose(MenuKind::File, 7));
        QVERIFY(importGames(s, app, TwoGames));
        QCOMPARE(listCaption(s), QStringLiteral("Games List - 2 games"));
        QVERIFY(s.exit());
    }
    // The Database setting is never written; the recent libraries have keys of their own.
    QCOMPARE(app.setting("Database"), QStringLiteral("<absent>"));
    QCOMPARE(app.setting("Recent1"), oca);
    QCOMPARE(app.setting("Recent2"), standard);

    {
        // The next start opens the library of the import, and says which it is.
        Session s(app.folder);
        QVERIFY(s.started);
        QCOMPARE(s.database.path(), oca);
        QCOMPARE(s.window->windowTitle(), caption("oca.db"));
        QCOMPARE(s.window->libraryLabel()->text(), "Library: " + QDir::toNativeSeparators(oca));
        QCOMPARE(listCaption(s), QStringLiteral("Games List - 2 games"));
        QCOMPARE(s.recentItems(), (QStringList{"&1 " + QDir::toNativeSeparators(oca) + " (open)",
                                               "&2 " + QDir::toNativeSeparators(standard)}));

        // The second entry opens the other library; the first stays open when chosen.
        QVERIFY(s.choose(MenuKind::File, FirstRecentLibraryCode + 1));
        QVERIFY(s.prompter.shown.empty());
        QCOMPARE(s.database.path(), standard);
        QCOMPARE(s.window->windowTitle(), caption("crownb2.db"));
        QCOMPARE(s.window->childWindows().size(), 0);
        QCOMPARE(s.recentItems(), (QStringList{"&1 " + QDir::toNativeSeparators(standard) + " (open)",
                                               "&2 " + QDir::toNativeSeparators(oca)}));
        QVERIFY(s.choose(MenuKind::File, FirstRecentLibraryCode));
        QCOMPARE(s.database.path(), standard);

        // A library that has gone is taken off the list, and the message says so.
        QVERIFY(QFile::remove(oca));
        QVERIFY(s.choose(MenuKind::File, FirstRecentLibraryCode + 1));
        QCOMPARE(s.prompter.shown.size(), std::size_t{1});
        QCOMPARE(s.prompter.last().title, std::string("Error!"));
        const QString message = QString::fromStdString(s.prompter.last().text);
        QVERIFY2(
            message.startsWith("The following error occurred whilst trying to open new database:-\r\n") &&
                message.contains("does not exist") &&
                message.endsWith("It has been taken off the list of recent libraries."),
            qPrintable(message));
        QCOMPARE(s.database.path(), standard);
        QCOMPARE(s.recentItems(), QStringList{"&1 " + QDir::toNativeSeparators(standard) + " (open)"});
        QCOMPARE(app.setting("Recent2"), QString());

        // Options: "Open the last library at start" off; then another library is made.
        whenModal([](QWidget* dialog) {
            auto* box = dialog->findChild<QCheckBox*>(QStringLiteral("chkOpenLastLibrary"));
            QVERIFY(box && box->isChecked());
            QTest::mouseClick(box, Qt::LeftButton);
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
        });
        QVERIFY(s.choose(MenuKind::Admin, 6));
        QCOMPARE(app.setting("OpenLastLibrary"), QStringLiteral("0"));
        s.filePicker.answers.push_back(app.path("later.db").toStdString());
        QVERIFY(s.choose(MenuKind::File, 7));
        QCOMPARE(s.database.path(), app.path("later.db"));
        QVERIFY(s.exit());
    }
    {
        // With the setting off the start is the described one: the Database setting's library,
        // here the default, whatever was opened last.
        Session s(app.folder);
        QVERIFY(s.started);
        QCOMPARE(s.database.path(), standard);
        QCOMPARE(s.window->windowTitle(), caption("crownb2.db"));
        QCOMPARE(s.recentItems().first(), "&1 " + QDir::toNativeSeparators(standard) + " (open)");
    }
}

void FirstSessionTest::aLastLibraryThatNoLongerOpensIsDroppedAtStart()
{
    Installation app;
    QVERIFY2(app.folder.ok(), qPrintable(app.folder.problem()));
    {
        Session s(app.folder);
        s.filePicker.answers.push_back(app.path("gone.db").toStdString());
        QVERIFY(s.choose(MenuKind::File, 7));
        QVERIFY(s.exit());
    }
    QVERIFY(QFile::remove(app.path("gone.db")));
    Session s(app.folder);
    QVERIFY(s.started);
    QVERIFY(s.prompter.shown.empty());
    QCOMPARE(s.database.path(), app.path("crownb2.db"));
    const QString status = s.window->statusLabel()->text();
    QVERIFY2(status.startsWith("The library opened last, " + QDir::toNativeSeparators(app.path("gone.db")) +
                               ", did not open (") &&
                 status.endsWith("it was taken off the recent libraries."),
             qPrintable(status));
    QCOMPARE(s.recentItems(),
             QStringList{"&1 " + QDir::toNativeSeparators(app.path("crownb2.db")) + " (open)"});
}

void FirstSessionTest::repairAndCompactSaysWhatItDid()
{
    Installation app;
    QVERIFY2(app.folder.ok(), qPrintable(app.folder.problem()));
    Session s(app.folder);
    QVERIFY(importGames(s, app, TwoGames));
    // The first game goes from its list; its index entries and its comment stay behind.
    QVERIFY(s.choose(MenuKind::File, 1));
    auto* list = s.active<frmGamesList>();
    QVERIFY(list);
    QTest::mouseClick(list->shownView()->viewport(), Qt::LeftButton, {},
                      list->shownView()->visualRect(list->model()->index(0, 0)).center());
    s.prompter.script({Answer::Yes});
    QVERIFY(s.choose(MenuKind::GamesList, 2));
    QCOMPARE(s.database.scalar(R"(SELECT count(*) FROM "Games")")->toInt(), 1);

    s.prompter.clear();
    const qint64 before = QFileInfo(app.path("crownb2.db")).size();
    QVERIFY(s.choose(MenuKind::File, 4));
    const qint64 after = QFileInfo(app.path("crownb2.db")).size();
    QCOMPARE(s.prompter.shown.size(), std::size_t{1});
    QCOMPARE(s.prompter.last().title, std::string("Information"));
    QCOMPARE(s.prompter.last().icon, MessageIcon::Information);
    // The entries of the game's four moves, the three positions only it reached, and its one
    // comment.
    const QString expected =
        QStringLiteral("Checked and compacted: %1 bytes before, %2 bytes after.\r\n"
                       "Dropped %3 index entries and 1 comment and marker rows of games no "
                       "longer stored, and %4 positions left with no game.")
            .arg(before)
            .arg(after)
            .arg(4)
            .arg(3);
    QCOMPARE(QString::fromStdString(s.prompter.last().text), expected);
    QCOMPARE(s.window->statusLabel()->text(), QStringLiteral("Ready"));
    QCOMPARE(s.database.scalar(R"(SELECT count(*) FROM "Games")")->toInt(), 1);

    // Nothing left to drop: the sizes alone.
    s.prompter.clear();
    QVERIFY(s.choose(MenuKind::File, 4));
    QVERIFY2(
        QString::fromStdString(s.prompter.last().text)
            .contains(QRegularExpression(R"(^Checked and compacted: \d+ bytes before, \d+ bytes after\.$)")),
        s.prompter.last().text.c_str());
}

void FirstSessionTest::windowsOpenedWhileOneIsMaximised()
{
    TwoGameProgram p;
    QVERIFY2(p.ready, qPrintable(p.library.problem()));
    const QString pdn = p.pdn;
    QMdiArea& area = *p.window->mdiArea();
    const QRect whole = area.viewport()->rect();

    // Ctrl+L opens a games list, which the user maximises.
    QTest::keyClick(p.window.get(), Qt::Key_L, Qt::ControlModifier);
    auto* first = p.active<frmGamesList>();
    QVERIFY(first);
    QMdiSubWindow* firstFrame = frameOf(first);
    const QRect firstPlace = firstFrame->geometry();
    firstFrame->showMaximized();
    QCOMPARE(firstFrame->geometry(), whole);

    // Each way of opening a window while one is maximised: the new one is maximised and fills
    // the area, the one maximised before is back at its own size and place, and restoring the
    // new one gives it the size and place it would have had.
    struct Opened {
        QMdiSubWindow* frame;
        QRect place; // where it comes back to
    };
    QList<Opened> opened{{firstFrame, firstPlace}};
    const auto checkOpened = [&](const char* how, ChildWindow* child) {
        QVERIFY2(child, how);
        QMdiSubWindow* frame = frameOf(child);
        QCOMPARE(p.window->activeChild(), child);
        QVERIFY2(frame->isMaximized(), how);
        QCOMPARE(frame->geometry(), whole);
        // Drawn whole: its inside takes the area but for the frame's own edges.
        QVERIFY2(child->isVisible() && child->width() >= whole.width() - 16 &&
                     child->height() >= whole.height() - 40,
                 qPrintable(QStringLiteral("%1: %2x%3").arg(how).arg(child->width()).arg(child->height())));
        for (const Opened& other : opened) {
            QVERIFY2(!other.frame->isMaximized(), how);
            QCOMPARE(other.frame->geometry(), other.place);
        }
        frame->showNormal();
        const QRect place = frame->geometry();
        QVERIFY2(place.width() >= 300 && place.height() >= 200 && whole.contains(place),
                 qPrintable(QStringLiteral("%1 restored to %2,%3 %4x%5")
                                .arg(how)
                                .arg(place.x())
                                .arg(place.y())
                                .arg(place.width())
                                .arg(place.height())));
        for (const Opened& other : opened) QCOMPARE(other.frame->geometry(), other.place);
        opened << Opened{frame, place};
        // The user maximises the next one to try from.
        p.window->activateChild(*first);
        firstFrame->showMaximized();
        QCOMPARE(firstFrame->geometry(), whole);
    };

    // A double click on a game of the maximised list.
    openLine(*first, 0);
    checkOpened("double click", p.active<frmGame>());
    // Ctrl+N and Ctrl+L.
    QTest::keyClick(p.window.get(), Qt::Key_N, Qt::ControlModifier);
    checkOpened("Ctrl+N", p.active<frmGame>());
    QTest::keyClick(p.window.get(), Qt::Key_L, Qt::ControlModifier);
    checkOpened("Ctrl+L", p.active<frmGamesList>());
    // A text game file's import fills a game window.
    const QString text = p.library.writeFile(QStringLiteral("game.txt"), "11-15 23-19 8-11\n");
    p.filePicker.answers.push_back(text.toStdString());
    QVERIFY(p.choose(MenuKind::Import, 3));
    checkOpened("text import", p.active<frmGame>());
    QVERIFY(p.prompter.texts().size() >= 1);

    // A PDN import opens no window: the maximised list stays maximised and whole.
    p.filePicker.answers.push_back(pdn.toStdString());
    QVERIFY(p.choose(MenuKind::Import, 1));
    QVERIFY(firstFrame->isMaximized());
    QCOMPARE(firstFrame->geometry(), whole);
    QCOMPARE(first->windowTitle(), QStringLiteral("Games List - 4 games"));

    // Restoring it gives it back its own place, and every other window keeps its own.
    firstFrame->showNormal();
    for (const Opened& other : opened) QCOMPARE(other.frame->geometry(), other.place);
}

void FirstSessionTest::everySearchResultComesToTheFrontAndSaysWhatItHolds()
{
    TwoGameProgram p;
    QVERIFY2(p.ready, qPrintable(p.library.problem()));

    // A new game at the position after 11-15 23-19, as the user enters it.
    QVERIFY(p.choose(MenuKind::File, 0));
    frmGame* game = p.active<frmGame>();
    QVERIFY(game);
    test::clickSquare(*game, 11);
    test::clickSquare(*game, 15);
    test::clickSquare(*game, 23);
    test::clickSquare(*game, 19);
    QCOMPARE(game->document().moveCount(), 2);

    struct Search {
        int selection;
        const char* caption;
    };
    const Search searches[] = {
        {frmGame::FindPosition, "Pre-Filtered Games List - 1 games (position search)"},
        {frmGame::FindRunUp, "Pre-Filtered Games List - 1 games (run-up: 11-15 23-19)"},
        {frmGame::FindMask, "Pre-Filtered Games List - 1 games (mask)"},
        {frmGame::FindSimilar, "Pre-Filtered Games List - 1 games (similar, threshold 2)"},
    };
    for (const Search& search : searches) {
        const QByteArray what = QByteArray::number(search.selection);
        p.window->activateChild(*game);
        if (search.selection == frmGame::FindSimilar)
            whenModal([](QWidget* dialog) {
                QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
            });
        QVERIFY(p.choose(MenuKind::Game, search.selection));
        QCoreApplication::processEvents();
        auto* list = p.active<frmGamesList>();
        QVERIFY2(list, what);
        QCOMPARE(list->windowTitle(), QString::fromLatin1(search.caption));
        // In front of the game window, active, and holding the keyboard, in an active main window.
        QCOMPARE(stacking(*p.window->mdiArea()).last(), frameOf(list));
        QVERIFY2(stacking(*p.window->mdiArea()).indexOf(frameOf(game)) <
                     stacking(*p.window->mdiArea()).indexOf(frameOf(list)),
                 what);
        QVERIFY2(QApplication::activeWindow() == p.window.get(), what);
        QVERIFY2(list->isAncestorOf(QApplication::focusWidget()), what);
        // When the window system gives the main window the keyboard back, the list keeps it.
        p.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(p.window.get()));
        QCOMPARE(p.window->activeChild(), list);
        QVERIFY2(list->isAncestorOf(QApplication::focusWidget()), what);
    }
    // A full list says nothing after its caption.
    QVERIFY(p.choose(MenuKind::File, 1));
    QCOMPARE(p.active<frmGamesList>()->windowTitle(), QStringLiteral("Games List - 2 games"));
}

void FirstSessionTest::newGameWindowsFillTheMainWindowAndKeepTheUsersSize()
{
    QByteArray settingsText;
    {
        test::TestProgram p("[Settings]\n", {1200, 800});
        QVERIFY2(p.library.ok(), qPrintable(p.library.problem()));
        p.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(p.window.get()));
        const QSize area = p.window->mdiArea()->viewport()->size();

        QTest::keyClick(p.window.get(), Qt::Key_N, Qt::ControlModifier);
        frmGame* game = p.active<frmGame>();
        QVERIFY(game);
        QMdiSubWindow* frame = frameOf(game);
        // The board takes nearly all of the area's height; the move text beside it has room for
        // its lines.
        const int board = 8 * game->squareSize();
        QVERIFY2(board >= area.height() * 9 / 10 - 48,
                 qPrintable(QStringLiteral("board %1 of %2").arg(board).arg(area.height())));
        const int character = game->moveTextBox().fontMetrics().averageCharWidth();
        QVERIFY(game->moveTextBox().width() >= frmGame::OpeningPaneCharacters * character);
        QVERIFY(game->moveTextBox().geometry().left() >= board);
        QVERIFY(QRect(QPoint(0, 0), area).contains(frame->geometry()));

        // The user drags the frame's corner in; the next game window opens at that size.
        const QPoint corner(frame->width() - 2, frame->height() - 2);
        dragFrame(*frame, corner, corner - QPoint(200, 120));
        const QSize given = game->size();
        const QSize decoration = frame->size() - given;
        QVERIFY(given.height() < board);
        QCOMPARE(p.settings.ReadSetting("Settings", frmGame::WidthSetting, "?"),
                 QString::number(given.width() * 15));
        QCOMPARE(p.settings.ReadSetting("Settings", frmGame::HeightSetting, "?"),
                 QString::number(given.height() * 15));
        frame->close();
        QTest::keyClick(p.window.get(), Qt::Key_N, Qt::ControlModifier);
        QVERIFY(p.active<frmGame>());
        QCOMPARE(p.active<frmGame>()->size(), given);

        // Moving a window by its caption, tiling, and maximising it with a double click on the
        // caption keep the size the user gave.
        QMdiSubWindow* second = frameOf(p.active<frmGame>());
        dragFrame(*second, QPoint(second->width() / 2, 6), QPoint(second->width() / 2 + 30, 36));
        QCOMPARE(second->size(), given + decoration);
        p.window->tileVertically();
        QVERIFY(second->size() != given + decoration);
        QTest::mouseMove(second, QPoint(second->width() / 2, 6));
        QTest::mouseDClick(second, Qt::LeftButton, {}, QPoint(second->width() / 2, 6));
        QVERIFY(second->isMaximized());
        second->showNormal();
        QCOMPARE(p.settings.ReadSetting("Settings", frmGame::WidthSetting, "?"),
                 QString::number(given.width() * 15));
        QFile ini(p.settings.path());
        QVERIFY(ini.open(QIODevice::ReadOnly));
        settingsText = ini.readAll();
    }
    // The next start of the program too.
    test::TestProgram p(settingsText, {1200, 800});
    p.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(p.window.get()));
    QTest::keyClick(p.window.get(), Qt::Key_N, Qt::ControlModifier);
    QVERIFY(p.active<frmGame>());
    QCOMPARE(p.active<frmGame>()->size().width() * 15,
             p.settings.ReadSetting("Settings", frmGame::WidthSetting, "?").toInt());
}

QTEST_MAIN(FirstSessionTest)
#include "firstsession_test.moc"
