/*
 * Starts and shuts down the program inside a temporary program folder and compares what the user
 * would notice: the library that opens, the messages shown, the window's placement and the
 * settings left behind. Installation builds the folder and owns the objects that StartUp works on,
 * so a test can spoil a file first, call load(), activate() or shutdown(), and then read the
 * outcome from the same database, prompter and settings. Placement is stored in twips, 15 to a
 * pixel, and a fixed screen size keeps the expected numbers the same on different machines. The
 * last test drives the same steps through the real main window instead.
 */
#include "appcontext.h"
#include "boardpictures.h"
#include "database.h"
#include "frmcrownbook.h"
#include "libraryfile.h"
#include "programfolder.h"
#include "recordbuffer.h"
#include "scriptedprompter.h"
#include "sessionflags.h"
#include "settingsfile.h"
#include "startup.h"
#include "templibrary.h"

#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QtTest>

#include <memory>

using namespace cb;

namespace {

const char* const abortMessage =
    "Unable to open the database specified in the .INI file nor the default database! Aborting!!";

// A QVERIFY that fails in here marks the running test as failed but returns from this helper
// alone; the calling test goes on to its next line.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    // The marker text keeps a file that cannot be read apart from one that is merely empty.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A whole installation in a temporary program folder: template, default library, small
// board pictures, a settings file, and the shared objects of the program around them.
struct Installation {
    explicit Installation(const QByteArray& ini = "[Settings]\n")
    {
        // Start-up gives up when a board picture is missing, so a file is written for each
        // expected name. The 4 x 4 size is what preparesTheProgramFolder later recognises in the
        // loaded picture.
        for (const QString& name : BoardPictures::fileNames()) {
            QImage picture(4, 4, QImage::Format_RGB32);
            picture.fill(Qt::darkGreen);
            picture.save(library.file(name), "BMP");
        }
        writeFile(settingsPath(), ini);
        // load() has to open the library through the member database, so the connection of the
        // fixture is closed first. That also leaves the file free for tests that remove or
        // overwrite it.
        library.db().close();
    }

    QString settingsPath() const { return library.file("crownb2.ini"); }
    // The fallback text cannot be mistaken for a number, so a key that was never written shows up
    // in the comparison.
    QString setting(const QString& key) { return settings.ReadSetting("Settings", key, "<absent>"); }

    // Gives a new StartUp over the same shared objects with each call. Calling it twice in a test
    // therefore acts as a second start of the program, with nothing remembered but what is in the
    // files and the context.
    std::unique_ptr<StartUp> startUp(StartUpHooks hooks = {})
    {
        auto s = std::make_unique<StartUp>(context, std::move(hooks));
        // Without this the template would be copied to the default place instead of into the
        // temporary folder.
        s->setTemplateCopyFolder(library.file("appdata"));
        // 1000 x 800 pixels are 15000 x 12000 twips; the placement tests count on these numbers
        // and not on the real screen.
        s->setScreenSize(QSize(1000, 800));
        return s;
    }

    // Members are built in this order: settings needs the folder of library and the prompter, and
    // context needs everything above it. Destruction runs backwards, so context goes first and the
    // folder last.
    test::TempLibrary library;
    test::ScriptedPrompter prompter;
    test::ScriptedFilePicker filePicker;
    SettingsFile settings{library.file("crownb2.ini"), prompter};
    Database database;
    RecordBuffer buffer;
    SessionFlags flags;
    BoardPictures pictures;
    AppContext context{prompter, filePicker, settings, database, buffer, flags, pictures};
};

} // namespace

// The class has no data members, so a test can run alone or in another order; what a test needs it
// builds on its own stack.
class StartUpTest : public QObject {
    Q_OBJECT

private slots:
    // Nothing a test starts may reach the user's own folders.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    // load() makes the program folder the current one. Going back before each test function and
    // data row keeps the folder of one test from being the starting point of the next, so the
    // check in preparesTheProgramFolder sees a real change.
    void init() { QDir::setCurrent(QDir::tempPath()); }

