/*
 * Counts results per named opening and writes them as sorted list lines. For each row, take
 * settles the score and the opening number, then finds that opening's record through m_index,
 * which maps the number to a position in m_openings. The two containers must therefore change
 * together, and records are never reordered: lines sorts a separate list of positions. The result
 * scores take relies on are read in begin.
 */
#include "openingnamestatistics.h"

#include "openingnames.h"
#include "openingstatistics.h"

#include <algorithm>
#include <numeric>

namespace cb {

double NamedOpeningRecord::strength() const
{
    // Lies between -1 and 1: 6 black wins, 2 white wins and 2 draws give 4 / 10 = 0.4.
    return played == 0 ? 0.0 : static_cast<double>(blackWins - whiteWins) / static_cast<double>(played);
}

QString OpeningNameStatistics::countText() const
{
    return QStringLiteral("(%1 openings)").arg(m_openings.size());
}

QStringList OpeningNameStatistics::lines(OpeningOrder order) const
{
    const OpeningNames& names = OpeningNames::standard();
    const auto nameOf = [&](const NamedOpeningRecord& r) {
        const NamedOpening* named = names.byId(r.opening);
        // A number the standard names lack is still listed, for example as "#57".
        return named ? named->name : QStringLiteral("#%1").arg(r.opening);
    };
    std::vector<std::size_t> shown(m_openings.size());
    std::iota(shown.begin(), shown.end(), std::size_t{0});
    const auto byName = [&](std::size_t a, std::size_t b) {
        const int c = nameOf(m_openings[a]).compare(nameOf(m_openings[b]), Qt::CaseInsensitive);
        // Names alike but for letter case fall back to the number, so the order does not depend on
        // the sort.
        return c != 0 ? c < 0 : m_openings[a].opening < m_openings[b].opening;
    };
    if (order == OpeningOrder::Opening) {
        std::sort(shown.begin(), shown.end(), byName);
    } else {
        std::sort(shown.begin(), shown.end(), [&](std::size_t a, std::size_t b) {
            const NamedOpeningRecord& p = m_openings[a];
            const NamedOpeningRecord& q = m_openings[b];
            // Cross-multiplying compares the strengths exactly, without division: leads of 3 in 10
            // and 2 in 7 give 21 against 20, so the first comes earlier. Both played counts are at
            // least 1, since take counts a game as soon as it adds a record.
            const std::int64_t left = (p.blackWins - p.whiteWins) * q.played;
            const std::int64_t right = (q.blackWins - q.whiteWins) * p.played;
            if (left != right) return left > right;
            return byName(a, b);
        });
    }
    QStringList out;
    out.reserve(static_cast<qsizetype>(shown.size()));
    for (const std::size_t i : shown) {
        const NamedOpeningRecord& r = m_openings[i];
        out << nameOf(r) + QStringLiteral("  Played ") + QString::number(r.played) + QStringLiteral(", Black Wins ") +
                   QString::number(r.blackWins) + QStringLiteral(", Draws ") + QString::number(r.draws) +
                   QStringLiteral(", White Wins ") + QString::number(r.whiteWins) + QStringLiteral(", Strength ") +
                   OpeningStatistics::strengthText(r.strength());
    }
    return out;
}

namespace {
// The positions matter to take: 0 is the result, 1 the stored opening, 2 the record.
const char* const Columns = R"("Result", "Opening", "Initial Position/Moves")";
} // namespace

QString OpeningNameStatistics::statement() const
{
    return gamesStatement(Columns);
}

QString OpeningNameStatistics::partStatement() const
{
    return gamesPartStatement(Columns);
}

std::optional<QString> OpeningNameStatistics::begin(Database& db)
{
    m_openings.clear();
    m_index.clear();
    return m_scores.read(db);
}

std::optional<QString> OpeningNameStatistics::take(const WalkRow& row)
{
    const std::optional<int> score = m_scores.scoreOf(row.integer(0));
    if (!score) return std::nullopt;
    const std::optional<std::int64_t> stored = row.integer(1);
    int opening = static_cast<int>(stored.value_or(0));
    // Only a null column leads to the record being worked through; a stored 0 stands as it is and
    // drops the game below.
    if (!stored) {
        const QByteArrayView record = row.bytes(2);
        opening = openingOfRecord(std::string_view(record.data(), static_cast<std::size_t>(record.size())))
                      .value_or(0);
    }
    if (opening <= 0) return std::nullopt;
    // The size before the insertion is the position the new record gets from push_back, so index
    // and vector stay in step.
    auto [at, added] = m_index.try_emplace(opening, m_openings.size());
    if (added) m_openings.push_back(NamedOpeningRecord{opening});
    NamedOpeningRecord& r = m_openings[at->second];
    ++r.played;
    if (*score == static_cast<int>(Score::Draw))
        ++r.draws;
    else if (*score == static_cast<int>(Score::WhiteWin))
        ++r.whiteWins;
    else if (*score == static_cast<int>(Score::BlackWin))
        ++r.blackWins;
    return std::nullopt;
}

} // namespace cb
