#include "indexpages.h"

#include "parallelload.h"

#include <sqlite3.h>

#include <fcntl.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>
#include <tuple>

namespace cb {
namespace {

// The kinds of b-tree page of a table without row numbers (an index b-tree in the file).
constexpr std::uint8_t InnerPage = 2;
constexpr std::uint8_t LeafPage = 10;

// Deeper than any real tree: a file of 2^32 pages of 512 bytes holds no more than about five
// levels of cells of at least four bytes.
constexpr int MaxDepth = 40;

// Room after a page in its buffer, so that a value at the page's end can be read as eight bytes.
constexpr std::size_t PageSlack = 8;

std::uint32_t bigEndian16(const std::uint8_t* p)
{
    return (std::uint32_t{p[0]} << 8) | p[1];
}

std::uint32_t bigEndian32(const std::uint8_t* p)
{
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// A variable-length number of the file format: up to eight bytes of seven bits, high bit set
// while more follow, then a ninth of eight bits. False when it runs past `end`.
bool readVarint(const std::uint8_t*& p, const std::uint8_t* end, std::uint64_t& value)
{
    if (p < end && !(*p & 0x80)) {
        value = *p++;
        return true;
    }
    value = 0;
    for (int i = 0; i < 9; ++i) {
        if (p >= end) return false;
        const std::uint8_t byte = *p++;
        if (i == 8) {
            value = (value << 8) | byte;
            return true;
        }
        value = (value << 7) | (byte & 0x7f);
        if (!(byte & 0x80)) return true;
    }
    return true;
}

struct Row {
    std::uint32_t c1, c2, c3;
};

bool before(const Row& a, const Row& b)
{
    auto key = [](const Row& r) {
        return std::make_tuple(static_cast<std::int32_t>(r.c1), static_cast<std::int32_t>(r.c2),
                               static_cast<std::int32_t>(r.c3));
    };
    return key(a) < key(b);
}

// Rows in code order as three columns, each in chunks of ChunkRows rows, so that a column that
// grows is never copied and holds at most one chunk's room unused.
struct Columns {
    static constexpr std::size_t ChunkRows = std::size_t{1} << 16;
    using Chunks = std::vector<std::vector<std::uint32_t>>;
    Chunks c1, c2, c3;
    std::size_t rows = 0;

    void append(const std::uint32_t* a, const std::uint32_t* b, const std::uint32_t* c, std::size_t n)
    {
        while (n > 0) {
            if (c1.empty() || c1.back().size() == ChunkRows)
                for (Chunks* column : {&c1, &c2, &c3}) column->emplace_back().reserve(ChunkRows);
            const std::size_t taken = std::min(n, ChunkRows - c1.back().size());
            c1.back().insert(c1.back().end(), a, a + taken);
            c2.back().insert(c2.back().end(), b, b + taken);
            c3.back().insert(c3.back().end(), c, c + taken);
            a += taken;
            b += taken;
            c += taken;
            n -= taken;
            rows += taken;
        }
    }
};

class PageFile {
public:
    ~PageFile()
    {
        if (m_fd >= 0) ::close(m_fd);
    }

    bool open(const char* file)
    {
        m_fd = ::open(file, O_RDONLY | O_CLOEXEC);
        if (m_fd < 0) return false;
        std::uint8_t header[100];
        struct stat info {};
        if (::pread(m_fd, header, sizeof header, 0) != static_cast<ssize_t>(sizeof header) ||
            ::fstat(m_fd, &info) != 0 || std::memcmp(header, "SQLite format 3", 16) != 0)
            return false;
        const std::uint32_t size = bigEndian16(header + 16);
        m_pageSize = size == 1 ? 65536 : size;
        if (m_pageSize < 512 || (m_pageSize & (m_pageSize - 1)) != 0 || header[20] >= m_pageSize - 480)
            return false;
        m_usable = m_pageSize - header[20];
        m_pages = static_cast<std::uint64_t>(info.st_size) / m_pageSize;
        return true;
    }

    std::uint32_t pageSize() const { return m_pageSize; }
    std::uint64_t pages() const { return m_pages; }

    // Page `number` (counted from 1) into `buffer`, which holds pageSize() + PageSlack bytes.
    bool read(std::uint32_t number, std::uint8_t* buffer) const
    {
        if (number == 0 || number > m_pages) return false;
        const off_t at = static_cast<off_t>(number - 1) * m_pageSize;
        return ::pread(m_fd, buffer, m_pageSize, at) == static_cast<ssize_t>(m_pageSize);
    }

    // The first three values of the record of the cell at `cell` (its payload size first),
    // which must lie within the usable part of the page.
    bool rowOf(const std::uint8_t* page, const std::uint8_t* cell, Row& row) const
    {
        const std::uint8_t* end = page + m_usable;
        std::uint64_t payload;
        if (!readVarint(cell, end, payload)) return false;
        const std::uint64_t local = localPayload(payload);
        if (local > static_cast<std::uint64_t>(end - cell)) return false;
        const std::uint8_t* recordEnd = cell + local;
        const std::uint8_t* p = cell;
        std::uint64_t headerSize;
        if (!readVarint(p, recordEnd, headerSize) || headerSize > local) return false;
        const std::uint8_t* headerEnd = cell + headerSize;
        const std::uint8_t* body = headerEnd;
        std::uint32_t* out[3] = {&row.c1, &row.c2, &row.c3};
        for (std::uint32_t*& value : out) {
            // Serial types 1 to 6 are whole numbers of 1, 2, 3, 4, 6 and 8 bytes, 8 and 9 the
            // numbers 0 and 1 without bytes.
            static constexpr int Widths[10] = {-1, 1, 2, 3, 4, 6, 8, -1, 0, 0};
            std::uint64_t type;
            if (!readVarint(p, headerEnd, type) || type > 9 || Widths[type] < 0) return false;
            const int width = Widths[type];
            if (width > recordEnd - body) return false;
            // Big-endian two's complement, read as eight bytes (the page buffer has room past
            // its end) and shifted down to the value's width; the low 32 bits are kept, as the
            // engine gives a whole number read as a 32-bit one.
            std::uint64_t word;
            std::memcpy(&word, body, sizeof word);
            const auto wide = static_cast<std::int64_t>(__builtin_bswap64(word));
            const std::int64_t number =
                width > 0 ? wide >> (64 - 8 * width) : static_cast<std::int64_t>(type) - 8;
            *value = static_cast<std::uint32_t>(number);
            body += width;
        }
        return true;
    }

private:
    // The part of a payload of `size` bytes kept on an index b-tree page; the rest, if any,
    // is on overflow pages, which the codes at its start never reach.
    std::uint64_t localPayload(std::uint64_t size) const
    {
        const std::uint64_t most = (m_usable - 12) * 64 / 255 - 23;
        const std::uint64_t least = (m_usable - 12) * 32 / 255 - 23;
        if (size <= most) return size;
        const std::uint64_t kept = least + (size - least) % (m_usable - 4);
        return kept <= most ? kept : least;
    }

    int m_fd = -1;
    std::uint32_t m_pageSize = 0;
    std::uint32_t m_usable = 0;
    std::uint64_t m_pages = 0;
};

// A piece of the tree in order: a subtree below some page, or one row of an inner page.
struct Piece {
    bool isRow = false;
    std::uint32_t page = 0;
    int depth = 0;
    Row row{};
};

// A walking thread's page and rows of each level.
struct Scratch {
    std::vector<std::uint8_t> pages[MaxDepth + 1];
    std::vector<Row> rows[MaxDepth + 1];
};

class TreeWalk {
public:
    explicit TreeWalk(const PageFile& file) : m_file(file), m_seen(file.pages() + 1) {}

    // The cells of `page`: its kind, the left children (inner pages) and the rows, in order;
    // the right-most child last among the children.
    bool open(std::uint32_t page, std::uint8_t* buffer, std::uint8_t& kind,
              std::vector<std::uint32_t>& children, std::vector<Row>& rows)
    {
        if (page >= m_seen.size() || m_seen[page].exchange(true)) return false;
        if (!m_file.read(page, buffer)) return false;
        const std::uint8_t* head = buffer + (page == 1 ? 100 : 0);
        kind = head[0];
        if (kind != InnerPage && kind != LeafPage) return false;
        const std::uint32_t cells = bigEndian16(head + 3);
        const std::uint8_t* pointers = head + (kind == InnerPage ? 12 : 8);
        if (pointers + 2 * std::size_t{cells} > buffer + m_file.pageSize()) return false;
        children.clear();
        rows.clear();
        for (std::uint32_t i = 0; i < cells; ++i) {
            const std::uint32_t at = bigEndian16(pointers + 2 * i);
            if (at + 4 >= m_file.pageSize()) return false;
            const std::uint8_t* cell = buffer + at;
            if (kind == InnerPage) {
                children.push_back(bigEndian32(cell));
                cell += 4;
            }
            Row row;
            if (!m_file.rowOf(buffer, cell, row)) return false;
            rows.push_back(row);
        }
        if (kind == InnerPage) children.push_back(bigEndian32(head + 8));
        return true;
    }

    // Every row of the subtree below `page`, in order, added to `out` (out.add(row) false
    // ends the walk).
    template <class Sink> bool walk(std::uint32_t page, int depth, Sink& out, Scratch& scratch)
    {
        if (depth > MaxDepth || m_failed) return false;
        std::vector<std::uint8_t>& buffer = scratch.pages[depth];
        buffer.resize(m_file.pageSize() + PageSlack);
        std::uint8_t kind;
        std::vector<std::uint32_t> children;
        std::vector<Row>& rows = scratch.rows[depth];
        if (!open(page, buffer.data(), kind, children, rows)) return false;
        if (kind == LeafPage) {
            for (const Row& row : rows)
                if (!out.add(row)) return false;
            return true;
        }
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (!walk(children[i], depth + 1, out, scratch) || !out.add(rows[i])) return false;
        }
        return walk(children.back(), depth + 1, out, scratch);
    }

    // Cuts the pieces' subtrees into those of the pages below them until there are at least
    // `wanted` subtrees or only leaves are left. Pages opened here are seen: walking them
    // again fails, so an opened subtree is replaced by its children and rows at once.
    bool split(std::vector<Piece>& pieces, std::size_t wanted)
    {
        std::vector<std::uint8_t> page(m_file.pageSize() + PageSlack);
        std::uint8_t* buffer = page.data();
        for (int round = 0; round < 3; ++round) {
            const auto subtrees =
                std::count_if(pieces.begin(), pieces.end(), [](const Piece& p) { return !p.isRow; });
            if (static_cast<std::size_t>(subtrees) >= wanted) return true;
            std::vector<Piece> next;
            bool deeper = false;
            for (Piece& piece : pieces) {
                if (piece.isRow || piece.depth > MaxDepth) {
                    next.push_back(std::move(piece));
                    continue;
                }
                std::uint8_t kind;
                std::vector<std::uint32_t> children;
                std::vector<Row> rows;
                if (!open(piece.page, buffer, kind, children, rows)) return false;
                if (kind == LeafPage) {
                    Piece leaf;
                    leaf.isRow = true; // its rows are read: kept as rows in order
                    for (const Row& row : rows) {
                        leaf.row = row;
                        next.push_back(leaf);
                    }
                    continue;
                }
                deeper = true;
                for (std::size_t i = 0; i < children.size(); ++i) {
                    Piece child;
                    child.page = children[i];
                    child.depth = piece.depth + 1;
                    next.push_back(std::move(child));
                    if (i < rows.size()) {
                        Piece row;
                        row.isRow = true;
                        row.row = rows[i];
                        next.push_back(std::move(row));
                    }
                }
            }
            pieces = std::move(next);
            if (!deeper) return true;
        }
        return true;
    }

    void fail() { m_failed = true; }
    bool failed() const { return m_failed; }

private:
    const PageFile& m_file;
    std::vector<std::atomic<bool>> m_seen;
    std::atomic<bool> m_failed = false;
};

// The first page of the tree of "Positions", read on the caller's connection (in its read
// transaction).
std::uint32_t rootPage(sqlite3* engine)
{
    sqlite3_stmt* statement = nullptr;
    std::uint32_t root = 0;
    if (sqlite3_prepare_v2(
            engine,
            R"(SELECT "rootpage" FROM main.sqlite_schema WHERE "type" = 'table' AND "name" = 'Positions')",
            -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
        const sqlite3_int64 page = sqlite3_column_int64(statement, 0);
        if (page > 0 && page <= 0xffffffffLL) root = static_cast<std::uint32_t>(page);
    }
    sqlite3_finalize(statement);
    return root;
}

// A piece's rows handed over in runs, each checked to come after the row before it (the row
// before the piece first).
class RunSink {
public:
    RunSink(const PositionPages::Take& take, const Row* before)
        : m_take(take), m_last(before ? *before : Row{})
    {
        m_any = before != nullptr;
    }

    bool add(const Row& row)
    {
        if (m_any && !before(m_last, row)) return false;
        m_any = true;
        m_last = row;
        m_c1[m_rows] = row.c1;
        m_c2[m_rows] = row.c2;
        m_c3[m_rows] = row.c3;
        if (++m_rows == PositionPages::RunRows) hand();
        return true;
    }

    // The rows not yet handed over; false when the last row does not come before `after`.
    bool finish(const Row* after)
    {
        hand();
        return !after || !m_any || before(m_last, *after);
    }

private:
    void hand()
    {
        if (m_rows > 0) m_take(m_c1, m_c2, m_c3, m_rows);
        m_rows = 0;
    }

    const PositionPages::Take& m_take;
    Row m_last;
    bool m_any = false;
    std::size_t m_rows = 0;
    std::uint32_t m_c1[PositionPages::RunRows];
    std::uint32_t m_c2[PositionPages::RunRows];
    std::uint32_t m_c3[PositionPages::RunRows];
};

} // namespace

struct PositionPages::Tree {
    PageFile file;
    std::unique_ptr<TreeWalk> walk;
    std::vector<Piece> pieces;
};

PositionPages::PositionPages() = default;
PositionPages::~PositionPages() = default;

bool PositionPages::open(sqlite3* engine, std::size_t wanted)
{
    m_tree.reset();
    const char* name = sqlite3_db_filename(engine, "main");
    if (!name || !*name || !holdsWritersBack(engine)) return false;
    const std::uint32_t root = rootPage(engine);
    auto tree = std::make_unique<Tree>();
    if (root == 0 || !tree->file.open(name)) return false;
    tree->walk = std::make_unique<TreeWalk>(tree->file);
    tree->pieces.resize(1);
    tree->pieces.front().page = root;
    if (!tree->walk->split(tree->pieces, std::max<std::size_t>(wanted, 1))) return false;
    // The rows between the subtrees must be in order among themselves; each subtree is checked
    // against them as it is read.
    const Row* last = nullptr;
    for (const Piece& piece : tree->pieces) {
        if (!piece.isRow) continue;
        if (last && !before(*last, piece.row)) return false;
        last = &piece.row;
    }
    m_tree = std::move(tree);
    return true;
}

std::size_t PositionPages::pieces() const
{
    return m_tree ? m_tree->pieces.size() : 0;
}

namespace {

Codes codesOf(const Row& row)
{
    return Codes{static_cast<std::int32_t>(row.c1), static_cast<std::int32_t>(row.c2),
                 static_cast<std::int32_t>(row.c3)};
}

// The nearest rows of inner pages on either side of a piece.
std::pair<const Row*, const Row*> rowsAround(const std::vector<Piece>& pieces, std::size_t piece)
{
    const Row* before = nullptr;
    const Row* after = nullptr;
    for (std::size_t i = piece; i-- > 0;)
        if (pieces[i].isRow) {
            before = &pieces[i].row;
            break;
        }
    for (std::size_t i = piece + 1; i < pieces.size(); ++i)
        if (pieces[i].isRow) {
            after = &pieces[i].row;
            break;
        }
    return {before, after};
}

} // namespace

PositionPages::Range PositionPages::range(std::size_t piece) const
{
    Range range;
    if (!m_tree || piece >= m_tree->pieces.size()) return range;
    const Piece& p = m_tree->pieces[piece];
    if (p.isRow) {
        range.row = codesOf(p.row);
        return range;
    }
    const auto [before, after] = rowsAround(m_tree->pieces, piece);
    if (before) range.after = codesOf(*before);
    if (after) range.before = codesOf(*after);
    return range;
}

bool PositionPages::read(std::size_t piece, const Take& take) const
{
    if (!m_tree || piece >= m_tree->pieces.size()) return false;
    const std::vector<Piece>& pieces = m_tree->pieces;
    const auto [before, after] = rowsAround(pieces, piece);
    auto sink = std::make_unique<RunSink>(take, before);
    const Piece& p = pieces[piece];
    if (p.isRow) {
        if (!sink->add(p.row)) return false;
    } else {
        Scratch scratch;
        if (!m_tree->walk->walk(p.page, p.depth, *sink, scratch)) {
            m_tree->walk->fail();
            return false;
        }
    }
    return sink->finish(after);
}

std::vector<Codes> PositionPages::cuts() const
{
    std::vector<Codes> cuts;
    if (!m_tree) return cuts;
    for (const Piece& piece : m_tree->pieces)
        if (piece.isRow) cuts.push_back(codesOf(piece.row));
    return cuts;
}

bool loadCodesFromPages(sqlite3* engine, unsigned threads, std::vector<std::uint32_t>& c1,
                        std::vector<std::uint32_t>& c2, std::vector<std::uint32_t>& c3)
{
    threads = std::max(threads, 1u);
    PositionPages pages;
    if (!pages.open(engine, threads > 1 ? 8 * std::size_t{threads} : 1)) return false;

    // Each piece's rows, read by whichever thread takes it, then joined in order.
    std::vector<Columns> read(pages.pieces());
    std::atomic<std::size_t> next = 0;
    std::atomic<bool> failed = false;
    // A failure inside a thread (memory running out) fails the load, which the caller then
    // makes another way, rather than leaving the thread and ending the program.
    auto work = [&] {
        try {
            for (std::size_t i; !failed && (i = next++) < read.size();) {
                Columns& out = read[i];
                const bool ok =
                    pages.read(i, [&](const std::uint32_t* a, const std::uint32_t* b, const std::uint32_t* c,
                                      std::size_t rows) { out.append(a, b, c, rows); });
                if (!ok) failed = true;
            }
        } catch (...) {
            failed = true;
        }
    };
    const std::size_t helpers = std::min<std::size_t>(threads, read.size()) - (read.empty() ? 0 : 1);
    std::vector<std::thread> workers;
    for (std::size_t t = 0; t < helpers; ++t) workers.emplace_back(work);
    work();
    for (std::thread& w : workers) w.join();
    if (failed) return false;

    std::size_t total = 0;
    std::vector<std::size_t> at(read.size() + 1, 0);
    for (std::size_t i = 0; i < read.size(); ++i) {
        total += read[i].rows;
        at[i + 1] = total;
    }
    // One column at a time, each chunk let go once copied: the columns of a large index are held
    // about one and a third times over at most, not twice.
    auto join = [&](Columns::Chunks Columns::*column, std::vector<std::uint32_t>& out) {
        try {
            out.resize(total);
        } catch (...) {
            return false;
        }
        std::atomic<std::size_t> nextPiece = 0;
        auto copy = [&] {
            for (std::size_t i; (i = nextPiece++) < read.size();) {
                auto to = out.begin() + static_cast<std::ptrdiff_t>(at[i]);
                for (std::vector<std::uint32_t>& chunk : read[i].*column) {
                    to = std::copy(chunk.begin(), chunk.end(), to);
                    std::vector<std::uint32_t>().swap(chunk);
                }
            }
        };
        std::vector<std::thread> copiers;
        for (unsigned t = 1; t < std::min<std::size_t>(threads, read.size()); ++t) copiers.emplace_back(copy);
        copy();
        for (std::thread& c : copiers) c.join();
#ifdef __GLIBC__
        // The chunks let go go back to the system now: the allocator may keep them (in the
        // arenas of the threads that made them) where larger blocks came and went before.
        malloc_trim(0);
#endif
        return true;
    };
    return join(&Columns::c1, c1) && join(&Columns::c2, c2) && join(&Columns::c3, c3);
}

} // namespace cb
