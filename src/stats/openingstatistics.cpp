/*
 * Groups games by the squares of their first trunk moves and counts the results of each such line.
 * The number of moves is copied from m_moves to m_walkMoves in begin, and take, line and lines use
 * that copy, so a later setMoves does not disturb results already gathered. Each game's key is
 * built in take, which finds or adds its record through m_index, a map from key to position in
 * m_openings. For display, lines sorts either by the moves or by the strength as shown.
 */
#include "openingstatistics.h"

#include "recordbytes.h"
#include "squares.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>

namespace cb {

namespace {

// The squares of a move word in standard numbers.
int fromSquare(std::uint16_t word)
{
    // The low five bits hold the square less one: word 1448 has 8 there, which is square 9.
    return (word & 31) + 1;
}

int toSquare(std::uint16_t word)
{
    // The mask removes the level above these five bits: 1448 >> 5 is 45, 45 & 31 is 13, so the
    // square is 14.
    return ((word >> 5) & 31) + 1;
}

// Compares from squares before to squares, move by move, as numbers: 9-14 comes before 11-15,
// unlike in a comparison of texts. Negative, zero or positive as a sorts before, with or after b.
int compareMoves(const OpeningRecord& a, const OpeningRecord& b, int moves)
{
    for (int m = 0; m < moves; ++m) {
        const std::uint16_t x = a.moves[static_cast<std::size_t>(m)];
        const std::uint16_t y = b.moves[static_cast<std::size_t>(m)];
        if (fromSquare(x) != fromSquare(y)) return fromSquare(x) - fromSquare(y);
        if (toSquare(x) != toSquare(y)) return toSquare(x) - toSquare(y);
    }
    return 0;
}

// The level is what remains of a word above its ten square bits, word / 1024; 1448 / 1024 is 1, a
// trunk move.
constexpr int TrunkLevel = 1;

} // namespace

double OpeningRecord::strength() const
{
    return played == 0 ? 0.0 : static_cast<double>(blackWins - whiteWins) / static_cast<double>(played);
}

void OpeningStatistics::setMoves(int moves)
{
    // Out-of-range values are pulled to the nearest bound; the new number takes effect at the next
    // begin.
    m_moves = std::clamp(moves, MinMoves, MaxMoves);
}

std::optional<int> OpeningStatistics::movesFromText(const QString& text)
{
    const QString trimmed = text.trimmed();
    // Two characters at most, so the conversion below cannot overflow.
    if (trimmed.isEmpty() || trimmed.size() > 2) return std::nullopt;
    // Checked by hand because toInt would also accept a sign, as in "+5".
    for (QChar c : trimmed)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
    const int moves = trimmed.toInt();
    if (moves < MinMoves || moves > MaxMoves) return std::nullopt;
    return moves;
}

QString OpeningStatistics::countText() const
{
    return QStringLiteral("(%1 openings)").arg(m_openings.size());
}

QString OpeningStatistics::moveText(std::uint16_t word)
{
    const int from = fromSquare(word);
    const int to = toSquare(word);
    // In library squares a single diagonal step is a difference of 9 or 11; a greater distance is
    // a jump and is written with "x".
    const int step = std::abs(libraryFromStandard(from) - libraryFromStandard(to));
    return QStringLiteral("%1%2%3").arg(from).arg(step == 9 || step == 11 ? QLatin1Char('-') : QLatin1Char('x')).arg(to);
}

QString OpeningStatistics::sortKey(const OpeningRecord& opening, int moves)
{
    QString key;
    for (int m = 0; m < moves; ++m) {
        const std::uint16_t word = opening.moves[static_cast<std::size_t>(m)];
        // One character per square, from "A" for 1 to "`" for 32, so comparing keys as text
        // follows the square numbers: 9-14 gives "IN" and sorts before 11-15, "KO".
        key += QChar(64 + fromSquare(word));
        key += QChar(64 + toSquare(word));
    }
    return key;
}

QString OpeningStatistics::strengthText(double strength)
{
    QString text = QString::number(strength, 'f', 2);
    // A strength that rounds to nothing is no lead for White: "+0.00", never "-0.00".
    if (text == QLatin1String("-0.00")) text = QStringLiteral("0.00");
    if (!text.startsWith(QLatin1Char('-'))) text.prepend(QLatin1Char('+'));
    return text;
}

QString OpeningStatistics::line(const OpeningRecord& opening) const
{
    // The move texts of all 1,024 squares pairs made once: a display step writes every opening,
    // and a library holds tens of thousands of them.
    static const std::vector<QString> moves = [] {
        std::vector<QString> texts;
        texts.reserve(1024);
        // The position in the table is the word's ten square bits, so a lookup needs no further
        // arithmetic.
        for (std::uint16_t word = 0; word < 1024; ++word) texts.push_back(moveText(word) + QLatin1Char(' '));
        return texts;
    }();
    QString text;
    text.reserve(m_walkMoves * 7 + 80);
    // The mask strips the level, which would otherwise index past the table: 1448 becomes 424.
    for (int m = 0; m < m_walkMoves; ++m) text += moves[opening.moves[static_cast<std::size_t>(m)] & 1023u];
    text += QStringLiteral("  Played ") + QString::number(opening.played) + QStringLiteral(", Black Wins ") +
            QString::number(opening.blackWins) + QStringLiteral(", Draws ") + QString::number(opening.draws) +
            QStringLiteral(", White Wins ") + QString::number(opening.whiteWins) + QStringLiteral(", Strength ") +
            strengthText(opening.strength());
    return text;
}

QStringList OpeningStatistics::lines(OpeningOrder order) const
{
    QStringList out;
    out.reserve(static_cast<qsizetype>(m_openings.size()));
    if (order == OpeningOrder::Opening) {
        std::vector<std::size_t> shown(m_openings.size());
        std::iota(shown.begin(), shown.end(), std::size_t{0});
        // No two records compare equal here: their keys differ, and since all the words are of
        // trunk level, they differ in a square.
        std::sort(shown.begin(), shown.end(), [&](std::size_t a, std::size_t b) {
            return compareMoves(m_openings[a], m_openings[b], m_walkMoves) < 0;
        });
        for (std::size_t i : shown) out << line(m_openings[i]);
        return out;
    }
    // By 1 − strength written with two decimals, the strongest for Black first, then by the
    // line's text: strengths that show alike are equal, and "11-15 ..." comes before "9-14 ...".
    struct Keyed {
        int key; // hundredths of the text
        QString line;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(m_openings.size());
    for (const OpeningRecord& opening : m_openings) {
        const QString key = QString::number(1.0 - opening.strength(), 'f', 2);
        // Strengths 0.333 and 0.328 both give "0.67" and so the key 67, which leaves their order
        // to the text. Rounding is needed because the product with 100 may fall just beside the
        // whole number. Keys run from 0, all won by Black, to 200, all won by White.
        keyed.push_back({qRound(key.toDouble() * 100), line(opening)});
    }
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (a.key != b.key) return a.key < b.key;
        return a.line < b.line;
    });
    for (Keyed& k : keyed) out << std::move(k.line);
    return out;
}

