#pragma once

#include <QString>

#include <string>

namespace cb {

struct AppContext;
class GameDocument;
class frmGame;

// File > "&Import Game(s)" > "&Voltaris game file..." and "&Text game file...": one game from a
// file into a new game window, entered through the window's own board clicks (gamefiles.h).
// Nothing is saved: the user saves the game as any other.
//
// The Voltaris import runs with the session interactive, so a move the board refuses is
// reported as for a person ("Illegal move!") and the reading goes on with the next move; a
// file whose data end early is reported under "Error!" with the file's name, and the game
// keeps what was read. The text import runs without messages from the board and stops at the
// first move it cannot enter with one of its messages under "Error!" (the moves before stay);
// a text with no start of a game ("Couldn't find start of game!") opens no window.
class GameFileImportCommand {
public:
    enum class Kind { Voltaris, Text };

    // context must outlive the command.
    GameFileImportCommand(AppContext& context, Kind kind);

    // The menu command: an open-file dialog ("Select Voltaris game file to import..." with
    // "Voltaris Game Files (*.gam)", or "Select text game file to import..." with "Text Files
    // (*.txt)"; then "All Files (*)"), starting in the folder of the last file imported; then
    // importFile. Nothing when cancelled.
    void run();
    // Reads the file at path into a new game window and returns it; nullptr when no window was
    // opened (the file cannot be read, the main window opens none, or a text without a game).
    frmGame* importFile(const std::string& path);

private:
    AppContext& m_context;
    Kind m_kind;
    QString m_lastFolder;
};

// The game window's SaveVoltarisGame: writes the window's game to path as a Voltaris game file
// with the settings block of the installation's vlt95def.gam. A failure (a missing or short
// default file, a file that cannot be written) is shown under "Error!" and nothing is written;
// success is said on the status line with the file's whole path. True when the file was
// written.
bool SaveVoltarisGame(AppContext& context, const GameDocument& doc, const QString& path);

// Game > "&Export" > "&Playing-program game file...": a save dialog ("Export Voltaris Game
// File", Voltaris game files) offers <game number>.gam in the program folder's export folder;
// the game goes to the file chosen (SaveVoltarisGame). False when the dialog was cancelled or
// the file was not written.
bool exportVoltarisGame(AppContext& context, const GameDocument& doc);

// The file a double click in the move text writes: "xxx" in the program folder.
QString voltarisDoubleClickFile();

} // namespace cb