    void opensTheLibrary_data();
    void opensTheLibrary();
    void abortsWhenNeitherLibraryOpens_data();
    void abortsWhenNeitherLibraryOpens();
    void missingBoardPictureEndsTheProgram();
    void preparesTheProgramFolder();
    void bannerComesBeforeTheLibrary();

    void restoredGeometry_data();
    void restoredGeometry();
    void placementDefaultsToHalfTheScreen();
    void firstStartTakesThreeQuartersOfTheScreen();
    void windowStateIsRestored_data();
    void windowStateIsRestored();

    void shutdownWritesPlacementOnlyInTheNormalState_data();
    void shutdownWritesPlacementOnlyInTheNormalState();
    void placementRoundTrips();

    void firstActivationOpensWindowsOnce_data();
    void firstActivationOpensWindowsOnce();

    void mainWindowStartsAndCloses();
};

void StartUpTest::opensTheLibrary_data()
{
    // An "@" in the text stands for the program folder, whose path is not known until the test has
    // made it.
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("expected"); // file name in the program folder

    QTest::newRow("no Database key") << QByteArray("[Settings]\n") << "crownb2.db";
    QTest::newRow("Database empty") << QByteArray("[Settings]\nDatabase=\n") << "crownb2.db";
    QTest::newRow("Database names a missing file")
        << QByteArray("[Settings]\nDatabase=@/gone.db\n") << "crownb2.db";
    // The settings file certainly exists, so this row fails on the contents of the file and not on
    // its absence.
    QTest::newRow("Database names a text file")
        << QByteArray("[Settings]\nDatabase=@/crownb2.ini\n") << "crownb2.db";
    QTest::newRow("Database names a folder") << QByteArray("[Settings]\nDatabase=@/export\n") << "crownb2.db";
    QTest::newRow("Database names the template") << QByteArray("[Settings]\nDatabase=@/crownb2t.db\n") << "crownb2.db";
    // Where the file system tells capitals apart this names no file; elsewhere it is the template
    // itself. Both cases have to end at the default library.
    QTest::newRow("Database names the template in capitals")
        << QByteArray("[Settings]\nDatabase=@/CROWNB2T.DB\n") << "crownb2.db";
    // This is the one row whose setting is followed. Its section and key are in small letters, so
    // it also shows that names are matched without regard to case.
    QTest::newRow("Database names another library")
        << QByteArray("[settings]\ndatabase=@/club.db\n") << "club.db";
}

void StartUpTest::opensTheLibrary()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, expected);
    Installation app;
    // The second library exists in every row, so a row that expects crownb2.db also shows that
    // club.db is not picked up without being named.
    QVERIFY2(!createLibrary(app.library.templatePath(), app.library.file("club.db")), "club library");
    writeFile(app.settingsPath(), ini.replace("@", app.library.home().toUtf8()));
    // Taken after the "@" has been replaced, so that it holds exactly what load() finds.
    const QByteArray iniBefore = readFile(app.settingsPath());

    QMainWindow window;
    QVERIFY(app.startUp()->load(window));
    QCOMPARE(app.database.path(), app.library.file(expected));
    QVERIFY(app.database.isOpen());
    // Falling back to the default library is silent: the user gets no message about the setting
    // that did not work.
    QVERIFY(app.prompter.shown.empty());
    QCOMPARE(window.windowTitle(), QString("Crownbook - Version 2.1.0"));
    // A file that failed to open is left as it was, and start-up never writes the settings.
    QCOMPARE(readFile(app.settingsPath()), iniBefore);
    // SQLite by default creates a missing file when asked to open it, so a mistyped setting could
    // leave an empty library behind.
    QVERIFY(!QFile::exists(app.library.file("gone.db")));
}

