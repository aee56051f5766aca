#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

namespace cb {

class Database;

// Upkeep of a library file as a whole: the template test, the integrity check, and the
// compaction that replaces the file by a rebuilt copy.

// True when path names the template crownb2t.db of the installation, the file new libraries
// are copied from: the same file by its identity on the disk (a hard or symbolic link to it, or
// a path through ".."), or that name in the installation's folder whatever its letter case. A copy of
// the template is a library like any other. The template is never opened for use.
bool isTemplateLibrary(const QString& path);

// The refusal of the template wherever a library is opened for use or written.
QString templateRefusal();

// Why games cannot be written to the library open in db: it is the template, or
// Database::writeProblem() (its file or folder is read-only). Nothing when they can. Every
// command that writes a library asks before it starts.
std::optional<QString> libraryWriteProblem(Database& db);

// What the engine's integrity check finds wrong with the open library, one problem a line (at
// most the first hundred); nothing when the library is whole. An engine error that stops the
// check is itself the problem found.
std::optional<QString> integrityProblems(Database& db);

// The fixed name of the compaction's working copy of the library at path, in the library's
// own folder (so that the finished copy can be renamed over the library), and of the second
// copy a compaction that dropped index entries compacts the first into.
QString compactionCopy(const QString& path);
QString compactionSecondCopy(const QString& path);

// The points of a compaction, in order. A caller shows the first two as its status texts; the
// others let a test stop the program exactly there.
enum class CompactionStage {
    Checking,   // the integrity check is about to run on the open library
    Compacting, // the check passed; the copy is about to be written
    Copied,     // the copy is written; its index is about to be cleaned
    Synced,     // the final copy is on the disk; the rename comes next
    Renamed,    // the library has been replaced; its folder is about to be synced
};

struct CompactionReport {
    // What stopped the compaction: the integrity check's findings, or the engine's or the file
    // system's message. The library is then as it was.
    std::optional<QString> error;
    // Why the library could not be opened again afterwards (the program then has none open).
    std::optional<QString> reopenError;
    std::int64_t sizeBefore = 0; // bytes of the library file before and after
    std::int64_t sizeAfter = 0;
    std::int64_t droppedEntries = 0; // index entries of games no longer in the library
    std::int64_t droppedRows = 0;    // "Positions" rows left with no entry
    std::int64_t droppedNotes = 0;   // comment and marker rows of games no longer in the library
    std::int64_t droppedRepeats = 0; // comment and marker rows that repeated another of their move
    // The indexes and stored queries made again from the schema script ("index \"Games Date\""),
    // and what differs from the script but could not be put back (a table, an index its rows
    // cannot have), one line each; the library check goes on reporting those.
    QStringList restored;
    QStringList unrestored;

    bool ok() const { return !error && !reopenError; }
};

// What a compaction that succeeded did, one sentence a line: the sizes of the file before and
// after, what was dropped (when anything was) and what was made again from the schema. The
// command-line tool prints these lines, the program shows them; what could not be put back
// (unrestored) each tells in its own way.
QStringList compactionSummary(const CompactionReport& report);

// Checks and compacts the library open in db, which must hold no transaction, and opens it
// again at its path in every case. A library that may not be written (libraryWriteProblem())
// or that belongs to another user is refused. From before the check until the new file has
// the library's name, db holds the library's write lock: another program's write meanwhile
// waits for it or fails as busy, and one that had the library open before writes nothing to the
// replaced file (it is told the library was replaced), so that no game stored is lost.
//
// 1. The engine's integrity check; a library that fails it is left as it is.
// 2. A stale working copy of an earlier compaction is removed, and VACUUM INTO writes a
//    rebuilt copy (every table and index written afresh, free pages gone) beside the library.
// 3. In the copy, what the schema script gives every library is put back (restoreSchema: repeated
//    rows of a move dropped, missing indexes and stored queries made again from the script).
//    The position-index entries that name games no longer in the library (deleted,
//    or saved again under a new number) are dropped, the "Positions" rows left with no entry
//    deleted, and so are the comment and marker rows of such games; the entries that stay keep
//    their format and their order. When anything was dropped the copy is compacted once more
//    into the second copy.
// 4. The copy takes the library's access rights, owner and group, is synced to the disk and
//    renamed over the library in one atomic step; then the folder is synced.
// So a crash at any point leaves either the old library or the new one whole under the
// library's name, and at most a working copy beside it that the next compaction removes.
// The library is not replaced while a journal or write-ahead log of its own stands beside it
// (another program is writing it).
//
// stage, when given, is called at each CompactionStage as it is reached. failed, when given, is
// called with the report's error as soon as the compaction has failed, before the library is
// opened again (so that a window can show the error, then open the library and say "Ready").
CompactionReport compactLibrary(Database& db, const std::function<void(CompactionStage)>& stage = {},
                                const std::function<void(const QString&)>& failed = {});

} // namespace cb
