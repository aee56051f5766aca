#pragma once

#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

namespace cb {

class frmGame;

// The operations of a game window that other parts of the program carry out: storage, the
// information dialog, export, the searches and the Voltaris game file. Each is connected where
// the window kinds are registered; an empty one makes its command do nothing.
struct GameWindowHooks {
    // Reads stored game `gameNumber` into the window's document and positions it at the entry
    // mark (slot 1 of the record buffer when the window was opened; Null or empty for none).
    // Returns the message when the game cannot be shown; the window then stays a new game.
    std::function<std::optional<QString>(frmGame&, int gameNumber, const QVariant& entryMark)> load;
    // Saves the window's game. False when it was not saved (the reason has been shown), which
    // keeps a window that is being closed open, so no change is lost.
    std::function<bool(frmGame&)> save;
    // Shows the game information dialog modally over the values the window left in slots 0 to
    // 9 of the record buffer; it leaves the edited values there and sets the cancelled flag
    // when it was cancelled.
    std::function<void(frmGame&)> informationDialog;
    // Game > Export > "&Text".
    std::function<void(frmGame&)> exportGame;
    // Game > Export > "&Web page...".
    std::function<void(frmGame&)> exportWebPage;
    // File > "&Print..." (false) and "Print Pre&view..." (true) while the window is active.
    std::function<void(frmGame&, bool preview)> print;
    // Game > Export > "&Playing-program game file...": the game as a Voltaris game file, to a
    // file chosen with a save dialog.
    std::function<void(frmGame&)> exportGameFile;
    // Game > Find: selection 140 Position, 141 Run-Up, 142 Mask, 143 Similar, 145 From this
    // position, 146 To this position.
    std::function<void(frmGame&, int selection)> find;
    // A double click in the move text: writes the game as a Voltaris game file.
    std::function<void(frmGame&)> moveTextDoubleClick;
};

} // namespace cb