void StartUpTest::abortsWhenNeitherLibraryOpens_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QByteArray>("defaultLibrary"); // contents of crownb2.db; empty = no file

    QTest::newRow("setting empty, default missing") << QByteArray("[Settings]\nDatabase=\n") << QByteArray();
    QTest::newRow("setting bad, default missing")
        << QByteArray("[Settings]\nDatabase=@/gone.db\n") << QByteArray();
    QTest::newRow("setting bad, default not a library")
        << QByteArray("[Settings]\nDatabase=@/gone.db\n") << QByteArray("not a database");
}

void StartUpTest::abortsWhenNeitherLibraryOpens()
{
    QFETCH(QByteArray, ini);
    QFETCH(QByteArray, defaultLibrary);
    Installation app;
    writeFile(app.settingsPath(), ini.replace("@", app.library.home().toUtf8()));
    QVERIFY(QFile::remove(app.library.path()));
    if (!defaultLibrary.isEmpty()) writeFile(app.library.path(), defaultLibrary);

    QMainWindow window;
    QVERIFY(!app.startUp()->load(window));
    // Two libraries may have been tried, yet the user sees a single message.
    QCOMPARE(app.prompter.shown.size(), std::size_t(1));
    QCOMPARE(app.prompter.last().title, std::string("Error!"));
    QCOMPARE(app.prompter.last().icon, MessageIcon::Exclamation);
    QCOMPARE(app.prompter.last().buttons, MessageButtons::Ok);
    QCOMPARE(app.prompter.last().text, std::string(abortMessage));
    QVERIFY(!app.database.isOpen());
    // The title is set on success, so a window without one shows that load() stopped early.
    QVERIFY(window.windowTitle().isEmpty());
    // A missing default library must not be created by the attempt, and a file that is no library
    // must not be deleted.
    QCOMPARE(QFile::exists(app.library.path()), !defaultLibrary.isEmpty());
    QVERIFY(!QFile::exists(app.library.file("gone.db")));
}

void StartUpTest::missingBoardPictureEndsTheProgram()
{
    Installation app;
    // That the removal succeeds also proves the name is among the pictures the fixture wrote.
    QVERIFY(QFile::remove(app.library.file("rkm.bmp")));
    QMainWindow window;
    QVERIFY(!app.startUp()->load(window));
    QCOMPARE(app.prompter.shown.size(), std::size_t(1));
    QCOMPARE(app.prompter.last().title, std::string("Error!"));
    // The message has to name the missing file, or the user could not tell which one to put back.
    QVERIFY2(app.prompter.last().text.find("rkm.bmp") != std::string::npos, app.prompter.last().text.c_str());
    QVERIFY(!app.database.isOpen());
}

void StartUpTest::preparesTheProgramFolder()
{
    Installation app;
    QMainWindow window;
    QVERIFY(app.startUp()->load(window));
    QCOMPARE(QDir::currentPath(), app.library.home());
    QVERIFY(QFileInfo(app.library.file("export")).isDir());
    QCOMPARE(readFile(app.library.file("appdata/crownb2t.db")), readFile(app.library.templatePath()));
    QVERIFY(app.pictures.isLoaded());
    // The size proves that the picture came from the file in the program folder.
    QCOMPARE(app.pictures[BoardPicture::WhiteKing].size(), QSize(4, 4));

    // A second start finds both in place and carries on; a template copy is never replaced.
    writeFile(app.library.file("appdata/crownb2t.db"), "kept");
    // The database is still open from the first start here, so load() also has to cope with being
    // run over an open library.
    QVERIFY(app.startUp()->load(window));
    QCOMPARE(readFile(app.library.file("appdata/crownb2t.db")), QByteArray("kept"));
}

void StartUpTest::bannerComesBeforeTheLibrary()
{
    Installation app;
    QStringList seen;
    StartUpHooks hooks;
    hooks.showBanner = [&] {
        // The state of the database is read when the hook runs, not when the test ends. The
        // one-entry list compared below thus proves both that the banner came first and that it
        // was shown once.
        seen << QStringLiteral("banner, library %1").arg(app.database.isOpen() ? "open" : "closed");
    };
    QMainWindow window;
    QVERIFY(app.startUp(hooks)->load(window));
    QCOMPARE(seen, QStringList{"banner, library closed"});
}

