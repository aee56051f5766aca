#pragma once

#include <QString>

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct sqlite3;

namespace cb {

class PositionPages;
class ReaderThreads;

// The rows of a statistics walk read ahead by helper threads, in parts that are handed to the
// walk in their order: the helpers share the engine's work per row, and the walk takes the rows
// one after another as it would take them from one statement.
//
// The helpers read on connections of their own, each inside a read transaction begun while the
// walk's connection holds every writer back (readerthreads.h), so they see exactly the library
// that connection sees, and they hold the writers back until the reader stops. They run at most
// Window parts ahead of the walk, so what waits in memory does not grow with the library.
class WalkReader {
public:
    // The counters of accumulate() (positioncodes.h): five groups of the 32 squares.
    using PositionSums = std::array<std::int32_t, 160>;

    // Keys of "Games" a part of rows covers, and the rows a block of position sums covers.
    static constexpr std::int64_t PartKeys = 4096;
    static constexpr std::int64_t SumRows = 16384;
    // The most parts the keys of a walk are cut into: keys farther apart than that (a game
    // numbered in the billions) would give parts by the million, nearly all of them empty.
    static constexpr std::int64_t MaxParts = std::int64_t{1} << 16;
    // The keys of a part and the rows of a block from now on; 0 puts back the defaults (the
    // tests cut small libraries into many parts).
    static void setPartSizes(std::int64_t partKeys, std::int64_t sumRows);

    struct Value {
        std::int64_t integer = 0;
        std::uint32_t offset = 0; // of its bytes in the part's bytes
        std::uint32_t size = 0;
        bool null = true;
    };

    // What a helper read of one part: rows of the statement (columns values a row, their bytes
    // one after another), or sums of positions in blocks of at most SumRows rows.
    struct Part {
        std::int64_t rows = 0;
        int columns = 0;
        std::vector<Value> values;
        std::string bytes;
        std::vector<std::pair<std::int64_t, PositionSums>> sums;
        // The engine's message when the part could not be read whole; the walk fails there.
        std::optional<QString> error;
    };

    WalkReader();
    // Stops the helpers.
    ~WalkReader();
    WalkReader(const WalkReader&) = delete;
    WalkReader& operator=(const WalkReader&) = delete;

    // Reads the rows of `statement`, the rows of one table whose key lies from ?1 to below ?2
    // in key order, for the keys from `first` to `last`, PartKeys keys a part. engine must hold
    // writers back (holdsWritersBack()) while this runs. False when the helpers cannot start,
    // or when the keys lie more than MaxParts parts apart or so near the largest key that a
    // part would end beyond it (the walk then reads on its own connection).
    bool startRows(sqlite3* engine, unsigned threads, const QString& statement, std::int64_t first,
                   std::int64_t last);
    // Sums the positions of "Positions" (accumulate()) from the file's pages, a piece of the tree
    // a part; a piece whose pages cannot be read so is read through the engine instead. The same
    // conditions as startRows.
    bool startPositionSums(sqlite3* engine, unsigned threads);

    // The next part in order, waiting for it if need be; nothing at the end. The part stays
    // valid until the next call.
    const Part* next();
    // Stops the helpers; next() gives nothing after it.
    void stop();

private:
    void readRows(sqlite3* reader, const QByteArray& statement);
    void sumPositions(sqlite3* reader);
    // The next part a helper may read, waiting while it would run too far ahead; nothing when
    // every part is taken or the reader stops.
    std::optional<std::size_t> claim();
    void put(std::size_t index, std::unique_ptr<Part> part);
    void deliverFailure(std::size_t index);
    bool start(sqlite3* engine, unsigned threads, std::size_t parts);

    std::size_t window() const { return 4 * std::size_t{m_threads}; }

    static std::int64_t s_partKeys;
    static std::int64_t s_sumRows;

    std::unique_ptr<ReaderThreads> m_helpers;
    std::unique_ptr<PositionPages> m_pages;
    unsigned m_threads = 1;
    std::int64_t m_first = 0;
    std::int64_t m_partKeys = PartKeys;
    std::int64_t m_sumRows = SumRows;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::unique_ptr<Part>> m_parts; // by index, until handed over
    std::size_t m_claimed = 0;                  // parts taken by helpers
    std::size_t m_handed = 0;                   // parts handed to the walk
    bool m_stopped = false;
    bool m_broken = false; // a failed part could not be handed over: m_brokenPart ends the walk
    Part m_brokenPart;
    std::unique_ptr<Part> m_current;
};

} // namespace cb
