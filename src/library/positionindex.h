#pragma once

#include "boardtypes.h"
#include "servercopy.h"

#include <QByteArray>
#include <QSqlQuery>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace cb {

class Database;

// The writer of the position index, table "Positions": one row per distinct position (its three
// codes), whose "Games" bytes list the position's occurrences as 4-byte entries in save order:
// the GameID as an unsigned 24-bit number, least significant byte first, then the entry number
// after which the position stands. Entries are only ever appended, never removed.
//
// Appending to a row rewrites its whole value, and a position early in the game occurs in a
// large share of all games, so the writer gathers the entries of many games in memory and
// writes each touched row once per flush, in code order: a popular position's row is rewritten
// once per flush, not once per game. A single save is a flush of one game.
class PositionIndex {
public:
    // The largest GameID three bytes can hold, and the last entry number one byte can hold;
    // later entries of a game are not indexed.
    static constexpr std::int64_t MaxGameId = 0xFFFFFF;
    static constexpr int MaxEntry = 255;
    // Rows written by one statement during a flush. Each statement costs the engine interface
    // about as much as the writing of a row costs the engine, so rows go in groups.
    static constexpr int RowsPerStatement = 64;
    // A flush through the engine's own interface rewrites the table whole when it holds at
    // most this many times the rows the flush writes (see flushThroughEngine).
    static constexpr std::size_t RewriteFactor = 2;
    // The memory a rewrite holds at most for the table, its rows and their entry bytes; a table
    // of more is appended to in place. With the gathered entries and the engine's page cache it
    // keeps an import of any size within 300 MB (bench/formats/pdnimport_bench --memory).
    static constexpr std::size_t MaxRewriteBytes = std::size_t{64} << 20;
    // A flush of at least this many entries is sorted, or made ready for a server's copy, by up
    // to SortThreads threads.
    static constexpr std::size_t ParallelSortEntries = std::size_t{1} << 16;
    static constexpr std::size_t SortThreads = 4;

    // The 4-byte entry of entry number entry (1..MaxEntry) of game gameId (1..MaxGameId).
    static QByteArray entry(std::int64_t gameId, int entry);
    // The same entry as the 32-bit number its four bytes hold.
    static std::uint32_t entryWord(std::int64_t gameId, int entry)
    {
        return (static_cast<std::uint32_t>(gameId) & 0xFFFFFF) | (static_cast<std::uint32_t>(entry & 0xFF) << 24);
    }

    // db must outlive the writer.
    explicit PositionIndex(Database& db);
    ~PositionIndex();
    PositionIndex(const PositionIndex&) = delete;
    PositionIndex& operator=(const PositionIndex&) = delete;

    // Gathers the entries of one game: codesAfterEntries[n] is the position after entry n
    // (index 0, the start position, is not indexed); entries 1 .. MaxEntry are kept. The
    // caller has checked that gameId is at most MaxGameId. Between two flushes games are added
    // under rising numbers, as the engine hands them out, which keeps each row's entries in
    // save order.
    void add(std::int64_t gameId, const std::vector<Codes>& codesAfterEntries);

    // The entries gathered since the last flush (about 16 bytes of memory each).
    std::size_t pendingEntries() const { return m_pending.size(); }

    // Writes every gathered row, in code order, inside the caller's transaction, and forgets
    // them. On an engine error the message is returned and the gathered entries are dropped as
    // well: the caller rolls its transaction back, which takes the rows written so far with it.
    std::optional<QString> flush();
    // Begins the flush's sort of the gathered entries on a thread of its own, so that it runs
    // while the caller writes other rows of the flush first; flush() or clear() waits for it,
    // and nothing may be added meanwhile.
    void sortAhead();
    // Makes room for entries gathered entries, for a run of many saves.
    void reserve(std::size_t entries);
    // Called every FlushProgressRows rows that a flush reads or writes (on a server: makes ready
    // for its copy), so that a program can keep its windows alive through a flush of millions of
    // rows (seconds on a large library). Nothing may be written to the library from it.
    void setFlushProgress(std::function<void()> progress) { m_progress = std::move(progress); }
    static constexpr std::size_t FlushProgressRows = 16384;
    // The rows between two calls of every writer's flush progress; 0 puts back
    // FlushProgressRows (the tests call it more often).
    static void setFlushProgressRows(std::size_t rows) { s_progressRows = rows > 0 ? rows : FlushProgressRows; }
    // Forgets the gathered entries without writing them.
    void clear();

    // On SQLite a flush writes through the engine's own interface, on a server through COPY;
    // false makes every writer use QtSql's statements (the tests run both).
    static void useEngineInterface(bool use);

private:
    struct Pending {
        Codes codes;
        std::uint32_t entry; // the four entry bytes, least significant first
    };

    // Sorts pending into code order, each position's entries in save order, in place.
    static void sortByCodes(std::vector<Pending>& pending);
    bool prepare();
    std::optional<QString> flushThroughQt(const std::vector<Pending>& pending);
    // On a server: COPY into a staging table, then one merge (servercopy.h).
    std::optional<QString> flushThroughCopy(const std::vector<Pending>& pending);
    std::vector<CopyPositionRows> copyPieces(const std::vector<Pending>& pending);
    std::optional<bool> copyIntoEmptyIndex(const std::vector<CopyPositionRows>& rows);
    std::optional<QString> mergeStaged();
    // Rounds of the staged rows' merge before it falls back to the upsert alone.
    static constexpr int MergeRounds = 8;
    std::optional<QString> flushThroughEngine(sqlite3* engine, const std::vector<Pending>& pending);
    // A row's codes and where its entry bytes stand in a text of many rows' entries. Such a
    // text holds at most a rewrite's table and a flush's entries (MaxRewriteBytes, and
    // SaveBatch::MaxPendingEntries of 4 bytes), so 32 bits place its bytes, and the rows a
    // rewrite holds take 20 bytes each.
    struct RowBytes {
        Codes codes;
        std::uint32_t offset;
        std::uint32_t size;
    };
    // The table's rows in code order, their entry bytes one after another.
    struct TableRows {
        std::vector<RowBytes> rows;
        std::string bytes;
    };
    // When the table holds rows, but at most RewriteFactor times flushRows, reads them all into
    // old and empties the table; else leaves both alone. The engine's message on a failure.
    std::optional<QString> takeTableForRewrite(sqlite3* engine, std::size_t flushRows, TableRows& old);

    static bool s_engineInterface;
    static std::size_t s_progressRows;

    // Counts rows a flush has written or read; calls its progress once every FlushProgressRows.
    void countRows(std::size_t rows);

    // Waits for the sort that sortAhead() began, if any.
    void awaitSort();

    Database& m_db;
    std::function<void()> m_progress;
    std::size_t m_rowsSinceProgress = 0;
    std::vector<Pending> m_pending;
    std::future<void> m_sorting; // sortAhead()'s sort; m_pending is sorted once it is done
    // The same upsert for RowsPerStatement rows and for one row (the rest of a flush).
    std::optional<QSqlQuery> m_writeMany, m_writeOne;
};

} // namespace cb
