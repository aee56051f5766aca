#pragma once

#include <cstdint>
#include <vector>

struct sqlite3;

namespace cb {

// Reads the three code columns of "Positions", in code order, straight from the pages of the
// library file, without the engine's work per row: "Positions" keeps its rows in a b-tree
// ordered by the three codes, and each row's record starts with them. The tree is walked in
// order (a cell of an inner page between the subtrees left and right of it); the subtrees a
// level or two below the root are shared among `threads` threads.
//
// Only what the walk needs is trusted: the file header's page size and reserved bytes, the
// kind of each page, the cells' places and their records' first three values. Anything else
// found (a page of another kind, a cell or record that runs out of its page, a value that is
// not a whole number, a page visited twice, codes out of order) ends the read with false, and
// the caller reads through the engine.
//
// Like loadCodesInParallel, the result is the library that `engine` reads: it must be inside
// a read transaction in the rollback journal, whose shared lock keeps every writer out, so
// the file holds exactly that state; otherwise nothing is read and false is returned.
bool loadCodesFromPages(sqlite3* engine, unsigned threads, std::vector<std::uint32_t>& c1,
                        std::vector<std::uint32_t>& c2, std::vector<std::uint32_t>& c3);

} // namespace cb
