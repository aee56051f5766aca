#include "positionindex.h"

#include "database.h"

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

    // In code order the rows are reached in index order, and a stable sort keeps each row's
    // entries in save order.
    std::stable_sort(pending.begin(), pending.end(),
                     [](const Pending& a, const Pending& b) { return key(a.codes) < key(b.codes); });
    QByteArray entries;
    for (std::size_t i = 0; i < pending.size();) {
        const Codes& codes = pending[i].codes;
        entries.clear();
        for (; i < pending.size() && pending[i].codes == codes; ++i) appendWord(entries, pending[i].entry);
        if (!writeRow(codes, entries)) return m_db.lastError();
    }
    return std::nullopt;
}

bool PositionIndex::prepare()
{
    if (m_insert) return true;
    // Most positions of a new game are new to the index, so the insert comes first and only a
    // position already there is read and rewritten.
    m_insert = m_db.prepare(QStringLiteral(R"(INSERT INTO "Positions" ("Position1to4", "Position5to8", )"
                                           R"("Position9to12", "Games") VALUES (?, ?, ?, ?) )"
                                           R"(ON CONFLICT ("Position1to4", "Position5to8", "Position9to12") )"
                                           R"(DO NOTHING)"));
    const QString where = QStringLiteral(R"( WHERE "Position1to4" = ? AND "Position5to8" = ? AND "Position9to12" = ?)");
    m_select = m_db.prepare(QStringLiteral(R"(SELECT "Games" FROM "Positions")") + where);
    m_update = m_db.prepare(QStringLiteral(R"(UPDATE "Positions" SET "Games" = ?)") + where);
    if (m_insert && m_select && m_update) return true;
    m_insert.reset();
    return false;
}

bool PositionIndex::writeRow(const Codes& codes, const QByteArray& entries)
{
    if (!m_db.run(*m_insert, {codes.c1, codes.c2, codes.c3, entries})) return false;
    if (m_insert->numRowsAffected() == 1) return true;

    if (!m_db.run(*m_select, {codes.c1, codes.c2, codes.c3})) return false;
    QByteArray games = m_select->next() ? m_select->value(0).toByteArray() : QByteArray();
    m_select->finish();
    return m_db.run(*m_update, {games + entries, codes.c1, codes.c2, codes.c3});
}

} // namespace cb