void StartUpTest::restoredGeometry_data()
{
    // The four columns are the raw texts of the settings, which is why rows can hold words and
    // blanks as well as numbers.
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("top");
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("height");
    QTest::addColumn<QRect>("expected");

    // Screen 1000 x 800 pixels = 15000 x 12000 twips; design placement (10, 20) 300 x 200.
    QTest::newRow("fits") << "1500"
                          << "3000"
                          << "6000"
                          << "4500" << QRect(100, 200, 400, 300);
    // 14000 twips are about 933 pixels, and 933 + 400 passes 1000, so the left edge moves back to
    // 1000 - 400 = 600 while the size stays.
    QTest::newRow("right edge beyond the screen") << "14000"
                                                  << "0"
                                                  << "6000"
                                                  << "4500" << QRect(600, 0, 400, 300);
    QTest::newRow("bottom edge beyond the screen") << "0"
                                                   << "11000"
                                                   << "6000"
                                                   << "4500" << QRect(0, 500, 400, 300);
    QTest::newRow("negative values become 0") << "-3000"
                                              << "-15"
                                              << "6000"
                                              << "4500" << QRect(0, 0, 400, 300);
    // 18000 twips are 1200 pixels. Pulling the right edge back would give 1000 - 1200 = -200, so
    // the left edge stops at 0 and the window keeps its excess width.
    QTest::newRow("wider than the screen") << "3000"
                                           << "0"
                                           << "18000"
                                           << "4500" << QRect(0, 0, 1200, 300);
    // Each value is judged by itself: three fall back to the design, while the height still
    // becomes 4500 / 15 = 300. "12abc" counts as no number at all, not as 12.
    QTest::newRow("texts that are not numbers keep the design") << "abc"
                                                                << "12abc"
                                                                << ""
                                                                << "4500" << QRect(10, 20, 300, 300);
    // Qt reads "nan" and "inf" as valid doubles, so a successful conversion is not enough; the
    // value must be finite too.
    QTest::newRow("nan and infinities keep the design") << "nan"
                                                        << "NaN"
                                                        << "inf"
                                                        << "-inf" << QRect(10, 20, 300, 200);
    QTest::newRow("blanks and fractions") << " 1500 "
                                          << "3000.9"
                                          << "6000"
                                          << "4500" << QRect(100, 200, 400, 300);
    // Zero is a valid position but not a valid size, so left and top become 0 while width and
    // height keep 300 x 200.
    QTest::newRow("sizes must be positive") << "0"
                                            << "0"
                                            << "0"
                                            << "-4500" << QRect(0, 0, 300, 200);
    // Values above 32767 are read in full: 45000 / 15 = 3000 pixels wide, which leaves no room and
    // puts the left edge at 0.
    QTest::newRow("twips beyond 16 bits") << "40000"
                                          << "0"
                                          << "45000"
                                          << "4500" << QRect(0, 0, 3000, 300);
}

void StartUpTest::restoredGeometry()
{
    QFETCH(QString, left);
    QFETCH(QString, top);
    QFETCH(QString, width);
    QFETCH(QString, height);
    QFETCH(QRect, expected);
    QCOMPARE(StartUp::restoredGeometry({left, top, width, height}, QRect(10, 20, 300, 200), QSize(1000, 800)),
             expected);
}

void StartUpTest::placementDefaultsToHalfTheScreen()
{
    // One key out of four is enough to leave the first-start placement. The missing sizes become
    // half of 1000 x 800, and 600 + 500 passes the right edge, so the left edge ends at 500.
    Installation app("[Settings]\nLeft=9000\n");
    QMainWindow window;
    QVERIFY(app.startUp()->load(window));
    QCOMPARE(window.size(), QSize(500, 400));
    QCOMPARE(window.pos(), QPoint(500, 0)); // 9000 twips = 600 px, pulled back onto the screen
}

