// Writes screenshots of the Statistics window and of the five statistics windows at the end of
// their walks over a library, as PNG files:
//   cb_stats_screenshots FOLDER LIBRARY
// The library is only read. Run it on the offscreen platform (QT_QPA_PLATFORM=offscreen) where
// there is no display.

#include "appcontext.h"
#include "boardpictures.h"
#include "database.h"
#include "frmstatistics.h"
#include "modaldialog.h"
#include "recordbuffer.h"
#include "scriptedprompter.h"
#include "sessionflags.h"
#include "settingsfile.h"
#include "statisticswindow.h"

#include "screenshotfolder.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>

#include <cstdio>

using namespace cb;

namespace {

} // namespace

// Returns 2 for a wrong call, 1 when the folder, the library, the Statistics window or a picture
// fails, and 0 when every picture was saved.
int main(int argc, char* argv[])
{
    // Qt takes its own options, such as -platform, out of argc and argv here, so the count below
    // sees only the program's arguments.
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fputs("usage: cb_stats_screenshots FOLDER LIBRARY\n", stderr);
        return 2;
    }
    const cb::test::ScreenshotFolder folder("cb_stats_screenshots", argv[1]);
    if (!folder.make()) return 1;
    Database db;
    if (!db.open(QString::fromLocal8Bit(argv[2]))) {
        std::fprintf(stderr, "cb_stats_screenshots: %s\n", qPrintable(db.lastError()));
        return 1;
    }
    // The settings file lives in a temporary folder that is removed at exit, so a run leaves no
    // settings behind.
    QTemporaryDir home;
    test::ScriptedPrompter prompter;
    test::ScriptedFilePicker filePicker;
    SettingsFile settings{home.filePath(QStringLiteral("crownb2.ini")), prompter};
    RecordBuffer buffer;
    SessionFlags flags;
    BoardPictures pictures;
    AppContext context{prompter, filePicker, settings, db, buffer, flags, pictures};

    frmStatistics statistics(context);
    if (!statistics.ok()) return 1;
    statistics.show();
    bool ok = folder.save(statistics, QStringLiteral("statistics.png"));
    static const char* const names[] = {"stats-games.png", "stats-openings.png", "stats-results.png",
                                        "stats-players.png", "stats-placement.png"};
    // The index selects both the button and the file name, so names must follow the button order
    // and have ButtonCount entries.
    for (int i = 0; i < frmStatistics::ButtonCount; ++i) {
        // The handler receives the window that cmdStats_Click() opens, and shows, saves and hides
        // it itself.
        setModalShow([&, i](QDialog& dialog) {
            auto& window = static_cast<StatisticsWindow&>(dialog);
            window.show();
            QElapsedTimer waited;
            waited.start();
            // Processing events lets the walk advance. After 60 seconds the picture is taken as
            // the window then stands.
            while (!(window.finished() && !window.displayTimer().isActive()) && waited.elapsed() < 60000)
                QApplication::processEvents(QEventLoop::AllEvents, 50);
            // save() stands before && so that an earlier failure does not skip the later pictures.
            ok = folder.save(window, QString::fromLatin1(names[i])) && ok;
            window.hide();
        });
        statistics.cmdStats_Click(i);
    }
    setModalShow({});
    // Messages are only printed; they do not change the exit code.
    for (const Message& m : prompter.shown) std::fprintf(stderr, "%s: %s\n", m.title.c_str(), m.text.c_str());
    return ok ? 0 : 1;
}
