/*
 * Holds the move words, result and start of stored games in memory and brings them into step with
 * the database on demand. Records flow from readGames() into Store::add(), which appends to flat
 * arrays; a game's place is its index in games, and placeOfId leads from its number to that place.
 * refresh() compares stamps of the database state, then returns at once, reads everything or lets
 * reconcile() fetch the difference, and readScores() follows the reads. load() does a whole read
 * on a thread with its own connection and swaps the result in afterwards. A refresh that fails
 * empties the store instead of leaving part of it.
 */
#include "mainlines.h"

#include "enginehandle.h"
#include "positioncodes.h"
#include "recordtext.h"
#include "resultscores.h"
#include "serversnapshot.h"

#include <QPointer>
#include <QStringList>
#include <QThread>

#include <sqlite3.h>

#include <algorithm>
#include <map>

namespace cb {
namespace {

// Owns the objects made by of(), keyed by the address of their database; libraryClosed() takes an
// entry out when that database is destroyed.
std::map<Database*, std::unique_ptr<MainLines>>& registry()
{
    static std::map<Database*, std::unique_ptr<MainLines>> lines;
    return lines;
}

const QString GamesAfterSql = QStringLiteral(
    R"(SELECT "GameID", "Result", "Initial Position/Moves" FROM "Games" WHERE "GameID" > ? ORDER BY "GameID")");
// The bracket stays open: readGames() appends one question mark per number and closes it.
const QString GamesAmongSql =
    QStringLiteral(R"(SELECT "GameID", "Result", "Initial Position/Moves" FROM "Games" WHERE "GameID" IN ()");

// Game numbers per statement when the games among a list are read.
constexpr std::size_t IdsPerStatement = 500;

} // namespace

// ---- The store -------------------------------------------------------------------------------

void MainLines::Store::add(std::int64_t id, std::int32_t result, const char* record, std::size_t size)
{
    // Numbers must fit in 24 bits, the width an index entry has for them. A number already held is
    // ignored, so a game can only be replaced after remove().
    if (id <= 0 || id > 0xFFFFFF || holds(id)) return;
    const auto* bytes = reinterpret_cast<const unsigned char*>(record);
    // The layout of a record text (recordtext.h): an optional 13-byte header, 2-byte move words,
    // the count byte. A record of any other length is not read.
    std::size_t at = 0;
    Game game;
    game.id = static_cast<std::uint32_t>(id);
    // A game keeps a 16-bit index into resultIds, given out in order of first appearance. A
    // negative result, or a new one once 65535 are listed, leaves the default index.
    if (result >= 0) {
        const auto known = resultOfId.find(result);
        if (known != resultOfId.end()) {
            game.result = known->second;
        } else if (resultIds.size() < 0xFFFF) {
            game.result = static_cast<std::uint16_t>(resultIds.size());
            resultOfId.emplace(result, game.result);
            resultIds.push_back(result);
        }
    }
    Position start;
    // A first byte of 0 or 1 marks a header. The size test keeps a record that is nothing but its
    // count byte from being taken for one.
    if (size > 1 && bytes[0] <= 1) {
        if (size < RecordHeaderSize + 1) return;
        game.startSide = static_cast<std::int8_t>(bytes[0]);
        Codes codes;
        std::int32_t* fields[] = {&codes.c1, &codes.c2, &codes.c3};
        // Each code is four bytes, least significant first, so the inner loop runs down from byte
        // 3: the bytes 01 02 00 00 give 0x0201 = 513.
        for (int c = 0; c < 3; ++c) {
            std::uint32_t v = 0;
            for (int b = 3; b >= 0; --b) v = (v << 8) | bytes[1 + 4 * c + b];
            *fields[c] = static_cast<std::int32_t>(v);
        }
        start = decode(codes, bytes[0]);
        at = RecordHeaderSize;
    }
    if (size == 0) {
        // An empty record is a game without moves from the standard start.
    } else if ((size - at) % 2 != 1) {
        return;
    }
    // With the header and the count byte off, two bytes make a word: a 20-byte record with a
    // header leaves 7 bytes, so three words. Records are refused before this game touches words or
    // games, so neither array ever holds half a game.
    const std::size_t count = size == 0 ? 0 : (size - at - 1) / 2;
    if (count > 0xFFFF) return;
    game.offset = static_cast<std::uint32_t>(words.size());
    game.count = static_cast<std::uint16_t>(count);
    for (std::size_t w = 0; w < count; ++w)
        words.push_back(static_cast<std::uint16_t>(bytes[at + 2 * w] | (bytes[at + 2 * w + 1] << 8)));
    // first is set only when the upper six bits of the opening word equal 1, that is for values
    // from 1024 to 2047.
    if (count > 0 && words[game.offset] >> 10 == 1) game.first = words[game.offset];
    // Grows by at least half to keep repeated adds cheap, with -1 meaning "not held": number 1000
    // in a table of 900 gives max(1001, 1350) = 1350 slots.
    if (static_cast<std::size_t>(id) >= placeOfId.size())
        placeOfId.resize(std::max<std::size_t>(static_cast<std::size_t>(id) + 1, placeOfId.size() * 3 / 2), -1);
    const auto place = static_cast<std::uint32_t>(games.size());
    placeOfId[static_cast<std::size_t>(id)] = static_cast<std::int32_t>(place);
    if (game.startSide >= 0) setUps.push_back({start, place});
    games.push_back(game);
    ++live;
    lastId = std::max(lastId, game.id);
}

bool MainLines::Store::holds(std::int64_t id) const
{
    return id > 0 && static_cast<std::size_t>(id) < placeOfId.size() && placeOfId[static_cast<std::size_t>(id)] >= 0;
}

// Only marks the game as gone, by id 0: its entry and words stay where they are, so the places of
// the other games remain valid until compactIfWasteful() runs. lastId is not lowered.
void MainLines::Store::remove(std::int64_t id)
{
    if (!holds(id)) return;
    const auto place = static_cast<std::uint32_t>(placeOfId[static_cast<std::size_t>(id)]);
    placeOfId[static_cast<std::size_t>(id)] = -1;
    Game& game = games[place];
    game.id = 0;
    deadWords += game.count;
    --live;
    if (game.startSide >= 0)
        setUps.erase(std::remove_if(setUps.begin(), setUps.end(), [&](const SetUpStart& s) { return s.place == place; }),
                     setUps.end());
}

// Meant for the end of a whole read: cuts the number table to the highest number held and gives
// back the spare capacity that growing left.
void MainLines::Store::shrink()
{
    placeOfId.resize(std::min<std::size_t>(placeOfId.size(), lastId + 1));
    placeOfId.shrink_to_fit();
    games.shrink_to_fit();
    words.shrink_to_fit();
    setUps.shrink_to_fit();
}

void MainLines::Store::compactIfWasteful()
{
    // Compacts once half of the words are dead or the entries reach twice the live games plus
    // 1024; with 100 live games that is 1224 entries. Places change from here on, so none may be
    // kept across this call.
    if (deadWords * 2 < words.size() && games.size() < 2 * live + 1024) return;
    Store kept;
    kept.games.reserve(live);
    kept.words.reserve(words.size() - deadWords);
    kept.placeOfId.assign(placeOfId.size(), -1);
    std::vector<std::int64_t> newPlace(games.size(), -1);
    for (std::size_t p = 0; p < games.size(); ++p) {
        Game g = games[p];
        if (g.id == 0) continue;
        const std::uint32_t from = g.offset;
        g.offset = static_cast<std::uint32_t>(kept.words.size());
        kept.words.insert(kept.words.end(), words.begin() + from, words.begin() + from + g.count);
        newPlace[p] = static_cast<std::int64_t>(kept.games.size());
        kept.placeOfId[g.id] = static_cast<std::int32_t>(kept.games.size());
        kept.games.push_back(g);
    }
    // remove() has already erased the set-up starts of removed games, so newPlace is never -1 for
    // those left here.
    for (SetUpStart s : setUps) {
        s.place = static_cast<std::uint32_t>(newPlace[s.place]);
        kept.setUps.push_back(s);
    }
    kept.live = live;
    kept.lastId = lastId;
    kept.resultIds = std::move(resultIds);
    kept.resultOfId = std::move(resultOfId);
    *this = std::move(kept);
}

// ---- Reading the library ---------------------------------------------------------------------

std::optional<QString> MainLines::readGames(Database& db, std::int64_t after, const std::vector<std::int64_t>* ids,
                                            Store& store)
{
    // Both branches follow one rule: without ids they read the games numbered above after,
    // otherwise just those listed, and after is ignored. Games added before an error stay in
    // store, so the caller has to discard it.
    if (sqlite3* engine = sqliteHandle(db.connection())) {
        // Millions of rows: straight through the engine, the record read in place.
        const auto run = [&](const QString& sql, const std::vector<std::int64_t>& values) -> std::optional<QString> {
            const QByteArray text = sql.toUtf8();
            sqlite3_stmt* statement = nullptr;
            if (sqlite3_prepare_v2(engine, text.constData(), static_cast<int>(text.size()), &statement, nullptr) !=
                SQLITE_OK) {
                sqlite3_finalize(statement);
                return engineMessage(engine);
            }
            for (std::size_t i = 0; i < values.size(); ++i)
                sqlite3_bind_int64(statement, static_cast<int>(i) + 1, values[i]);
            int step;
            while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
                // A missing result becomes -1, which add() leaves unlisted; 0 would be taken for a
                // real result number.
                const std::int32_t result =
                    sqlite3_column_type(statement, 1) == SQLITE_NULL ? -1 : sqlite3_column_int(statement, 1);
                const void* record = sqlite3_column_blob(statement, 2);
                const int size = sqlite3_column_bytes(statement, 2);
                // The record pointer is good only until the next step; add() unpacks it into words
                // of its own before returning.
                store.add(sqlite3_column_int64(statement, 0), result, static_cast<const char*>(record),
                          record ? static_cast<std::size_t>(size) : 0);
            }
            std::optional<QString> error;
            if (step != SQLITE_DONE) error = engineMessage(engine);
            sqlite3_finalize(statement);
            return error;
        };
        if (!ids) return run(GamesAfterSql, {after});
        // A list of 1200 numbers takes three statements, of 500, 500 and 200; an empty list runs
        // none.
        for (std::size_t at = 0; at < ids->size(); at += IdsPerStatement) {
            const std::vector<std::int64_t> chunk(ids->begin() + static_cast<std::ptrdiff_t>(at),
                                                  ids->begin() + static_cast<std::ptrdiff_t>(
                                                                     std::min(ids->size(), at + IdsPerStatement)));
            const QStringList marks(static_cast<qsizetype>(chunk.size()), QStringLiteral("?"));
            if (auto error = run(GamesAmongSql + marks.join(QLatin1Char(',')) + QLatin1Char(')'), chunk)) return error;
        }
        return std::nullopt;
    }
    const auto run = [&](const QString& sql, const QVariantList& values) -> std::optional<QString> {
        std::optional<QSqlQuery> rows = db.select(sql, values);
        if (!rows) return db.lastError();
        while (rows->next()) {
            const QByteArray record = rows->value(2).toByteArray();
            store.add(rows->value(0).toLongLong(), rows->value(1).isNull() ? -1 : rows->value(1).toInt(),
                      record.constData(), static_cast<std::size_t>(record.size()));
        }
        return std::nullopt;
    };
    if (!ids) return run(GamesAfterSql, {QVariant::fromValue(after)});
    for (std::size_t at = 0; at < ids->size(); at += IdsPerStatement) {
        QVariantList values;
        for (std::size_t i = at; i < std::min(ids->size(), at + IdsPerStatement); ++i)
            values << QVariant::fromValue((*ids)[i]);
        const QStringList marks(values.size(), QStringLiteral("?"));
        if (auto error = run(GamesAmongSql + marks.join(QLatin1Char(',')) + QLatin1Char(')'), values)) return error;
    }
    return std::nullopt;
}

