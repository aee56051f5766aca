#include "positionindex.h"

#include "database.h"
#include "sqlscript.h"

#include <QVariantList>

#include <algorithm>
#include <tuple>

namespace cb {
namespace {

auto key(const Codes& c)
{
    return std::tie(c.c1, c.c2, c.c3);
}

std::uint32_t entryWord(std::int64_t gameId, int entry)
{
    return (static_cast<std::uint32_t>(gameId) & 0xFFFFFF) | (static_cast<std::uint32_t>(entry & 0xFF) << 24);
}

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

std::optional<QString> PositionIndex::flush()
{
    std::vector<Pending> pending;
    pending.swap(m_pending);
    if (pending.empty()) return std::nullopt;
    if (!prepare()) return m_db.lastError();

    // In code order the rows are reached in the order the table keeps them, so a flush sweeps
    // through the table once, and a stable sort keeps each row's entries in save order.
    std::stable_sort(pending.begin(), pending.end(),
                     [](const Pending& a, const Pending& b) { return key(a.codes) < key(b.codes); });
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
