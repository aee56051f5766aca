#pragma once

#include "gamewriter.h"
#include "positionindex.h"
#include "savefailure.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace cb {

class Database;
class GameDocument;
class Transaction;

// Saves a run of games, as an import makes them, in batches. The games saved since the last
// flush (their "Games", "Move Comments" and "Move Qualities" rows, the reference rows added for
// them, for instance by ImportInformation, and their position-index entries) are written in one
// transaction. Index entries are gathered in memory and each touched "Positions" row is written
// once per flush, so the cost of a run grows with the games saved, not with their square.
//
// On a server the games' own rows wait in memory as well (GameWriter::gathers()), until the
// flush copies them in before the index or, in a long batch, until WriteAheadGames games wait
// (setWriteAheadGames()):
// their rows then go in at once, inside the batch's transaction, and the server adds them to
// "Games" while the batch gathers the next games (GameWriter::writeGathered()). The index entries
// still wait for the flush.
//
// Use: begin(); save() each game (the batch flushes by itself when a flush is due); finish()
// at the end of the run. A flush writes the index, commits and begins the next transaction.
// The batch holds the library's one transaction from begin() to finish() (but for a pause()),
// so nothing else may begin one on the same Database meanwhile, and it puts the library into
// the engine's bulk settings for the run (Database::enterBulkMode()): a write-ahead log,
// checkpointed after every flush, and a larger page cache. A run into a library whose index is
// empty (a new library) writes its first flush through the rollback journal instead: nearly
// all of its pages are new, and the journal writes them once where the log writes them twice.
//
// When a flush is due: new positions land all over the index in code order, so a flush of a
// thousand games or more touches nearly every page of the index, and its commit writes the
// pages of the whole index besides the entries it adds. With a fixed number of games per flush
// a run would slow down as the index grows (from about 3,700 to about 800 games per second
// over 50,000 games with 1,000 games per flush). So a flush is due once at least flushEvery
// games are waiting and their entries number at least indexGrowth times the rows the index
// held at the last flush: the games per flush grow with the index and the cost per game stays
// flat. indexGrowth 0 flushes every flushEvery games. The gathered entries take 16 bytes
// each, and a flush is due, whatever else, once MaxPendingEntries are waiting. Longer
// batches lose more games when the engine fails or the program crashes (never more than the
// games since the last flush), and a flush of a large library takes seconds.
//
// Failures: a game the record or the index cannot hold is refused (SaveFailure::Kind::Refused)
// with nothing written, and the run goes on. An engine error, in a save or a flush, aborts the
// run: the transaction is rolled back, so the games saved since the last flush are lost as a
// whole (never a game without its index entries), lostGames() says how many, and the games of
// earlier flushes stay stored. The numbers those lost games were given are void. Destroying a
// running batch aborts it the same way.
class SaveBatch {
public:
    static constexpr int DefaultFlushEvery = 1000;
    // A flush adds at least half as many entries as the index has rows, so the commit and the
    // checkpoint that write the whole index take about a sixth of the time per game at 50,000
    // games (bench/library/cb_bench_save).
    static constexpr double DefaultIndexGrowth = 0.5;
    // About 128 MB of gathered entries, a flush of about 88,000 games. Into a large library a
    // flush costs about as much whatever it holds, for it touches nearly every page of the index
    // (2,000,000 entries into a library of 68 million positions take 13 s, 8,000,000 take 19 s):
    // the longer batch saves into a library of a million games at about twice the rate.
    static constexpr std::size_t MaxPendingEntries = 8'000'000;
    // On a server, the games whose rows go in ahead of the flush: the server's work on them
    // takes about as long as gathering the next as many.
    static constexpr int WriteAheadGames = 2048;
    // The games written ahead at a time by every batch; 0 puts back WriteAheadGames (the tests
    // write ahead every few games).
    static void setWriteAheadGames(int games) { s_writeAheadGames = games > 0 ? games : WriteAheadGames; }

    // db must outlive the batch; flushEvery is at least 1, indexGrowth at least 0.
    explicit SaveBatch(Database& db, int flushEvery = DefaultFlushEvery,
                       double indexGrowth = DefaultIndexGrowth);
    ~SaveBatch();
    SaveBatch(const SaveBatch&) = delete;
    SaveBatch& operator=(const SaveBatch&) = delete;