// ---- The object ------------------------------------------------------------------------------

MainLines& MainLines::of(Database& db)
{
    std::unique_ptr<MainLines>& lines = registry()[&db];
    if (!lines) lines = std::make_unique<MainLines>(db);
    return *lines;
}

MainLines::MainLines(Database& db) : m_db(&db), m_alive(std::make_shared<bool>(true))
{
    db.addIndexObserver(this);
}

MainLines::~MainLines()
{
    *m_alive = false;
    // The flag is already false here, so a finished handler that runs later leaves this object
    // alone. m_db is null when the database itself is going away, and then there is nothing to
    // unregister from.
    if (m_thread) m_thread->wait();
    if (m_db) m_db->removeIndexObserver(this);
}

std::optional<std::uint32_t> MainLines::placeOf(std::int64_t id) const
{
    if (!m_store.holds(id)) return std::nullopt;
    return static_cast<std::uint32_t>(m_store.placeOfId[static_cast<std::size_t>(id)]);
}

// An index beyond the table scores 0, as does a result without a usable score.
int MainLines::scoreOf(const Game& game) const
{
    return game.result < m_scoreOfResult.size() ? m_scoreOfResult[game.result] : 0;
}

std::size_t MainLines::memoryBytes() const
{
    // Counts capacities, not sizes, since the spare room is allocated too. The lists of result
    // numbers are left out.
    return m_store.games.capacity() * sizeof(Game) + m_store.words.capacity() * sizeof(std::uint16_t) +
           m_store.placeOfId.capacity() * sizeof(std::int32_t) + m_store.setUps.capacity() * sizeof(SetUpStart) +
           m_scoreOfResult.capacity() + m_scratch.mark.capacity() * sizeof(std::uint32_t) +
           m_scratch.word.capacity() * sizeof(std::uint16_t);
}

