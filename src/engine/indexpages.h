#pragma once

#include "boardtypes.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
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

// The rows of "Positions" in code order read from the file's pages as loadCodesFromPages reads
// them, with the same conditions, in pieces that several threads read at once: each piece is a
// subtree below a page near the root, or one row of such an inner page that stands between two
// subtrees. A piece's rows are handed over as they are read, so nothing is kept.
class PositionPages {
public:
    // The codes of a run of rows, each code the word the columns hold (the signed code's bits).
    using Take = std::function<void(const std::uint32_t* c1, const std::uint32_t* c2, const std::uint32_t* c3,
                                    std::size_t rows)>;
    static constexpr std::size_t RunRows = 1024;

    PositionPages();
    ~PositionPages();
    PositionPages(const PositionPages&) = delete;
    PositionPages& operator=(const PositionPages&) = delete;

    // Opens the tree of the library engine reads and cuts it into at least `wanted` pieces
    // where it is deep enough. False when it cannot be read from the pages (see
    // loadCodesFromPages); engine must go on holding writers back until the reads are done.
    bool open(sqlite3* engine, std::size_t wanted);
    std::size_t pieces() const;
    // Hands the rows of piece `piece` to take in order, in runs of at most RunRows rows. Any
    // thread may read any piece, each piece once. False when what the pages hold is not as it
    // must be (rows out of order among themselves or against the rows around the piece, a page
    // read twice): the whole read is then to be given up.
    bool read(std::size_t piece, const Take& take) const;
    // The codes of the rows that stand between subtrees, in order: each begins a stretch of the
    // code order, so that the table can be read through the engine in stretches of about
    // equally many rows ([cut k - 1, cut k), the first from the lowest codes, the last to the
    // highest).
    std::vector<Codes> cuts() const;
    // Where a piece stands in the code order, for reading it through the engine instead: its
    // rows lie after `after` and before `before` (either missing at an end of the order); a piece
    // that is one row has that row as `row`.
    struct Range {
        std::optional<Codes> after;
        std::optional<Codes> before;
        std::optional<Codes> row;
    };
    Range range(std::size_t piece) const;

private:
    struct Tree;
    std::unique_ptr<Tree> m_tree;
};

} // namespace cb
