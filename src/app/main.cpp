// The desktop program: the main window's load step is the start-up; without a usable library
// the program ends there with its message. Files named on the command line (crownbook FILE, as
// the desktop's file associations start it) are offered for import once the program has
// started, each after a question that names the file and the library.

#include "appcontext.h"
#include "boardpictures.h"
#include "database.h"
#include "frmcrownbook.h"
#include "offeredfiles.h"
#include "programfolder.h"
#include "qtfilepicker.h"
#include "qtprompter.h"
#include "recordbuffer.h"
#include "sessionflags.h"
#include "settingsfile.h"
#include "windowkinds.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>

namespace {

// CROWNBOOK_EXIT_AFTER_START=1 checks a start with nobody at the screen (the package's test):
// every modal window the start shows (the banner, a message) is written to standard error and
// closed, and once the main window is up the program writes the library it opened to standard
// output and ends as if its window were closed.
bool exitAfterStart()
{
    return qEnvironmentVariable("CROWNBOOK_EXIT_AFTER_START") == QLatin1String("1");
}

void closeModalWindows(QApplication& app)
{
    auto* timer = new QTimer(&app);
    QObject::connect(timer, &QTimer::timeout, [] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (!window->isVisible() || !window->isModal()) continue;
            QString text = window->windowTitle();
            if (const auto* box = qobject_cast<QMessageBox*>(window)) text += QStringLiteral(": ") + box->text();
            std::fprintf(stderr, "crownbook: closed \"%s\"\n", qPrintable(text));
            window->close();
        }
    });
    timer->start(50);
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Crownbook"));
    QApplication::setApplicationVersion(QStringLiteral("2.1.0"));
    // The desktop entry and the icon an installation provides.
    QGuiApplication::setDesktopFileName(QStringLiteral(CB_APP_ID));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral(CB_APP_ID)));
    const bool unattended = exitAfterStart();
    if (unattended) closeModalWindows(app);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Crownbook 2, a library of draughts games."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(
        QStringLiteral("file"),
        QStringLiteral(
            "A PDN file, a Voltaris or text game file, or another library, to import into the open "
            "library once the program has started (after a question)."),
        QStringLiteral("[file...]"));
    parser.process(app);
    // Read before the start-up makes the program folder current.
    const QStringList files = cb::commandLineFiles(parser.positionalArguments());

    cb::QtPrompter prompter;
    cb::QtFilePicker filePicker;
    cb::SettingsFile settings(cb::programFile(QStringLiteral("crownb2.ini")), prompter);
    cb::Database database;
    cb::RecordBuffer buffer;
    cb::SessionFlags flags;
    cb::BoardPictures pictures;
    cb::AppContext context{prompter, filePicker, settings, database, buffer, flags, pictures};

    cb::frmCrownbook window(context, cb::frmCrownbook::programHooks());
    cb::registerWindowKinds(window);
    if (!window.load()) return 1;
    prompter.setParent(&window);
    filePicker.setParent(&window);
    window.show();
    window.offerFilesLater(files);
    if (unattended) {
        QTimer::singleShot(0, &window, [&window, &database] {
            std::printf("crownbook: opened the library %s\n", qPrintable(database.path()));
            std::fflush(stdout);
            window.close();
        });
    }
    return app.exec();
}
