#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace cb::test {

// One move as (from, final landing square), standard numbers.
using ArchiveMove = std::pair<int, int>;
using ArchiveGame = std::vector<ArchiveMove>;

// Reads the moves of every game in an archive file whose games all start from the standard
// start and whose captures are written with all landing squares ("26x17x10"): games are
// separated by tag lines, moves are numbered "N.", {comments} and result tokens are skipped.
// A token that is not a move becomes (0, 0), which no position accepts. Only a stand-in for
// test and benchmark data, not a PDN reader. Nothing when the file cannot be read.
std::optional<std::vector<ArchiveGame>> readArchiveGames(const std::string& path);

// The values of every [FEN "..."] tag in a file; nothing when it cannot be read.
std::optional<std::vector<std::string>> readFenTags(const std::string& path);

} // namespace cb::test