std::uint32_t MainLines::Scratch::begin(std::size_t games)
{
    // A fresh serial makes old marks stale without clearing the array. Growth leaves a quarter to
    // spare, so 1000 games get 1250 marks.
    if (mark.size() < games) {
        mark.resize(games + games / 4, 0);
        word.resize(mark.size(), 0);
    }
    // When the serial wraps round to 0, marks from long ago could match again, so they are wiped
    // and counting restarts at 1. Zero is thus never handed out and always means unmarked.
    if (++serial == 0) {
        std::fill(mark.begin(), mark.end(), 0);
        serial = 1;
    }
    return serial;
}

void MainLines::positionsWritten(const std::vector<Codes>& codes)
{
    // The index's rows are read at each query; the games are found by refresh().
    (void)codes;
}

void MainLines::libraryClosed(bool destroyed)
{
    forget();
    // A load still running compares this number when it ends and drops its games if it has moved
    // on.
    ++m_generation;
    if (!destroyed) return;
    Database* db = m_db;
    m_db = nullptr;
    auto& lines = registry();
    const auto it = lines.find(db);
    // Erasing destroys this object when the registry made it: nothing may follow.
    if (it != lines.end() && it->second.get() == this) lines.erase(it);
}

// Returns to the unloaded state, so the next refresh() reads everything. m_changes moves only if
// there was something to lose.
void MainLines::forget()
{
    if (m_loaded || !m_store.games.empty()) ++m_changes;
    m_loaded = false;
    m_readInTransaction = false;
    m_stamps.reset();
    m_store = Store();
    m_scratch = Scratch();
}

