// Writes screenshots of the main window with a games list and a game, and of the dialogs
// around them (game information, filter, sort, a reference list, Options), as PNG files:
//   cb_lists_screenshots FOLDER [PDN FILE]
// The games come from the PDN file (at most the first 2,000 games), or from a few built-in
// games. Run it on the offscreen platform (QT_QPA_PLATFORM=offscreen) where there is no display.

#include "appcontext.h"
#include "boardpictures.h"
#include "frmcrownbook.h"
#include "frmgameinformation.h"
#include "frmgamesfilter.h"
#include "frmgameslist.h"
#include "frmgamessort.h"
#include "frmoptions.h"
#include "frmreferencelist.h"
#include "gamesfilter.h"
#include "libraryimportsink.h"
#include "pdnimport.h"
#include "pdnimportprogress.h"
#include "recordbuffer.h"
#include "scriptedprompter.h"
#include "sessionflags.h"
#include "settingsfile.h"
#include "templibrary.h"
#include "windowkinds.h"

#include "pdnimportcommand.h"

#include "screenshotfolder.h"

#include <QApplication>
#include <QProgressDialog>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <cstdio>
#include <memory>

using namespace cb;

namespace {

// Fills a temporary library by importing games, then drives the main window and several dialogs
// through a fixed series of states and saves a picture of each. The library, settings, scripted
// answers and record buffer are tied together in one context, which the main window, the import
// command and the game information dialog share. Order therefore matters: the import runs before
// the window opens, and the record buffer is filled just before the calls it is meant for. Failed
// pictures do not stop the run; they are gathered into the exit code.
const char* const BuiltInGames = R"([Event "Club Championship"]
[Site "Glasgow"]
[Date "1997.05.12"]
[Round "3"]
[Black "Smith, John"]
[White "O'Neill, Patrick"]
[Result "1-0"]
1. 11-15 23-19 2. 8-11 22-17 3. 9-13 17-14 {the Fife} 4. 10x17 21x14 5. 15-18 24-20 1-0

[Event "Club Championship"]
[Site "Glasgow"]
[Date "1997.05.13"]
[Round "4"]
[Black "Brown, Anne"]
[White "Smith, John"]
[Result "1/2-1/2"]
1. 9-14 22-17 2. 11-15 25-22 3. 15-19 24x15 4. 10x19 23x16 12x19 1/2-1/2

[Event "County Open"]
[Site "Edinburgh"]
[Date "1998.??.??"]
[Black "Taylor, Mark"]
[White "Brown, Anne"]
[Result "0-1"]
1. 10-15 21-17 2. 9-13 17-14 0-1
)";

// Stands in for a progress display during the first import: status texts are dropped, errors go to
// stderr, and the import is told to stop once the limit is reached.
class QuietProgress : public PdnImportProgress {
public:
    void setStatus(const std::string&) override {}
    // Each call counts, whatever it answers: calls 1 to 2,000 see 0 to 1,999 and return false, and
    // call 2,001 sees 2,000 and returns true.
    bool stopRequested() override { return m_games++ >= 2000; }
    void reportError(const std::string& text) override { std::fprintf(stderr, "%s\n", text.c_str()); }

private:
    int m_games = 0;
};

} // namespace