    // Begins the run (and its first transaction). The engine's message when that fails.
    std::optional<QString> begin();
    // Saves doc's game under a new number; doc takes the number and its modified flag is
    // cleared. The number lasts once the game has been flushed. Requires a running batch.
    // parts, when given, are doc's (GameMoveParts::of), made beforehand.
    std::optional<SaveFailure> save(GameDocument& doc, const GameMoveParts* parts = nullptr);
    // Writes the gathered index entries and commits the games saved since the last flush.
    std::optional<QString> flush();
    // Flushes and holds no transaction until the next save begins one, so that others may write
    // to the library meanwhile (an import waiting for the user's answer). The run and its counts
    // go on; its bulk settings are left until the next save, and the keys it remembered are
    // looked up again. Nothing when paused.
    std::optional<QString> pause();
    // Flushes and ends the run.
    std::optional<QString> finish();
    // Ends the run, rolling back the games saved since the last flush.
    void abort();

    // Whether the games' rows wait in memory for the flush (GameWriter::gathers()).
    bool gathers() const { return m_writer.gathers(); }
    // Work done each time before the games' rows are written (at each flush, first, and each
    // time they go in ahead): rows the run gathered beside the games (InformationImporter's),
    // which the games refer to. Its message fails the flush, or the save that wrote ahead.
    void setBeforeFlush(std::function<std::optional<QString>()> beforeFlush) { m_beforeFlush = std::move(beforeFlush); }
    // Work done each time after the games' other rows are written and before their "Games" rows
    // are added (GameWriter::writeGathered()): the second half of the work before the flush, for
    // work that the server does meanwhile. Its message fails the flush, or the save.
    void setBeforeInsert(std::function<std::optional<QString>()> beforeInsert) { m_beforeInsert = std::move(beforeInsert); }
    // Called now and then during a flush's index writing (PositionIndex::setFlushProgress); a
    // window shows WritingIndexStatus meanwhile.
    static constexpr const char* WritingIndexStatus = "Writing the position index...";
    void setFlushProgress(std::function<void()> progress) { m_index.setFlushProgress(std::move(progress)); }

    bool isRunning() const { return m_transaction != nullptr || m_paused; }
    // Games committed by the flushes of this run, games saved since the last flush, and the
    // games that the last abort rolled back.
    int storedGames() const { return m_stored; }
    int pendingGames() const { return m_pending; }
    int lostGames() const { return m_lost; }

    // The entries gathered for the games pending.
    std::size_t pendingEntries() const { return m_index.pendingEntries(); }

private:
    // Begins the next transaction of the run; on failure the run ends with the engine's message.
    std::optional<QString> beginTransaction();
    enum class Then { BeginNext, Pause, End };
    std::optional<QString> commitPending(Then then);
    // Writes the gathered games' rows, with the rows gathered beside them, first (the work of
    // setBeforeFlush and setBeforeInsert); at the flush, or ahead of it.
    std::optional<QString> writeGathered();
    // The message of the failure error followed from.
    QString firstFailure(const QString& error);
    bool flushDue();
    // Whether "Positions" holds no row (false on an engine error).
    bool indexIsEmpty();

    static int s_writeAheadGames;

    Database& m_db;
    int m_flushEvery;
    double m_indexGrowth;
    // The rows of "Positions" at the last flush, counted when first needed after it.
    std::optional<std::int64_t> m_indexRows;
    GameWriter m_writer;
    std::function<std::optional<QString>()> m_beforeFlush;
    std::function<std::optional<QString>()> m_beforeInsert;
    PositionIndex m_index;
    std::unique_ptr<Transaction> m_transaction;
    bool m_paused = false; // the run goes on without a transaction until the next save
    // The run's first transaction goes through the rollback journal, the later ones through
    // the log (Database::BulkStart::InJournal).
    bool m_journalFirst = false;
    int m_stored = 0;
    int m_pending = 0;
    int m_lost = 0;
};

} // namespace cb