void StartUpTest::firstStartTakesThreeQuartersOfTheScreen()
{
    // No placement at all: three quarters of the 1000 x 800 screen, in its middle; the state
    // is read all the same.
    Installation app("[Settings]\nWindowstate=2\n");
    QMainWindow window;
    QVERIFY(app.startUp()->load(window));
    QCOMPARE(window.windowState(), Qt::WindowMaximized);
    // The placement lies beneath the maximised state, so the window goes back to normal before its
    // size and position are compared.
    window.setWindowState(Qt::WindowNoState);
    QCOMPARE(window.size(), QSize(750, 600));
    QCOMPARE(window.pos(), QPoint(125, 100));
}

void StartUpTest::windowStateIsRestored_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<int>("expected");

    QTest::newRow("normal") << "0" << int(Qt::WindowNoState);
    QTest::newRow("minimised") << "1" << int(Qt::WindowMinimized);
    QTest::newRow("maximised") << "2" << int(Qt::WindowMaximized);
    QTest::newRow("not a number") << "max" << int(Qt::WindowNoState);
    // A number outside 0 to 2 is treated like a text: the window opens in the normal state.
    QTest::newRow("no such state") << "7" << int(Qt::WindowNoState);
}

void StartUpTest::windowStateIsRestored()
{
    QFETCH(QString, state);
    QFETCH(int, expected);
    Installation app("[Settings]\nWindowstate=" + state.toUtf8() + "\n");
    QMainWindow window;
    QVERIFY(app.startUp()->load(window));
    QCOMPARE(int(window.windowState()), expected);
}

void StartUpTest::shutdownWritesPlacementOnlyInTheNormalState_data()
{
    QTest::addColumn<int>("state");
    // The values stand in the order Left, Top, Width, Height, Windowstate. In the normal row 100,
    // 200, 400 and 300 pixels are multiplied by 15; in the others the old 1 2 3 4 must survive,
    // since a maximised size is no use as a normal one.
    QTest::addColumn<QString>("written");

    QTest::newRow("normal") << int(Qt::WindowNoState) << "1500 3000 6000 4500 0";
    QTest::newRow("maximised") << int(Qt::WindowMaximized) << "1 2 3 4 2";
    QTest::newRow("minimised") << int(Qt::WindowMinimized) << "1 2 3 4 1";
    // With both flags set the minimised one decides, so 1 is written and not 2.
    QTest::newRow("minimised from maximised")
        << int(Qt::WindowMinimized | Qt::WindowMaximized) << "1 2 3 4 1";
}

void StartUpTest::shutdownWritesPlacementOnlyInTheNormalState()
{
    QFETCH(int, state);
    QFETCH(QString, written);
    // The section after [Settings] is there to show that rewriting five values leaves the text
    // behind them alone.
    Installation app("[Settings]\nLeft=1\nTop=2\nWidth=3\nHeight=4\nWindowstate=0\n[CheckerFont]\nX=1\n");
    QMainWindow window;
    window.move(100, 200);
    window.resize(400, 300);
    window.setWindowState(Qt::WindowStates(state));

    app.startUp()->shutdown(window);
    QStringList values;
    for (const char* key : {"Left", "Top", "Width", "Height", "Windowstate"}) values << app.setting(key);
    QCOMPARE(values.join(' '), written);
    QVERIFY(app.prompter.shown.empty());
    QVERIFY(readFile(app.settingsPath()).endsWith("[CheckerFont]\nX=1\n"));
}

void StartUpTest::placementRoundTrips()
{
    // The numbers are multiples of 15, so going to pixels and back loses nothing; 1510 would come
    // back as a different value.
    Installation app("[Settings]\nLeft=1500\nTop=3000\nWidth=6000\nHeight=4500\n");
    QMainWindow first;
    QVERIFY(app.startUp()->load(first));
    app.startUp()->shutdown(first);
    QCOMPARE(app.setting("Left") + ' ' + app.setting("Top") + ' ' + app.setting("Width") + ' ' +
                 app.setting("Height"),
             QString("1500 3000 6000 4500"));
    QCOMPARE(app.setting("Windowstate"), QString("0"));
}