std::size_t OpeningStatistics::KeyHash::operator()(const std::array<std::uint16_t, MaxMoves>& key) const
{
    // FNV-1a over the words.
    std::uint64_t h = 1469598103934665603ull;
    // Every slot is hashed, also those beyond the walked moves; take leaves these zero, so equal
    // lines hash alike.
    for (std::uint16_t w : key) {
        h ^= w;
        h *= 1099511628211ull;
    }
    return static_cast<std::size_t>(h);
}

QString OpeningStatistics::statement() const
{
    return gamesStatement(R"("Result", "Initial Position/Moves")");
}

QString OpeningStatistics::partStatement() const
{
    return gamesPartStatement(R"("Result", "Initial Position/Moves")");
}

std::optional<QString> OpeningStatistics::begin(Database& db)
{
    // Fixed for the whole walk, since keys of different lengths must not mix in one index.
    m_walkMoves = m_moves;
    m_openings.clear();
    m_index.clear();
    return m_scores.read(db);
}

std::optional<QString> OpeningStatistics::take(const WalkRow& row)
{
    const std::optional<int> score = m_scores.scoreOf(row.integer(0));
    if (!score) return std::nullopt;
    const QByteArrayView record = row.bytes(1);
    if (!hasStandardStartMoves(record)) return std::nullopt;

    std::array<std::uint16_t, MaxMoves> key{};
    int found = 0;
    // Halving drops an odd last byte: 7 bytes give 3 words.
    const qsizetype units = record.size() / 2;
    for (qsizetype u = 0; u < units && found < m_walkMoves; ++u) {
        const std::uint16_t word = recordUnit(record, u);
        // Words of other levels are passed over without ending the search, so a variation between
        // two trunk moves does not break the line.
        if (word / 1024 == TrunkLevel) key[static_cast<std::size_t>(found++)] = word;
    }
    // A game with fewer trunk moves than the walk asks for is not counted: with 3 moves asked, one
    // of 2 is left out.
    if (found < m_walkMoves) return std::nullopt;

    auto [at, added] = m_index.try_emplace(key, m_openings.size());
    if (added) {
        OpeningRecord opening;
        opening.moves = key;
        m_openings.push_back(opening);
    }
    // Taken only after the push_back, which may move the records and would leave an earlier
    // reference dangling.
    OpeningRecord& opening = m_openings[at->second];
    ++opening.played;
    if (*score == static_cast<int>(Score::Draw))
        ++opening.draws;
    else if (*score == static_cast<int>(Score::WhiteWin))
        ++opening.whiteWins;
    else if (*score == static_cast<int>(Score::BlackWin))
        ++opening.blackWins;
    return std::nullopt;
}

} // namespace cb
