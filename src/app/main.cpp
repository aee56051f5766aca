// The desktop program: the main window's load step is the start-up; without a usable library
// the program ends there with its message.

#include "appcontext.h"
#include "boardpictures.h"
#include "database.h"
#include "frmcrownbook.h"
#include "programfolder.h"
#include "qtfilepicker.h"
#include "qtprompter.h"
#include "recordbuffer.h"
#include "sessionflags.h"
#include "settingsfile.h"
#include "windowkinds.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Crownbook"));
    QApplication::setApplicationVersion(QStringLiteral("2.1.0"));

    // These objects are passed on through the context, which the window does not own. Declared
    // before the window, they are destroyed after it, so it can still use them while it closes.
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
    // A failed start-up ends the program with exit code 1 before the window is shown or the event
    // loop runs.
    if (!window.load()) return 1;
    // Set only after loading, so messages during start-up appear without the still hidden window
    // as their parent.
    prompter.setParent(&window);
    filePicker.setParent(&window);
    window.show();
    return app.exec();
}
