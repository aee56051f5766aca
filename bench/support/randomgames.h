#pragma once

#include <cstdint>

namespace cb {

class GameDocument;
struct Move;
struct Position;
struct SessionFlags;

namespace bench {

// A seeded generator for benchmark games (the same seed gives the same game).
struct Lcg {
    std::uint64_t state;
    int next(int bound)
    {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<int>((state >> 33) % static_cast<std::uint64_t>(bound));
    }
};

// A random legal move of the position other than avoid (standard numbers, 0 for none); false
// when there is none.
bool chooseRandomMove(const Position& position, Lcg& rng, int avoidFrom, int avoidTo, Move& move);

// Enters the move from..to (standard numbers) by two board clicks; true when doc took it.
bool enterMove(GameDocument& doc, SessionFlags& flags, int from, int to);

// Fills doc (cleared first) with a typical game made by the rules engine from a seed: 60 to
// 100 trunk plies, three variations of four to eight plies and a comment on every tenth entry
// (a marker on every twentieth). The same seed gives the same game; false when the random
// game ends too early (try another seed). flags must be the document's session flags.
bool makeRandomGame(GameDocument& doc, SessionFlags& flags, std::uint64_t seed);

} // namespace bench
} // namespace cb