// Builds a table parallel to resultIds, so it has to run after the games are read: a new result
// number has no slot before that.
std::optional<QString> MainLines::readScores()
{
    ResultScores scores;
    if (std::optional<QString> error = scores.read(*m_db)) return error;
    std::vector<std::int8_t> byResult(m_store.resultIds.size(), 0);
    // Slot 0 is passed over and keeps the score 0.
    for (std::size_t r = 1; r < byResult.size(); ++r) {
        const int score = scores.scoreOf(std::optional<std::int64_t>(m_store.resultIds[r])).value_or(0);
        // Only the scores 2, 3 and 4 are kept; others, and results with no score, become 0.
        byResult[r] = static_cast<std::int8_t>(score >= 2 && score <= 4 ? score : 0);
    }
    if (byResult != m_scoreOfResult) ++m_changes;
    m_scoreOfResult = std::move(byResult);
    return std::nullopt;
}

std::optional<MainLines::Stamps> MainLines::stamps()
{
    Stamps now;
    if (m_db->onServer()) {
        const std::optional<QVariant> snapshot =
            m_db->scalar(QStringLiteral("SELECT CAST(txid_current_snapshot() AS TEXT)"));
        if (!snapshot) return std::nullopt;
        now.snapshot = snapshot->toString();
        return now;
    }
    // data_version moves when another connection commits but not for this connection's own writes;
    // the engine's total change count covers those. Only the two together show that the file is
    // unchanged.
    const std::optional<QVariant> version = m_db->scalar(QStringLiteral("PRAGMA data_version"));
    if (!version) return std::nullopt;
    now.dataVersion = version->toLongLong();
    if (sqlite3* engine = sqliteHandle(m_db->connection())) now.changes = sqlite3_total_changes64(engine);
    return now;
}

