#pragma once

#include "savebatch.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace cb {

class Database;
class Prompter;
struct SessionFlags;

// What a library import shows of itself: a stop request before every game, with the count so
// far. The program shows it in a progress dialog with a Stop button; the command-line tool
// asks nothing.
class LibraryImportProgress {
public:
    virtual ~LibraryImportProgress() = default;

    // Asked before each game with the games done so far (imported or failed) and the games the
    // other library holds; true ends the import there, and the games imported so far stay.
    virtual bool stopRequested(int done, int total) = 0;
    // Now and then while a commit writes the position index of the games imported (seconds in
    // a large library), where the program may let window events run; no stop is taken there.
    virtual void whileWriting() {}
};

struct LibraryImportSummary {
    // The other library was refused before anything was imported (the template, the open
    // library itself, not a library, another schema); the text says why.
    std::optional<QString> refusal;
    // An engine error of the open library that ended the import; the games of the last batch
    // are then not stored.
    std::optional<QString> error;
    int total = 0;    // games in the other library
    int imported = 0; // games stored in the open library
    int failed = 0;   // games that could not be read or saved (or were lost to the error)
    bool stopped = false;
    QStringList problems; // one line for each game that failed: "Game #N: ..."
    // "N games imported." ("1 game imported."), with ", M games failed" before the full stop
    // when some did; the refusal or the error when there was one.
    QString message;
};

// Why the library at otherPath cannot be imported into the library open in db: it is the
// template, it is the open library itself, it is no library, its tables differ from the open
// library's (another schema), or the open library cannot be written. Nothing when it can.
std::optional<QString> checkImportSource(Database& db, const QString& otherPath);

// Imports every game of the library at otherPath into the library open in db, in the order of
// the other library's game numbers, each under a new number of its own:
//   - the record text, the date, round and notes, and the comment and marker rows, as they are;
//   - the players, event, site and result matched by their texts as stored: a player by last
//     name and first names (Null first names compare as empty), the others by description, the
//     first row with that text (the lowest key) taken; a text no row has is added as a new row
//     with the other library's other fields (a result added keeps its score, Category 1); the
//     not-specified player stays the not-specified player;
//   - the markers the other library has and the open one lacks (by their characters), added.
// The games are saved through a SaveBatch (the position index is written by its flushes), with
// the session's interactive flag off for the run. The other library is only read. A game the
// other library cannot give (a malformed record) or the open one cannot hold is counted as
// failed, and the run goes on; an engine error of the open library ends it, the last batch
// rolled back. progress may stop the run before any game.
LibraryImportSummary importLibrary(Database& db, const QString& otherPath, Prompter& prompter,
                                   SessionFlags& flags, LibraryImportProgress& progress,
                                   int flushEvery = SaveBatch::DefaultFlushEvery);

} // namespace cb
