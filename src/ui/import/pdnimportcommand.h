#pragma once

#include <QString>

#include <functional>
#include <string>
#include <vector>

class QProgressDialog;

namespace cb {

struct AppContext;
struct PdnImportSummary;
enum class PdnImportMode;

// File > "&Import Game(s)" > "&PGN...": picks a PDN file and imports every game of it into the
// open library (LibraryImportSink).
//
// While it runs, the main window's status line shows "Importing PGN game file #N" and "Saving
// PGN game file #N", and an application-modal progress dialog shows the same count above a bar
// of the bytes read, with a "Stop" button (never the default button) that ends the import
// between two games; the games saved before stay in the library. Both are refreshed at most
// every 40 ms, so that drawing them does not slow the import down (a game takes well under a
// millisecond). A game that fails is shown as message & " in line N (game #M)" under "PGN
// Import Error!". At the end the status line says "Ready", every open games list is read again,
// and "Import Complete" tells the count of games stored (or that the import was stopped after N
// games).
//
// After a game that fails to be read (not after an engine error, a stop or a file that cannot
// be read), the user may go on (GoOnQuestion, Yes): the import then goes on from that game in
// keep-going mode, as crownbook-cli import-pdn --keep-going does: that game is read again with
// the keep-going rescues (a broken variation kept as a comment, a missing result), the games
// that still fail are passed over and listed in one message, and the count says how many failed.
//
// One import at a time: a second start while one runs does nothing.
class PdnImportCommand {
public:
    // context must outlive the command.
    explicit PdnImportCommand(AppContext& context);
    ~PdnImportCommand();
    PdnImportCommand(const PdnImportCommand&) = delete;
    PdnImportCommand& operator=(const PdnImportCommand&) = delete;

    static constexpr const char* SkipDuplicatesCaption = "Skip &duplicates";
    static constexpr const char* GoOnQuestion =
        "Go on with the rest of the file? Games that fail are then passed over and listed at the end; "
        "a game whose fault lies inside a variation, or that has no result, is imported with notes.";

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
    // One run of the import with its progress dialog; its errors go to m_errors, its notes are
    // added to notes.
    PdnImportSummary runImport(const std::string& path, PdnImportMode mode, bool skipDuplicates,
                               int firstGame, std::vector<std::string>& notes);

    AppContext& m_context;
    std::vector<std::string> m_errors;
    bool m_running = false;
    QProgressDialog* m_dialog = nullptr; // lives inside importFile
    QString m_lastFolder;
    std::function<void(int)> m_beforeGame;
};

} // namespace cb
