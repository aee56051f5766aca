#pragma once

#include <QString>

#include <cstddef>
#include <functional>
#include <string>

class QProgressDialog;

namespace cb {

struct AppContext;

// File > "&Import Game(s)" > "&PGN...": picks a PDN file and imports every game of it into the
// open library (LibraryImportSink).
//
// While it runs, the main window's status line shows "Importing PGN game file #N" and "Saving
// PGN game file #N", and an application-modal progress dialog shows the same count, under it
// the file's name and how much of it has been read (importedBytesText), above a bar of the
// bytes read, with a "Stop" button (never the default button) that ends the import
// between two games; the games saved before stay in the library. Both are refreshed at most
// every 40 ms, so that drawing them does not slow the import down (a game takes well under a
// millisecond). Errors that end the import (a file that cannot be read, a library that cannot
// be written, an engine error) are shown under "PGN Import Error!" once it has ended. At the end
// the status line says "Ready", every open games list is read again, and "Import Complete" tells
// the count of games stored (or that the import was stopped after N games).
//
// The file is read as crownbook-cli import-pdn --keep-going reads it: a game whose fault lies
// inside a variation, or that has no result, is imported with notes (shown in one message before
// the count). A game that still fails is shown as message & " in line N (game #M)" under "PGN
// Import Error!" with SkipQuestion and the buttons "Skip", "Skip All" and "Stop": Skip leaves it
// out and asks again at the next game that fails, Skip All leaves out every later one without
// asking, Stop ends the import there (the games stored before stay). The games stored so far are
// committed before the question. The count at the end lists the games left out, with their
// errors (at most MaxListedSkips, then how many more).
//
// One import at a time: a second start while one runs does nothing.
// "club.pdn: 1.2 MB of 4.5 MB read": the second line of the import's progress.
QString importedBytesText(const QString& fileName, std::size_t done, std::size_t total);

class PdnImportCommand {
public:
    // context must outlive the command.
    explicit PdnImportCommand(AppContext& context);
    ~PdnImportCommand();
    PdnImportCommand(const PdnImportCommand&) = delete;
    PdnImportCommand& operator=(const PdnImportCommand&) = delete;

    static constexpr const char* SkipDuplicatesCaption = "Skip &duplicates";
    static constexpr const char* SkipQuestion =
        "Skip this game and go on with the next one? Skip All also skips every later game that fails, "
        "without asking; Stop ends the import here, and the games imported so far stay.";

    // The menu command: the file dialog ("PDN Files (*.pdn *.pgn *.txt)", "All Files (*)"),
    // starting in the folder of the last file imported, with the check box "Skip duplicates"
    // (off at every start); then importFile. Nothing when cancelled.
    void run();
    // Imports the file at path as described above; with skipDuplicates a game already in the
    // library (or earlier in the file) is not stored again (LibraryImportSink).
    void importFile(const std::string& path, bool skipDuplicates = false);

    bool isRunning() const { return m_running; }
    // The progress dialog of the running import; nullptr while none runs.
    QProgressDialog* progressDialog() const { return m_dialog; }

    // Called before each game is read, with its number (1 for the first), after the window
    // events have run; a test can stop the import there through the progress dialog.
    void setBeforeGame(std::function<void(int game)> hook) { m_beforeGame = std::move(hook); }

private:
    AppContext& m_context;
    bool m_running = false;
    QProgressDialog* m_dialog = nullptr; // lives inside importFile
    QString m_lastFolder;
    std::function<void(int)> m_beforeGame;
};

} // namespace cb
