#pragma once

#include "gamewriter.h"
#include "positionindex.h"
#include "savefailure.h"

#include <QString>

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
// Use: begin(); save() each game (every flushEvery games the batch flushes by itself);
// finish() at the end of the run. A flush writes the index, commits and begins the next
// transaction. The batch holds the library's one transaction from begin() to finish(), so
// nothing else may begin one on the same Database meanwhile.
//
// Choosing flushEvery: new positions land all over the index on the position codes, so a flush
// of a thousand games or more touches nearly every page of that index, and its cost grows with
// the library as well as with the games flushed. Rarer flushes spread that cost over more games
// (and hold about 16 bytes per gathered entry in memory) but lose more games when the engine
// fails.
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

    // db must outlive the batch; flushEvery is at least 1.
    explicit SaveBatch(Database& db, int flushEvery = DefaultFlushEvery);
    ~SaveBatch();
    SaveBatch(const SaveBatch&) = delete;
    SaveBatch& operator=(const SaveBatch&) = delete;

    // Begins the run (and its first transaction). The engine's message when that fails.
    std::optional<QString> begin();
    // Saves doc's game under a new number; doc takes the number and its modified flag is
    // cleared. The number lasts once the game has been flushed. Requires a running batch.
    std::optional<SaveFailure> save(GameDocument& doc);
    // Writes the gathered index entries and commits the games saved since the last flush.
    std::optional<QString> flush();
    // Flushes and ends the run.
    std::optional<QString> finish();
    // Ends the run, rolling back the games saved since the last flush.
    void abort();

    bool isRunning() const { return m_transaction != nullptr; }
    // Games committed by the flushes of this run, games saved since the last flush, and the
    // games that the last abort rolled back.
    int storedGames() const { return m_stored; }
    int pendingGames() const { return m_pending; }
    int lostGames() const { return m_lost; }

private:
    std::optional<QString> commitPending(bool beginNext);

    Database& m_db;
    int m_flushEvery;
    GameWriter m_writer;
    PositionIndex m_index;
    std::unique_ptr<Transaction> m_transaction;
    int m_stored = 0;
    int m_pending = 0;
    int m_lost = 0;
};

} // namespace cb
