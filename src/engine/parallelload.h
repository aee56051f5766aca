#pragma once

#include <cstdint>
#include <vector>

struct sqlite3;

namespace cb {

// Whether `engine` is inside a read transaction in the rollback journal, whose shared lock
// keeps every writer out until it ends: the library file then holds exactly the state the
// connection reads, and other connections or a reader of the file's pages see the same.
bool holdsWritersBack(sqlite3* engine);

// Reads the three code columns of "Positions", in code order, through several read-only
// connections of its own on as many threads, each reading a stretch of the code order. The
// engine spends most of its time per row, so the threads share that cost.
//
// The stretches are cut from the key space as the threads go: a thread that has finished takes
// the upper half of what remains of the stretch whose key range is the widest, so the work
// stays shared however unevenly the positions lie in the code order.
//
// The result is the state of the library that `engine` reads: it must be inside a read
// transaction in the rollback journal, whose shared lock keeps every writer out until it ends.
// Otherwise (a write-ahead log, where readers do not hold writers back, no read transaction, a
// library without a file), and whenever a connection fails, nothing is read and false is
// returned: the caller reads on its own connection.
bool loadCodesInParallel(sqlite3* engine, unsigned threads, std::vector<std::uint32_t>& c1,
                         std::vector<std::uint32_t>& c2, std::vector<std::uint32_t>& c3);

} // namespace cb