// Returns 0 when no picture failed, 1 when the folder, the library or a picture failed, and 2 for
// wrong arguments.
int main(int argc, char* argv[])
{
    // Must come before the argument count: QApplication takes argc by reference and removes the
    // options it knows, such as -platform, leaving the program's own arguments.
    QApplication app(argc, argv);
    if (argc != 2 && argc != 3) {
        std::fputs("usage: cb_lists_screenshots FOLDER [PDN FILE]\n", stderr);
        return 2;
    }
    const cb::test::ScreenshotFolder folder("cb_lists_screenshots", argv[1]);
    if (!folder.make()) return 1;

    test::TempLibrary library;
    if (!library.ok()) {
        std::fprintf(stderr, "cb_lists_screenshots: %s\n", qPrintable(library.problem()));
        return 1;
    }
    test::ScriptedPrompter prompter;
    test::ScriptedFilePicker filePicker;
    QFile ini(library.file(QStringLiteral("crownb2.ini")));
    if (ini.open(QIODevice::WriteOnly)) ini.write("[Settings]\n");
    // Closed before SettingsFile is given the same path, so that the text is on disk and not in
    // QFile's buffer.
    ini.close();
    SettingsFile settings{library.file(QStringLiteral("crownb2.ini")), prompter};
    RecordBuffer buffer;
    SessionFlags flags;
    BoardPictures pictures;
    pictures.useDrawn();
    AppContext context{prompter, filePicker, settings, library.db(), buffer, flags, pictures};

    {
        QString games = argc == 3 ? QString::fromLocal8Bit(argv[2]) : library.file(QStringLiteral("games.pdn"));
        if (argc != 3) {
            // The inner block matters: file is closed and flushed by its destructor, before
            // importPdnFile opens the path.
            QFile file(games);
            if (file.open(QIODevice::WriteOnly)) file.write(BuiltInGames);
        }
        QuietProgress progress;
        const PdnImportSummary summary = importPdnFile(library.db(), prompter, flags, progress,
                                                       games.toStdString(), PdnImportMode::KeepGoing);
        std::printf("%s\n", summary.message.c_str());
    }

    frmCrownbook window(context, StartUpHooks{});
    registerWindowKinds(window);
    window.resize(1100, 760);
    window.show();
    // Below, save() stands to the left of && so that it still runs after an earlier failure; ok
    // stays false once any picture fails.
    bool ok = true;

    window.openChild(ChildKind::GamesList);
    // Delivers pending layout and paint events, so that the picture shows the finished window.
    QApplication::processEvents();
    ok = folder.save(window, "mainwindow-gameslist.png") && ok;

    auto* list = qobject_cast<frmGamesList*>(window.activeChild());
    if (list != nullptr) {
        buffer[1] = 3;
        list->ProcessMenuSelection(); // refresh, so that the first line is current
        buffer[0] = 1;
        // Replaces the 3 put there for the refresh, so that it is not passed on to the game
        // window.
        buffer[1] = QString();
        window.openChild(ChildKind::Game);
        window.mdiArea()->tileSubWindows();
        ok = folder.save(window, "mainwindow-list-and-game.png") && ok;

        // The same list as a table, sorted by Black through a click on its heading.
        window.activateChild(*list);
        list->showAsTable(true);
        list->sortByColumn(1);
        if (QMdiSubWindow* sub = window.mdiArea()->activeSubWindow()) sub->showMaximized();
        QApplication::processEvents();
        ok = folder.save(window, "mainwindow-gamestable.png") && ok;
        // And as lines, one a game, in that order.
        list->showAsTable(false);
        QApplication::processEvents();
        ok = folder.save(window, "mainwindow-gameslines.png") && ok;
    }

    {
        // The import's progress dialog while the second game of the file is read.
        PdnImportCommand command(context);
        // Reads the same file a second time; without a PDN argument, games.pdn is still there from
        // the first import.
        const QString games = argc == 3 ? QString::fromLocal8Bit(argv[2]) : library.file(QStringLiteral("games.pdn"));
        command.setBeforeGame([&](int game) {
            // A file with fewer than two games gives no picture here and leaves ok as it was.
            if (game != 2 || !command.progressDialog()) return;
            QApplication::processEvents();
            ok = folder.save(*command.progressDialog(), "importprogress.png") && ok;
        });
        command.importFile(games.toStdString());
    }

    {
        // Set again because the buffer is shared through the context and other windows and an
        // import have run since.
        buffer[0] = 1;
        frmGameInformation information(context);
        information.show();
        ok = folder.save(information, "gameinformation.png") && ok;
    }
    {
        frmGamesFilter filter(library.db(), prompter, GamesFilter{});
        // show() rather than exec(), which would wait for a user to close the dialog.
        filter.show();
        ok = folder.save(filter, "gamesfilter.png") && ok;
    }
    {
        frmGamesSort sort(QString{});
        sort.show();
        ok = folder.save(sort, "gamessort.png") && ok;
    }
    {
        frmOptions options(settings, filePicker);
        options.show();
        ok = folder.save(options, "options.png") && ok;
    }
    // Clears the games list and game away, so that the last picture holds the players list alone.
    window.mdiArea()->closeAllSubWindows();
    window.openChild(ChildKind::Players);
    QApplication::processEvents();
    ok = folder.save(window, "mainwindow-players.png") && ok;
    window.mdiArea()->closeAllSubWindows();
    return ok ? 0 : 1;
}