void StartUpTest::firstActivationOpensWindowsOnce_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QStringList>("opened");

    QTest::newRow("neither key") << QByteArray("[Settings]\n") << QStringList{};
    QTest::newRow("both off") << QByteArray("[Settings]\nAutoOpenNewGame=0\nAutoOpenGamesList=0\n")
                              << QStringList{};
    QTest::newRow("new game") << QByteArray("[Settings]\nAutoOpenNewGame=1\n") << QStringList{"new game"};
    QTest::newRow("games list") << QByteArray("[Settings]\nAutoOpenGamesList=1\n")
                                << QStringList{"games list"};
    // The settings name the games list first, yet the new game opens first: the order comes from
    // the program and not from the file.
    QTest::newRow("both: the games list opens last")
        << QByteArray("[Settings]\nAutoOpenGamesList=1\nAutoOpenNewGame=1\n")
        << QStringList{"new game", "games list"};
    QTest::newRow("texts that are no number are off")
        << QByteArray("[Settings]\nAutoOpenNewGame=\nAutoOpenGamesList=yes\n") << QStringList{};
}

void StartUpTest::firstActivationOpensWindowsOnce()
{
    QFETCH(QByteArray, ini);
    QFETCH(QStringList, opened);
    Installation app(ini);
    QStringList seen;
    StartUpHooks hooks;
    hooks.openNewGame = [&] { seen << "new game"; };
    hooks.openGamesList = [&] { seen << "games list"; };
    std::unique_ptr<StartUp> startUp = app.startUp(hooks);
    QMainWindow window;
    QVERIFY(startUp->load(window));
    QVERIFY(!startUp->activated());
    startUp->activate();
    // The window can become active many times in a session; the second call must open nothing
    // more.
    startUp->activate();
    QVERIFY(startUp->activated());
    QCOMPARE(seen, opened);
}

void StartUpTest::mainWindowStartsAndCloses()
{
    Installation app("[Settings]\nLeft=1500\nTop=1500\nWidth=9000\nHeight=6000\nAutoOpenNewGame=1\n");
    int newGames = 0;
    StartUpHooks hooks;
    hooks.openNewGame = [&] { ++newGames; };
    frmCrownbook window(app.context, hooks);
    // The main window has a StartUp of its own, not one from the fixture, so its copy folder has
    // to be redirected here, before load() uses it.
    window.startUp().setTemplateCopyFolder(app.library.file("appdata"));
    QVERIFY(window.load());
    QCOMPARE(window.windowTitle(), QString("Crownbook - Version 2.1.0 - crownb2.db"));
    window.show();
    window.activateWindow();
    // The hook runs when the window system reports the window as active, which comes later than
    // show(), so the count may not be read before this wait.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QCOMPARE(newGames, 1);

    // A plain child window gives close() something to clear away; the area takes ownership of the
    // widget.
    window.mdiArea()->addSubWindow(new QWidget)->show();
    const QString shot = QDir::temp().filePath("crownbook-main-window.png");
    QVERIFY(window.grab().save(shot));
    qInfo("main window screenshot: %s", qPrintable(shot));

    // Resized in the normal state, so closing writes the new size: 700 x 15 = 10500 and 500 x 15 =
    // 7500.
    window.resize(700, 500);
    QVERIFY(window.close());
    QVERIFY(window.mdiArea()->subWindowList().isEmpty());
    QCOMPARE(app.setting("Width"), QString("10500"));
    QCOMPARE(app.setting("Height"), QString("7500"));
    QCOMPARE(app.setting("Windowstate"), QString("0"));
    QCOMPARE(newGames, 1);
}

QTEST_MAIN(StartUpTest)
#include "startup_test.moc"