bool MainLines::unchangedSince(const Stamps& now) const
{
    if (!m_stamps) return false;
    // Server snapshots are judged by transactionsEndedBetween(). On a file both counters must be
    // known and equal, so without an engine handle the answer is false and the caller reconciles.
    if (now.snapshot) return m_stamps->snapshot && !transactionsEndedBetween(*m_stamps->snapshot, *now.snapshot);
    return now.dataVersion && now.changes && m_stamps->dataVersion == now.dataVersion &&
           m_stamps->changes == now.changes;
}

std::optional<QString> MainLines::refresh()
{
    if (!m_db || !m_db->isOpen()) {
        forget();
        return QStringLiteral("No library is open");
    }
    // What an open transaction has written may yet be rolled back.
    if (m_loaded && m_db->inTransaction()) return std::nullopt;
    // Games read whole inside a transaction that has ended since may hold what it rolled back
    // (on a file, under a number the next save is given again): they are read whole again.
    if (m_loaded && m_readInTransaction) forget();
    const std::optional<Stamps> now = stamps();
    if (!now) {
        forget();
        return m_db->lastError();
    }
    if (m_loaded && unchangedSince(*now)) return std::nullopt;
    std::optional<QString> error;
    if (!m_loaded) {
        forget();
        error = readGames(*m_db, 0, nullptr, m_store);
        if (!error) {
            m_store.shrink();
            m_loaded = true;
            // Remembered because these rows may be rolled back: the first refresh() after the
            // transaction drops them and starts over.
            m_readInTransaction = m_db->inTransaction();
            ++m_loads;
            ++m_changes;
        }
    } else {
        error = reconcile();
    }
    // Scores are read again even if no game has changed, since a result's score can be edited by
    // itself.
    if (!error) error = readScores();
    if (error) {
        forget();
        return error;
    }
    // Taken before the reads: a change during them is caught by the next refresh.
    m_stamps = m_db->inTransaction() ? std::nullopt : now;
    return std::nullopt;
}

