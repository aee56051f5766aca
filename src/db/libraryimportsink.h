#pragma once

#include "informationimporter.h"
#include "pdngamesink.h"
#include "pdnimport.h"
#include "savebatch.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>

namespace cb {

class Database;
class GameDocument;
class PdnImportProgress;
class Prompter;
struct SessionFlags;

// The PDN import into a library: each game the reader hands over is entered into a hidden
// GameDocument exactly as a person would enter it (two board clicks per move, judged by the
// document and read back through the move-made flag; annotations and variations through the
// document's own operations), given its information through ImportInformation, and saved
// through a SaveBatch, so the whole run costs one rules-engine call per move and its writes go
// in batch transactions.
//
// The session's interactive flag is off from the first game until finish() (or the sink's
// destruction), so the document shows nothing. Errors of the game record (a start position the
// document refuses, a full move list, a game the record cannot hold) are errors of that game;
// an engine error is fatal: the batch is rolled back to its last flush and the import ends.
//
// With skipDuplicates a game is not stored (and saveGame succeeds) when its moves and start
// position (the record text), players, event, date, round and result equal those of a game
// already in the library or saved earlier in the run. The library's games are read once when the
// run starts and kept as a hash of those fields per game, so the check costs no query per game;
// only a game whose hash is met is compared field by field with the game that has it.
//
// Use: run a PdnImport over the sink, then finish() whatever way the run ended; storedGames()
// is then the number of games that are in the library, which can be fewer than the games the
// import counted as saved when an engine error rolled back the last batch.
class LibraryImportSink : public PdnGameSink {
public:
    // db, prompter and flags must outlive the sink. flushEvery: games per batch transaction.
    LibraryImportSink(Database& db, Prompter& prompter, SessionFlags& flags,
                      int flushEvery = SaveBatch::DefaultFlushEvery);
    ~LibraryImportSink() override;
    LibraryImportSink(const LibraryImportSink&) = delete;
    LibraryImportSink& operator=(const LibraryImportSink&) = delete;

    SinkError beginGame() override;
    SinkError setStartPosition(const Position& start) override;
    MoveOutcome enterMove(int fromStandard, int toStandard) override;
    SinkError annotate(std::string_view marker, std::string_view comment) override;
    SinkError openVariation() override;
    SinkError closeVariation() override;
    SinkError importInformation(const PdnInformation& information) override;
    SinkError saveGame() override;
    void discardGame() override;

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
    // The games saveGame left out as duplicates.
    int skippedDuplicates() const { return m_skipped; }

private:
    SinkError startRun();
    void endRun();
    SinkFailure engineFailure(const QString& message);
    std::optional<QString> readLibraryGames();
    std::optional<QString> isDuplicate(const std::string& key, std::uint64_t hash, bool& duplicate);

    Database& m_db;
    Prompter& m_prompter;
    SessionFlags& m_flags;
    SaveBatch m_batch;
    std::optional<InformationImporter> m_information; // one per run: it remembers what it found
    std::unique_ptr<GameDocument> m_doc;
    int m_notSpecified = 0;
    bool m_running = false;
    bool m_failed = false; // an engine error ended the run; no further game begins
    bool m_wasInteractive = true;
    bool m_skipDuplicates = false;
    int m_skipped = 0;
    std::unordered_multimap<std::uint64_t, std::int64_t> m_gamesByHash; // hash of the fields -> GameID
};

// Imports the PDN file at path into the library: a PdnImport over a LibraryImportSink in the
// given mode, finished at the end however it ended (a stop between games keeps the games read
// before it). The summary's counts and message say what the library holds: games that an
// engine error rolled back count as failed, duplicates left out (skipDuplicates) count as
// skipped and not as imported, and a failed final commit is reported through progress like the
// error of a game.
PdnImportSummary importPdnFile(Database& db, Prompter& prompter, SessionFlags& flags,
                               PdnImportProgress& progress, const std::string& path, PdnImportMode mode,
                               int flushEvery = SaveBatch::DefaultFlushEvery, bool skipDuplicates = false);

} // namespace cb
