#pragma once

#include <cstdint>

namespace cb {

class GameDocument;
struct SessionFlags;

namespace bench {

// Fills doc (cleared first) with a typical game made by the rules engine from a seed: 60 to
// 100 trunk plies, three variations of four to eight plies and a comment on every tenth entry
// (a marker on every twentieth). The same seed gives the same game; false when the random
// game ends too early (try another seed). flags must be the document's session flags.
bool makeRandomGame(GameDocument& doc, SessionFlags& flags, std::uint64_t seed);

} // namespace bench
} // namespace cb
