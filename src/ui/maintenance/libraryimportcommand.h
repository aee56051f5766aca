#pragma once

#include <QString>

#include <functional>

class QProgressDialog;

namespace cb {

struct AppContext;

// File > "&Import Game(s)" > "&Library...": picks another library file and imports every game
// of it into the open library (importLibrary), with its comments, markers and information.
//
// While it runs, an application-modal progress dialog shows "Importing game N of M" and, under
// it, "from <file name>" over a bar of the games done, with a "Stop" button that ends the import before the
// next game; the games imported before stay in the library. The main window's status line shows the same
// text. Both are refreshed at most every 40 ms. At the end the status line says "Ready", every
// open games list is read again when games were imported; a
// refused source (the template, the open library itself, a file that is no library or a
// library of another schema) or an engine error is shown under "Error!", games that failed
// under "Library Import Error!", and the count of games imported under "Import Complete".
//
// One import at a time: a second start while one runs does nothing.
class LibraryImportCommand {
public:
    // context must outlive the command.
    explicit LibraryImportCommand(AppContext& context);
    ~LibraryImportCommand();
    LibraryImportCommand(const LibraryImportCommand&) = delete;
    LibraryImportCommand& operator=(const LibraryImportCommand&) = delete;

    // The menu command: the file dialog "Select library to import..." (library files, all
    // files) in the folder of the last library imported from, then importFrom. Nothing when
    // cancelled.
    void run();
    // Imports the library at path as described above.
    void importFrom(const QString& path);

    bool isRunning() const { return m_running; }
    // The progress dialog of the running import; nullptr while none runs.
    QProgressDialog* progressDialog() const { return m_dialog; }

    // Called before each game with the games done so far, after the window events have run; a
    // test can stop the import there through the progress dialog.
    void setBeforeGame(std::function<void(int done)> hook) { m_beforeGame = std::move(hook); }

private:
    AppContext& m_context;
    bool m_running = false;
    QProgressDialog* m_dialog = nullptr; // lives inside importFrom
    QString m_lastFolder;
    std::function<void(int)> m_beforeGame;
};

} // namespace cb
