#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace cb {

class Database;

// The library check a user runs after a crash or on a library from elsewhere:
//   - the engine's own integrity check;
//   - the schema against the schema script's (schemashape.h: every table, index and stored query
//     there, in its shape), a move's comment or marker row met more than once, and a name of a
//     reference table (a player's name, a description, marker characters) held by two rows;
//   - every stored game read and replayed: its record must read, its players, event, site and
//     result must exist, and its opening, once worked out, must be the one its main line reaches;
//   - the position index against the games: every position a game passes through after entries
//     1 to 255 listed once with its entry number, and no entry of a stored game at a position
//     it does not reach there.
// Index entries that name a game no longer in the library (deleted, or saved again under a new
// number) are how the index is meant to work: they are counted, not reported as problems.
//
// Games and index rows are streamed, and the comparison keeps fixed-size sums per group of
// games, so a sound library of any size is checked in constant memory (beside one bit per game
// number); only the games of a group whose sums disagree are compared entry by entry in a
// second pass. The whole check reads one snapshot of the library.
//
// A library file of ParallelPages pages or more is checked on reader threads at once
// (readerthreads.h), each seeing the same snapshot: the engine's quick check of the whole file,
// its full check of each table that has indexes, the order of the index's rows read from the
// file's pages, the references, and the games and the index in parts. Their lines come out in
// the order one connection gives them; should any of the engine's checks or the order find
// something, the engine's full check of the whole file runs after all and its lines are the
// ones reported, as on one connection.
struct LibraryCheckReport {
    std::int64_t problems = 0;
    std::int64_t games = 0;
    std::int64_t indexEntries = 0;  // entries of stored games
    std::int64_t staleEntries = 0;  // entries naming games no longer in the library
};

class LibraryCheck {
public:
    using ProblemSink = std::function<void(const QString&)>;

    explicit LibraryCheck(Database& db);
    // Runs the whole check, handing each problem to `problem` as one line of text. Nothing when
    // the check ran to the end, otherwise the engine error that stopped it.
    std::optional<QString> run(const ProblemSink& problem, LibraryCheckReport& report);

    // Groups of games whose index sums are kept apart.
    static constexpr int Groups = 1 << 16;
    // Libraries of at least this many pages are checked on several threads; game numbers a
    // part of the games covers.
    static constexpr std::int64_t ParallelPages = 2048;
    static constexpr std::int64_t GamesPartKeys = 8192;
    // Whether checks run on several threads: by the library's size (Auto, the default), on every
    // library file, or never, and the game numbers of a part; for the tests and the benchmarks.
    enum class Parallel { Auto, Always, Never };
    static void setParallel(Parallel parallel, std::int64_t gamesPartKeys = GamesPartKeys);

private:
    Database& m_db;
};

} // namespace cb
