#pragma once

#include <string>

namespace cb {

// What a PDN import shows of itself: the status line, a stop request between games, and the
// error report. The program shows them in its status line, a progress dialog and a message
// box ("PGN Import Error!"); the command-line tool prints them.
class PdnImportProgress {
public:
    virtual ~PdnImportProgress() = default;

    // "Importing PGN game file #N", "Saving PGN game file #N", and "Ready" at the end.
    virtual void setStatus(const std::string& text) = 0;
    // Asked before every game, where the program lets pending window events run; true ends
    // the import there, and the games saved so far stay.
    virtual bool stopRequested() = 0;
    // A game that could not be read or saved: message & " in line " & N & " (game #" & M & ")".
    virtual void reportError(const std::string& text) = 0;
    // A remark on a game that was imported all the same, in the form of reportError: a Result
    // tag that differs from the result at the end of the move text, or a variation kept as a
    // comment ("Imported with notes: ..."). Shown nowhere unless overridden.
    virtual void reportNote(const std::string& text) { (void)text; }
};

} // namespace cb
