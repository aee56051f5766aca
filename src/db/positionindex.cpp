#include "positionindex.h"

#include "database.h"
#include "enginehandle.h"
#include "sqlscript.h"

#include <QVariantList>

#include <sqlite3.h>

#include <algorithm>
#include <string>
#include <tuple>

namespace cb {
namespace {

void appendWord(QByteArray& bytes, std::uint32_t word)
{
    for (int shift = 0; shift < 32; shift += 8) bytes.append(static_cast<char>((word >> shift) & 0xFF));
}

// Writes `rows` rows of four values each (the codes and the new entries). A position new to the
// index gets a row; a position already there keeps its entries and gets the new ones after
// them. Every row of one statement is a different position. SQLite's || makes a text of two
// byte strings (byte for byte), so the result is cast back to the byte-string type.
QString upsert(int rows)
{
    QString sql =
        QStringLiteral(R"(INSERT INTO "Positions" ("Position1to4", "Position5to8", "Position9to12", )"
                       R"("Games") VALUES )");
    for (int i = 0; i < rows; ++i)
        sql += i == 0 ? QStringLiteral("(?, ?, ?, ?)") : QStringLiteral(", (?, ?, ?, ?)");
    sql += QStringLiteral(
               R"( ON CONFLICT ("Position1to4", "Position5to8", "Position9to12") DO UPDATE SET "Games" = )"
               R"(CAST(COALESCE("Positions"."Games" || excluded."Games", excluded."Games") AS %1))")
               .arg(sqliteDialect().byteString);
    return sql;
}

} // namespace

QByteArray PositionIndex::entry(std::int64_t gameId, int entry)
{
    QByteArray bytes;
    appendWord(bytes, entryWord(gameId, entry));
    return bytes;
}

PositionIndex::PositionIndex(Database& db) : m_db(db) {}

PositionIndex::~PositionIndex() = default;

void PositionIndex::add(std::int64_t gameId, const std::vector<Codes>& codesAfterEntries)
{
    const std::size_t last = std::min<std::size_t>(codesAfterEntries.size(), MaxEntry + 1);
    for (std::size_t n = 1; n < last; ++n)
        m_pending.push_back({codesAfterEntries[n], entryWord(gameId, static_cast<int>(n))});
}

void PositionIndex::clear()
{
    m_pending.clear();
}

bool PositionIndex::s_engineInterface = true;

void PositionIndex::useEngineInterface(bool use)
{
    s_engineInterface = use;
}

std::optional<QString> PositionIndex::flush()
{
    std::vector<Pending> pending;
    pending.swap(m_pending);
    if (pending.empty()) return std::nullopt;

    // In code order the rows are reached in the order the table keeps them, so a flush sweeps
    // through the table once. Within a row the entries keep their save order: games are saved
    // under rising numbers, and a game's entries are added in entry order, so the game number
    // and then the entry number order them, and a plain sort (no stable one) does.
    std::sort(pending.begin(), pending.end(), [](const Pending& a, const Pending& b) {
        return std::make_tuple(a.codes.c1, a.codes.c2, a.codes.c3, a.entry & 0xFFFFFF, a.entry >> 24) <
               std::make_tuple(b.codes.c1, b.codes.c2, b.codes.c3, b.entry & 0xFFFFFF, b.entry >> 24);
    });
    if (s_engineInterface) {
        if (sqlite3* engine = sqliteHandle(m_db.connection())) return flushThroughEngine(engine, pending);
    }
    return flushThroughQt(pending);
}

std::optional<QString> PositionIndex::flushThroughQt(const std::vector<Pending>& pending)
{
    if (!prepare()) return m_db.lastError();
    QVariantList values;
    values.reserve(4 * RowsPerStatement);
    for (std::size_t i = 0; i < pending.size();) {
        const Codes& codes = pending[i].codes;
        QByteArray entries;
        for (; i < pending.size() && pending[i].codes == codes; ++i) appendWord(entries, pending[i].entry);
        values << codes.c1 << codes.c2 << codes.c3 << entries;
        if (values.size() == 4 * RowsPerStatement) {
            if (!m_db.run(*m_writeMany, values)) return m_db.lastError();
            values.clear();
        }
    }
    for (qsizetype row = 0; row < values.size(); row += 4) {
        if (!m_db.run(*m_writeOne, values.mid(row, 4))) return m_db.lastError();
    }
    return std::nullopt;
}

// A flush writes hundreds of thousands of rows; through QtSql every bound value passes through
// a QVariant and the driver's conversions, which costs as much again as the engine's own work.
// On SQLite the rows go straight to the engine with the same statements, RowsPerStatement rows
// a step and the rest one by one: a step of many rows costs the engine less than half as much
// per row as a step of one.
std::optional<QString> PositionIndex::flushThroughEngine(sqlite3* engine, const std::vector<Pending>& pending)
{
    sqlite3_stmt* many = nullptr;
    sqlite3_stmt* one = nullptr;
    auto prepare = [engine](int rows, sqlite3_stmt*& statement) {
        const QByteArray sql = upsert(rows).toUtf8();
        return sqlite3_prepare_v2(engine, sql.constData(), static_cast<int>(sql.size()), &statement, nullptr) ==
               SQLITE_OK;
    };
    std::optional<QString> failure;
    if (!prepare(RowsPerStatement, many) || !prepare(1, one)) failure = engineMessage(engine);

    // The rows gathered for the next step: their codes and where their entry bytes stand.
    struct Row {
        const Codes* codes;
        std::size_t offset;
        std::size_t size;
    };
    std::vector<Row> rows;
    std::string bytes;
    auto write = [&](sqlite3_stmt* statement, std::size_t first, std::size_t count) {
        for (std::size_t r = 0; r < count; ++r) {
            const Row& row = rows[first + r];
            const int at = static_cast<int>(4 * r);
            sqlite3_bind_int(statement, at + 1, row.codes->c1);
            sqlite3_bind_int(statement, at + 2, row.codes->c2);
            sqlite3_bind_int(statement, at + 3, row.codes->c3);
            sqlite3_bind_blob(statement, at + 4, bytes.data() + row.offset, static_cast<int>(row.size), SQLITE_STATIC);
        }
        if (m_db.injectedFailure())
            failure = m_db.lastError();
        else if (sqlite3_step(statement) != SQLITE_DONE)
            failure = engineMessage(engine);
        sqlite3_reset(statement);
    };
    for (std::size_t i = 0; i < pending.size() && !failure;) {
        const Codes& codes = pending[i].codes;
        const std::size_t offset = bytes.size();
        for (; i < pending.size() && pending[i].codes == codes; ++i) {
            const std::uint32_t word = pending[i].entry;
            for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<char>((word >> shift) & 0xFF));
        }
        rows.push_back({&codes, offset, bytes.size() - offset});
        if (rows.size() == RowsPerStatement) {
            write(many, 0, rows.size());
            rows.clear();
            bytes.clear();
        }
    }
    for (std::size_t r = 0; r < rows.size() && !failure; ++r) write(one, r, 1);
    sqlite3_finalize(many);
    sqlite3_finalize(one);
    return failure;
}

bool PositionIndex::prepare()
{
    if (m_writeMany) return true;
    m_writeMany = m_db.prepare(upsert(RowsPerStatement));
    m_writeOne = m_db.prepare(upsert(1));
    if (m_writeMany && m_writeOne) return true;
    m_writeMany.reset();
    return false;
}

} // namespace cb
