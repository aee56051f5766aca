#pragma once

#include "position.h"

#include <optional>
#include <string>
#include <vector>

// The source of the program's opening names (src/library/data/openingnames.txt): the named
// positions of the lookup file in ../shared/data/pdn, read in its own board string, and the
// checks that decide which of them the program carries.
//
// The lookup file's board string is a side letter, "r" (Red, who moves first: Black) or "w"
// (White), then the 32 playable squares in order, each a piece letter (P a black man, p a
// white man, K a black king, k a white king) or counted in a digit that stands for that many
// empty squares ("44" is eight). Its square i (from 0) is the one of standard number
// 4 * (i / 4) + 4 - i % 4: the squares run row by row from Black's side, as the standard
// numbers do, but each row of four the other way round.
namespace cb::test {

struct SourceOpening {
    std::string name;
    std::string board; // the lookup file's board string
    Position position;
};

// The standard number of square i (0..31) of a board string.
int boardStringSquare(int i);
// The position of a board string; nothing when it is not one (a letter other than those
// above, not exactly 32 squares).
std::optional<Position> decodeBoardString(const std::string& board);

// The entries of the lookup file, in its order (comment lines left out); nothing when the file
// cannot be read or holds a line that is no entry.
std::optional<std::vector<SourceOpening>> readLookupFile(const std::string& path);

// One of the lookup file's named positions as the program carries it, or why it is left out.
struct CheckedOpening {
    SourceOpening source;
    // The plies of the shortest way from the start by move generation, when it is at most
    // GeneratedPlies; else nothing.
    std::optional<int> generatedPlies;
    // A way from the start: the shortest one found by move generation, else the main line of
    // the first archive game that reaches it, up to the position (standard numbers).
    std::string moves;
    int archiveGames = 0; // the archive's games whose main line reaches the position
    // Why it is left out; empty when the program carries it.
    std::string leftOut;
    // The name the program gives it: the lookup file's, but for the entry it calls
    // "26-17 Single Corner", whose position is that of the Single Corner (11-15 22-18 15x22
    // 25x18), not of the recapture 26x17 its name begins with.
    std::string name;
};

// The positions up to seven moves of one side (plies) from the start, every one of them.
inline constexpr int GeneratedPlies = 7;

// Checks every entry of the lookup file against move generation (every position up to
// GeneratedPlies plies) and the main lines of the archive's games (a PDN file): an entry is
// carried when one of the two reaches it, except the standard start position itself, which
// names no game. Also left out: an entry whose position an earlier entry has already.
std::vector<CheckedOpening> checkOpenings(const std::vector<SourceOpening>& source, const std::string& archivePdn);

// The program's data file of the carried entries, numbered from 1 in the lookup file's order:
// its comment header, then per entry "number<TAB>name<TAB>FEN<TAB>moves".
std::string dataFileText(const std::vector<CheckedOpening>& checked);

} // namespace cb::test
