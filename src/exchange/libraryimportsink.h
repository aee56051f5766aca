#pragma once

#include "informationimporter.h"
#include "pdngamesink.h"
#include "pdnimport.h"
#include "savebatch.h"

#include <QString>


#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace cb {

class Database;
class PdnImportProgress;
class Prompter;
struct PlayedGame;
struct SessionFlags;

// The storing half of a PDN import into a library: each game read into its hidden document
// (HiddenGameSink) gets its information through ImportInformation and is saved through a
// SaveBatch, so the writes go in batch transactions.
//
// The session's interactive flag is off from the first game until finish() (or the sink's
// destruction). A game the record cannot hold is an error of that game; an engine error is
// fatal: the batch is rolled back to its last flush and the import ends.
//
// With skipDuplicates a game is not stored (and store() succeeds) when its moves and start
// position (the record text), players, event, date, round and result equal those of a game
// already in the library or saved earlier in the run. The library's games are read once when the
// run starts and kept as a hash of those fields per game, so the check costs no query per game;
// only a game whose hash is met is compared field by field with the game that has it. The
// games of the run are kept with their fields.
//
// Use: store() the games in file order, then finish() whatever way the run ended;
// storedGames() is then the number of games that are in the library, which can be fewer than
// the games stored when an engine error rolled back the last batch.
class LibraryImportSink {
public:
    // Games per batch transaction at least. An import commits far less often than the save
    // batch's own default: each flush rewrites most of the index (SaveBatch), so a file of up
    // to SaveBatch::MaxPendingEntries entries (about 40,000 games, 32 MB of gathered entries)
    // goes into a new library in one flush, its index written in one pass in code order, and
    // into a larger library in as few flushes as the batch's growth rule allows. A crash loses
    // at most the games since the last flush, never a game without its index entries.
    static constexpr int DefaultFlushEvery = 40000;

    // db and flags must outlive the sink.
    LibraryImportSink(Database& db, SessionFlags& flags, int flushEvery = DefaultFlushEvery);
    ~LibraryImportSink();
    LibraryImportSink(const LibraryImportSink&) = delete;
    LibraryImportSink& operator=(const LibraryImportSink&) = delete;

    // Begins the run, if it has not begun: the batch's transaction, the interactive flag off.
    // Nothing when the run is under way. The engine's message (fatal) when it cannot begin.
    SinkError begin();
    // Gives the game its information (matching or adding the players, event, site and result)
    // and saves it. The run begins first if it has not.
    SinkError store(PlayedGame& game);

    // Commits the games stored so far and holds no transaction of the library until the next
    // store(), so that others may write to it meanwhile (while the user is asked about a game
    // that failed); what the run remembered of the library's rows is looked up again after it.
    // Nothing when the run has not begun. The engine's message (fatal) when the commit fails.
    SinkError pause();
    // Commits the games saved since the last flush and gives the interactive flag back. The
    // engine's message when that commit fails (those games are then lost). Calling it again,
    // or without a game begun, does nothing.
    std::optional<QString> finish();

    // Games committed to the library so far (all saved games once finish() succeeded).
    int storedGames() const { return m_batch.storedGames(); }
    // The games an engine error rolled back.
    int lostGames() const { return m_batch.lostGames(); }

    // Set before the first game.
    void setSkipDuplicates(bool skip) { m_skipDuplicates = skip; }
    // Called now and then while a commit writes the index (SaveBatch::setFlushProgress).
    void setFlushProgress(std::function<void()> progress) { m_batch.setFlushProgress(std::move(progress)); }
    // The games store() left out as duplicates.
    int skippedDuplicates() const { return m_skipped; }

private:
    void endRun();
    InformationImporter::NewRows newRows() const;
    SinkFailure engineFailure(const QString& message);
    std::optional<QString> readLibraryGames();
    std::optional<QString> isDuplicate(const std::string& key, std::uint64_t hash, bool& duplicate);

    Database& m_db;
    SessionFlags& m_flags;
    SaveBatch m_batch;
    std::optional<InformationImporter> m_information; // one per run: it remembers what it found
    int m_notSpecified = 0;
    bool m_running = false;
    bool m_failed = false; // an engine error ended the run; no further game begins
    bool m_wasInteractive = true;
    bool m_skipDuplicates = false;
    int m_skipped = 0;
    std::unordered_multimap<std::uint64_t, std::int64_t> m_gamesByHash; // hash of the fields -> GameID
    // The fields of the games this run saved: their rows may still wait for the batch's flush.
    std::unordered_set<std::string> m_runKeys;
};

// Imports the PDN file at path into the library: the games are read and entered into hidden
// documents on reading threads of their own, the file in parts (PdnReadAhead), while this
// thread stores them through a LibraryImportSink in file order, reporting each game through
// progress as a PdnImport does (the stop request before every game, the status texts, the
// errors and notes). The import asks nothing (its documents are never interactive), so
// prompter is not used. The run is finished at the end however it ended (a stop between games
// keeps the games read before it).
// The summary's counts and message say what the library holds: games that an engine error
// rolled back count as not stored (a full disk, say; the engine's message says so), and so
// does the game the error met; a keep-going run then reads the rest of the file without
// storing it, its games counted as not stored and those that fail to read as failed, as
// before. Duplicates left out (skipDuplicates) count as skipped and not as imported, and a
// failed final commit is reported through progress like the error of a game. In
// PdnImportMode::AskAtError the games stored so far are committed (pause()) before the user is
// asked about a failed game, so no question stands open over a transaction of the library.
PdnImportSummary importPdnFile(Database& db, Prompter& prompter, SessionFlags& flags,
                               PdnImportProgress& progress, const std::string& path, PdnImportMode mode,
                               int flushEvery = LibraryImportSink::DefaultFlushEvery,
                               bool skipDuplicates = false);

} // namespace cb
