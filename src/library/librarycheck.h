#pragma once

#include <QString>

#include <cstdint>
#include <functional>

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
// games, so a sound library of any size is checked in constant memory; only the games of a
// group whose sums disagree are compared entry by entry in a second pass.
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

private:
    Database& m_db;
};

} // namespace cb
