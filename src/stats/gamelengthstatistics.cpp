/*
 * Tallies the trunk lengths of a library's games while walking its rows, keeping the shortest and
 * longest with the games that hold them. The state is cleared in begin, which also creates the
 * name cache that describe needs, so begin must run before take. For each row, take reads the
 * length from the record and turns to describe only when an extreme is tied or beaten. Afterwards
 * texts, average and histogram derive their results from the running totals without touching the
 * database.
 */
#include "gamelengthstatistics.h"

#include "database.h"
#include "datenumber.h"
#include "recordbytes.h"

namespace cb {

namespace {

const QString GamesBetween = QStringLiteral("  &&  ");

// Adds a game to the text naming the games of an extreme length: a new extreme replaces the
// text, an equal one is appended.
void note(QString& games, bool newExtreme, const QString& game)
{
    if (newExtreme)
        games = game;
    else
        games += GamesBetween + game;
}

} // namespace

std::optional<std::int64_t> GameLengthStatistics::average() const
{
    if (m_measured == 0) return std::nullopt;
    // Adding half the divisor first makes the whole-number division round half up: 10 moves over 4
    // games give (10 + 2) / 4 = 3 for a mean of 2.5.
    return (m_total + m_measured / 2) / m_measured;
}

std::vector<std::int64_t> GameLengthStatistics::histogram() const
{
    // The end of the range is exclusive, so + 1 includes the longest length itself; with 255 it is
    // exactly the end of the 256 counters.
    return {m_histogram.begin(), m_histogram.begin() + m_longest + 1};
}

QString GameLengthStatistics::description(const QString& black, const QString& white, std::int32_t date,
                                          const QString& event)
{
    return black + QStringLiteral(" v ") + white + QStringLiteral("  ") + QString::fromStdString(writtenDate(date)) +
           QStringLiteral("  ") + event;
}

GameLengthTexts GameLengthStatistics::texts() const
{
    GameLengthTexts t;
    // Must come before *average(), which holds no value while nothing was measured.
    if (m_measured == 0) return t;
    t.shortest = QStringLiteral("Shortest game=%1 moves").arg(m_shortest);
    t.shortestGames = m_shortestGames;
    t.longest = QStringLiteral("Longest game=%1 moves").arg(m_longest);
    t.longestGames = m_longestGames;
    t.average = QStringLiteral("Average game=%1 moves").arg(*average());
    return t;
}

namespace {
// The order fixes the column numbers used below: 0 the record, 1 and 2 the players, 3 the date, 4
// the event.
const char* const Columns = R"("Initial Position/Moves", "Player1", "Player2", "Date", "Event")";
} // namespace

QString GameLengthStatistics::statement() const
{
    return gamesStatement(Columns);
}

QString GameLengthStatistics::partStatement() const
{
    return gamesPartStatement(Columns);
}

std::optional<QString> GameLengthStatistics::begin(Database& db)
{
    m_db = &db;
    m_names.emplace(db);
    m_eventQuery.reset();
    m_events.clear();
    m_measured = m_total = 0;
    // One above the greatest length, so the first measured game is taken as the shortest whatever
    // its length.
    m_shortest = MaxLength + 1;
    m_longest = 0;
    m_shortestGames.clear();
    m_longestGames.clear();
    m_histogram = {};
    return std::nullopt;
}

std::optional<QString> GameLengthStatistics::describe(const WalkRow& row, QString& out)
{
    std::optional<QString> names[2];
    for (int side = 0; side < 2; ++side) {
        const std::optional<std::int64_t> key = row.integer(1 + side);
        // A null key gives an empty name; a lookup without a result is passed on as the database's
        // error.
        names[side] = !key ? QString() : m_names->name(static_cast<int>(*key));
        if (!names[side]) return m_db->lastError();
    }
    QString event;
    if (const std::optional<std::int64_t> key = row.integer(4)) {
        const auto kept = m_events.constFind(*key);
        if (kept != m_events.constEnd()) {
            event = *kept;
        } else {
            if (!m_eventQuery)
                m_eventQuery = m_db->prepare(QStringLiteral(R"(SELECT "Event Description" FROM "Events" WHERE "EventID" = ?)"));
            if (!m_eventQuery || !m_db->run(*m_eventQuery, {QVariant::fromValue(*key)}))
                return m_db->lastError();
            // A key without an event row leaves the text empty, and that is kept too, so the key
            // is not queried again.
            if (m_eventQuery->next()) event = m_eventQuery->value(0).toString();
            m_eventQuery->finish();
            m_events.insert(*key, event);
        }
    }
    out = description(*names[0], *names[1], static_cast<std::int32_t>(row.integer(3).value_or(0)), event);
    return std::nullopt;
}

std::optional<QString> GameLengthStatistics::take(const WalkRow& row)
{
    const QByteArrayView record = row.bytes(0);
    if (!hasStandardStartMoves(record)) return std::nullopt;
    // Without the cast a count byte above 127 could read as negative where char is signed: 200
    // would become -56.
    const int length = static_cast<std::uint8_t>(record.back());
    m_total += length;
    // Ties pass as well, because their games are appended. Other games skip the name and event
    // lookups.
    if (length >= m_longest || length <= m_shortest) {
        QString game;
        if (std::optional<QString> error = describe(row, game)) return error;
        // Lengths 40, 52, 40: the first game fills both texts, 52 replaces the longest, and the
        // last is appended to the shortest.
        const bool first = m_measured == 0;
        if (length >= m_longest) note(m_longestGames, first || length > m_longest, game);
        if (length <= m_shortest) note(m_shortestGames, first || length < m_shortest, game);
        m_longest = std::max(m_longest, length);
        m_shortest = std::min(m_shortest, length);
    }
    ++m_histogram[static_cast<std::size_t>(length)];
    ++m_measured;
    return std::nullopt;
}

} // namespace cb
