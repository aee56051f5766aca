#pragma once

#include "database.h"
#include "gamesfilter.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace cb {

// The keys a games list selects and sorts by, held in memory for every game of a library file:
// its number, players, result, event, site, date and opening, 36 bytes a game. A list of a
// million games is then selected and sorted without reading a row: its first page by a
// partial sort, its whole order by a sort on several threads, each in the order the list's SQL
// gives (a total order: the game number decides between games equal in every key).
//
// The names sort by the texts the list's SQL sorts by (the names in lower case, as the engine
// lowers them, compared byte by byte as the engine compares texts), which are read afresh from
// the small reference tables whenever the library has changed. The keys are read when first
// needed, on reader threads for a large library (readerthreads.h). A commit of another
// connection (SQLite's data version tells) or a change of this connection (its count of changed
// rows) reads them again before the next list.
//
// Nothing is held for a library on a server, nor for one whose keys do not fit (a key that is
// no whole number, or beyond 32 bits): refresh() then says so and the list reads its SQL.
class GamesKeys : public IndexObserver {
public:
    // The keys of db, made when first asked for and kept until db is destroyed.
    static GamesKeys& of(Database& db);

    explicit GamesKeys(Database& db);
    ~GamesKeys() override;
    GamesKeys(const GamesKeys&) = delete;
    GamesKeys& operator=(const GamesKeys&) = delete;

    struct Table;

    // Brings the keys up to date with the library; false (with the database's lastError() on an
    // engine error) when the list must read its SQL instead.
    bool refresh();
    // Whether the keys held are those of the library as it stands, without reading them.
    bool current();
    // Begins reading the keys of a large library on reader threads, unless they are held or
    // being read, and returns at once; the next refresh() takes them when they are done (waiting
    // for them) if the library has not changed since.
    void preload();

    // The games of the selection, in the order of the game numbers (no sort). Requires a
    // successful refresh(); nothing on an engine error (the quick search reads the names).
    std::optional<std::vector<std::uint32_t>> select(const GamesSelection& selection);
    // The game numbers of the first `count` of rows in the selection's order.
    std::vector<qint64> first(const std::vector<std::uint32_t>& rows, const QString& sortSpecification,
                              std::size_t count) const;
    // The whole order. It needs only what the call holds, so it may run on another thread while
    // the keys are refreshed. The order of all games is kept with the keys for the last
    // KeptOrders sort orders, so that the next list in that order has it at once.
    using WholeOrder = std::shared_ptr<const std::vector<qint64>>;
    using Order = std::function<WholeOrder()>;
    Order order(std::vector<std::uint32_t> rows, const QString& sortSpecification) const;
    // The kept order of rows when they are all the games; nothing otherwise.
    WholeOrder keptOrder(const std::vector<std::uint32_t>& rows, const QString& sortSpecification) const;
    static constexpr std::size_t KeptOrders = 2;
    // Whether the sort order puts game number first, ascending: the rows as they stand;
    // descending: the rows the other way round.
    static bool isGameNumberOrder(const QString& sortSpecification);
    static bool isReversedGameNumberOrder(const QString& sortSpecification);
    // The game numbers of rows, in their order or the other way round.
    std::vector<qint64> ids(const std::vector<std::uint32_t>& rows, bool reversed = false) const;

    std::size_t size() const;
    // How often the keys were read whole (tests).
    int loads() const { return m_loads; }

    // Libraries of at least this many pages have their keys read on reader threads; the tests
    // have every library's read so.
    static constexpr std::int64_t ParallelPages = 2048;
    static constexpr std::int64_t PartKeys = 65536; // game numbers a reader thread reads at a time
    static void readAlwaysInParallel(bool always, std::int64_t partKeys = PartKeys);

    void positionsWritten(const std::vector<Codes>&) override {}
    void libraryClosed(bool destroyed) override;

private:
    struct Preload;
    bool load();
    bool takePreload();
    bool readRanks();
    void forget();

    Database* m_db;
    std::shared_ptr<Table> m_table;
    std::unique_ptr<Preload> m_preload;
    std::optional<std::int64_t> m_dataVersion;
    std::int64_t m_changes = -1;
    int m_loads = 0;
};

} // namespace cb
