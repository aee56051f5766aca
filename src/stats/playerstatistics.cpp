/*
 * Tallies games per player and turns the tallies into sorted list lines. begin() empties the
 * tallies and reads the scores, take() credits both sides of a game through player(), and lines()
 * looks up the names only when a list is wanted. m_players holds the records in the order they
 * were met, and m_index maps a player key to its place there, so the two must grow together.
 */
#include "playerstatistics.h"

#include <algorithm>
#include <numeric>

namespace cb {

double PlayerRecord::winFraction() const
{
    // A draw is worth half a win: 3 won and 2 drawn of 8 give 4 ÷ 8 = 0.5.
    return played == 0 ? 0.0 : (static_cast<double>(won) + static_cast<double>(drawn) / 2.0) / static_cast<double>(played);
}

QString PlayerStatistics::countText() const
{
    return QStringLiteral("(%1 Players)").arg(m_players.size());
}

QString PlayerStatistics::line(const QString& name, const PlayerRecord& player)
{
    return QStringLiteral("%1   Played %2, Won %3, Drawn %4, Lost %5, Win percentage=%6%")
        .arg(name)
        .arg(player.played)
        .arg(player.won)
        .arg(player.drawn)
        .arg(player.lost)
        .arg(player.winFraction() * 100.0, 0, 'f', 2);
}

std::optional<QStringList> PlayerStatistics::lines(PlayerOrder order)
{
    std::vector<QString> names;
    names.reserve(m_players.size());
    for (const PlayerRecord& p : m_players) {
        std::optional<QString> name = m_names ? m_names->name(static_cast<int>(p.playerId)) : QString();
        if (!name) return std::nullopt;
        names.push_back(std::move(*name));
    }
    // Indices are sorted instead of records, so names[i] keeps belonging to m_players[i] and the
    // stored order stays as it was.
    std::vector<std::size_t> shown(m_players.size());
    std::iota(shown.begin(), shown.end(), std::size_t{0});
    const auto byName = [&](std::size_t a, std::size_t b) {
        // Names differing only in case compare equal here, so the exact text and then the index
        // decide, which gives every pair a definite order.
        const int folded = names[a].compare(names[b], Qt::CaseInsensitive);
        if (folded != 0) return folded < 0;
        if (names[a] != names[b]) return names[a] < names[b];
        return a < b;
    };
    if (order == PlayerOrder::Name) {
        std::sort(shown.begin(), shown.end(), byName);
    } else {
        // Win fractions compared exactly, as (2 won + drawn) ÷ (2 played), so that equal
        // percentages are equal and fall back to the names.
        std::sort(shown.begin(), shown.end(), [&](std::size_t a, std::size_t b) {
            const PlayerRecord& p = m_players[a];
            const PlayerRecord& q = m_players[b];
            // Multiplied crosswise to stay in whole numbers: 3 won and 1 drawn of 5 against 7 won
            // of 10 gives 7 × 10 = 14 × 5, a tie. No record has played 0, as take() counts a game
            // as soon as it has the record.
            const std::int64_t left = (2 * p.won + p.drawn) * q.played;
            const std::int64_t right = (2 * q.won + q.drawn) * p.played;
            if (left != right) return left > right;
            return byName(a, b);
        });
    }
    QStringList out;
    out.reserve(static_cast<qsizetype>(shown.size()));
    for (std::size_t i : shown) out << line(names[i], m_players[i]);
    return out;
}

namespace {
const char* const Columns = R"("Player1", "Player2", "Result")";
} // namespace

QString PlayerStatistics::statement() const
{
    return gamesStatement(Columns);
}

QString PlayerStatistics::partStatement() const
{
    return gamesPartStatement(Columns);
}

std::optional<QString> PlayerStatistics::begin(Database& db)
{
    m_players.clear();
    m_index.clear();
    m_names.emplace(db);
    return m_scores.read(db);
}

PlayerRecord& PlayerStatistics::player(qint64 playerId)
{
    const auto found = m_index.constFind(playerId);
    if (found != m_index.constEnd()) return m_players[*found];
    // The size before the push is the new record's index. The reference returned lasts only until
    // another player is added.
    m_index.insert(playerId, m_players.size());
    m_players.push_back(PlayerRecord{playerId});
    return m_players.back();
}

std::optional<QString> PlayerStatistics::take(const WalkRow& row)
{
    const std::optional<int> score = m_scores.scoreOf(row.integer(2));
    if (!score) return std::nullopt;
    // Black's player wins with a Black win, White's with a White win; a side without a player
    // key names nobody.
    const auto add = [&](std::optional<std::int64_t> key, Score win, Score loss) {
        if (!key) return;
        PlayerRecord& p = player(*key);
        ++p.played;
        if (*score == static_cast<int>(win))
            ++p.won;
        else if (*score == static_cast<int>(loss))
            ++p.lost;
        else
            ++p.drawn;
    };
    add(row.integer(0), Score::BlackWin, Score::WhiteWin);
    add(row.integer(1), Score::WhiteWin, Score::BlackWin);
    return std::nullopt;
}

} // namespace cb
