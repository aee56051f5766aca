#pragma once

#include "database.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace cb {

// The three code columns of "Positions" in memory, in the table's order (the order of the
// codes, each compared as a signed number, first code first): one array of 32-bit words per
// column, so that a scan over millions of positions is a tight loop over plain memory.
//
// The columns are read from the library when first needed. This program's own saves reach
// them through the Database's index notifications and are merged in at the next refresh, so a
// save never costs a reload. A commit by another connection (SQLite's data version tells),
// another library opened on the Database, or a run of writes too large to merge makes the next
// refresh read the columns again. On a server, whose snapshots tell only whether any
// transaction has ended since the columns were read (of any client, its own saves' too), they
// are read again after any ended, and kept while none has: searches one after another with no
// write between them read them once.
class CodeColumns : public IndexObserver {
public:
    // The columns of db, made when first asked for and kept until db is destroyed.
    static CodeColumns& of(Database& db);

    // Watches db's index writes; db may go first (the columns then stay empty).
    explicit CodeColumns(Database& db);
    ~CodeColumns() override;
    CodeColumns(const CodeColumns&) = delete;
    CodeColumns& operator=(const CodeColumns&) = delete;

    // Brings the columns up to date with the library as this connection sees it now; run it
    // inside the read transaction of the search that uses them, so that they show the same
    // snapshot as the rows it reads. The engine's message on failure: the columns are then
    // empty and are read again next time.
    std::optional<QString> refresh();

    std::size_t size() const { return m_c1.size(); }
    const std::uint32_t* c1() const { return m_c1.data(); }
    const std::uint32_t* c2() const { return m_c2.data(); }
    const std::uint32_t* c3() const { return m_c3.data(); }
    Codes codesAt(std::size_t row) const;

    // How often the columns were read whole from the library (for the tests and benchmarks).
    int loads() const { return m_loads; }
    // How many of those loads were shared by several threads.
    int parallelLoads() const { return m_parallelLoads; }
    // How many of them were read from the file's pages (indexpages.h).
    int pageLoads() const { return m_pageLoads; }
    bool isLoaded() const { return m_loaded; }

    // More positions written by own saves than this (beyond the rows held) are not merged:
    // the columns are read again instead.
    static constexpr std::size_t MergeLimit = 1'000'000;

    // A library of at least this many pages has its columns read by several threads
    // (parallelload.h), at most MaxLoadThreads, when the engine allows a consistent read.
    static constexpr std::int64_t ParallelLoadPages = 2048;
    static constexpr unsigned MaxLoadThreads = 8;
    // The threads a load uses: 0 (the default) as many as the machine has, up to
    // MaxLoadThreads, for a library of ParallelLoadPages or more; 1 reads on the library's own
    // connection, through the engine, only; a larger number is used whatever the library's size.
    static void setLoadThreads(unsigned threads);
    static unsigned loadThreads();

    void positionsWritten(const std::vector<Codes>& codes) override;
    void libraryClosed(bool destroyed) override;

private:
    std::optional<QString> refreshFromServer();
    // Reads the columns whole (forgetting what they held); empty on failure, with its message.
    std::optional<QString> reload();
    std::optional<QString> load();
    std::optional<QString> loadThroughQt();
    void mergePending();
    void forget();
    bool contains(const Codes& codes) const;

    static unsigned s_loadThreads;

    Database* m_db;
    std::vector<std::uint32_t> m_c1, m_c2, m_c3;
    std::vector<Codes> m_pending;
    std::optional<std::int64_t> m_dataVersion;
    // On a server: its snapshot when the columns were read or last found current.
    std::optional<QString> m_serverSnapshot;
    bool m_loaded = false;
    int m_loads = 0;
    int m_parallelLoads = 0;
    int m_pageLoads = 0;
};

} // namespace cb
