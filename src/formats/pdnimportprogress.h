#pragma once

#include <cstddef>
#include <string>

namespace cb {

// What the user chose about a game that failed to import (PdnImportMode::AskAtError).
enum class FailedGameChoice {
    Skip,    // leave this game out and go on, asking again at the next failure
    SkipAll, // leave this and every later failing game out without asking
    Stop,    // end the import here; the games saved before stay
};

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
    // Before every game: bytes of the file read so far and its size.
    virtual void setBytesRead(std::size_t done, std::size_t total)
    {
        (void)done;
        (void)total;
    }
    // Now and then while the games read so far are written to the library in one go (the
    // position index of many games at a commit, which takes seconds in a large library), where
    // the program may let window events run; no stop is taken there.
    virtual void whileWriting() {}
    // In PdnImportMode::AskAtError, in place of reportError: the failed game's text as above,
    // and what to do about it. Without an answer the import stops.
    virtual FailedGameChoice askAboutFailedGame(const std::string& text)
    {
        reportError(text);
        return FailedGameChoice::Stop;
    }
};

} // namespace cb