// Brings a loaded store up to date at the cost of the difference where it can. refresh() does not
// call it inside a transaction.
std::optional<QString> MainLines::reconcile()
{
    ++m_reconciles;
    const std::size_t before = m_store.games.size();
    const std::size_t liveBefore = m_store.live;
    // Its destructor runs at whichever return is taken, error returns included, and moves
    // m_changes if the number of entries or live games differs.
    struct Counted {
        MainLines& lines;
        std::size_t before, liveBefore;
        ~Counted()
        {
            if (lines.m_store.games.size() != before || lines.m_store.live != liveBefore) ++lines.m_changes;
        }
    } counted{*this, before, liveBefore};
    const bool numbersInOrder = !m_db->onServer();
    if (numbersInOrder) {
        // A file's games are numbered in the order they are committed.
        if (std::optional<QString> error = readGames(*m_db, m_store.lastId, nullptr, m_store)) return error;
        const std::optional<QVariant> count = m_db->scalar(QStringLiteral(R"(SELECT COUNT(*) FROM "Games")"));
        if (!count) return m_db->lastError();
        // With 100 games held and one saved since, both counts are 101 and the work is done. Had
        // one also been deleted, the table would count 100 against 101 held, and the full
        // comparison below would find it.
        if (static_cast<std::size_t>(count->toLongLong()) == m_store.live) return std::nullopt;
    }
    // The numbers of every game: those no longer there go, those not known are read.
    std::optional<QSqlQuery> rows = m_db->select(QStringLiteral(R"(SELECT "GameID" FROM "Games")"));
    if (!rows) return m_db->lastError();
    std::vector<std::int64_t> present;
    while (rows->next()) present.push_back(rows->value(0).toLongLong());
    rows.reset();
    // The binary search below needs the numbers in ascending order.
    std::sort(present.begin(), present.end());
    std::vector<std::int64_t> unknown;
    for (const std::int64_t id : present)
        if (!m_store.holds(id)) unknown.push_back(id);
    // remove() only blanks an entry and never resizes games, so it may be called while this loop
    // walks the array.
    for (const Game& g : m_store.games)
        if (g.id != 0 && !std::binary_search(present.begin(), present.end(), static_cast<std::int64_t>(g.id)))
            m_store.remove(g.id);
    if (std::optional<QString> error = readGames(*m_db, 0, &unknown, m_store)) return error;
    m_store.compactIfWasteful();
    return std::nullopt;
}

bool MainLines::load(QObject* receiver, std::function<void()> done)
{
    // One load runs at a time; false means that none was started and done will not be called.
    if (m_loading || !m_db || !m_db->isOpen()) return false;
    m_loading = true;
    struct Outcome {
        Store store;
        std::optional<QString> error;
    };
    // Shared by the thread and the finished handler, so it outlives this object if need be. The
    // thread writes it, and the handler reads it only after the thread has ended.
    auto outcome = std::make_shared<Outcome>();
    const QString path = m_db->path();
    QThread* thread = QThread::create([path, outcome] {
        Database db;
        if (!db.open(path, Database::Access::ReadOnly)) {
            outcome->error = db.lastError();
            return;
        }
        // One consistent state of the library for the whole read.
        const bool snapshot = db.beginSnapshot();
        outcome->error = readGames(db, 0, nullptr, outcome->store);
        if (snapshot) db.rollback();
        outcome->store.shrink();
    });
    m_thread = thread;
    const int generation = m_generation;
    const std::weak_ptr<bool> alive = m_alive;
    QPointer<QObject> guard(receiver);
    // The thread object is the context, so the handler runs in the thread that called load(),
    // where members can be changed without a lock. The weak flag is tested before any member is
    // touched.
    QObject::connect(thread, &QThread::finished, thread, [this, thread, outcome, generation, alive, guard, done] {
        thread->deleteLater();
        if (alive.expired() || !*alive.lock()) return;
        m_thread = nullptr;
        m_loading = false;
        if (outcome->error) {
            m_loadError = *outcome->error;
        } else if (generation == m_generation) {
            // Drops whatever a refresh() read while the load was running; the loaded store
            // replaces it whole.
            forget();
            m_store = std::move(outcome->store);
            m_loaded = true;
            m_stamps.reset(); // the next refresh reconciles on this connection
            m_loadError.clear();
            ++m_loads;
            ++m_changes;
            if (std::optional<QString> error = readScores()) {
                forget();
                m_loadError = *error;
            }
        }
        // Also called after a failed or dropped load, so the receiver must look at the state
        // itself. A receiver that is null or has been destroyed gets no call.
        if (guard && done) done();
    });
    thread->start();
    return true;
}

} // namespace cb
