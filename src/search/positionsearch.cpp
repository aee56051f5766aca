#include "positionsearch.h"

#include "codecolumns.h"
#include "database.h"
#include "enginehandle.h"
#include "gamedocument.h"
#include "indexrow.h"
#include "recordtext.h"
#include "scans.h"
#include "squares.h"
#include "transaction.h"

#include <QLocale>
#include <QStringList>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

namespace cb {
namespace {

// The record texts of the games among ids, by GameID; games that no longer exist are absent.
std::optional<QString> readRecords(Database& db, const std::vector<std::int64_t>& ids,
                                   std::unordered_map<std::int64_t, QByteArray>& records)
{
    // The map holds one batch at a time, so memory does not grow with the length of the row.
    records.clear();
    if (ids.empty()) return std::nullopt;
    // The text ends inside the open bracket; the loop adds one placeholder per id and the bracket
    // is closed after it. Three ids give "IN (?, ?, ?)".
    QString sql = QStringLiteral(R"(SELECT "GameID", "Initial Position/Moves" FROM "Games" WHERE "GameID" IN ()");
    QVariantList values;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        sql += i == 0 ? QStringLiteral("?") : QStringLiteral(", ?");
        values << QVariant::fromValue<qint64>(ids[i]);
    }
    sql += QLatin1Char(')');
    std::optional<QSqlQuery> rows = db.select(sql, values);
    if (!rows) return db.lastError();
    while (rows->next()) records[rows->value(0).toLongLong()] = rows->value(1).toByteArray();
    return std::nullopt;
}

// Record texts are read for this many entries of the row at a time.
constexpr std::size_t RunUpBatch = 500;

// The moves of a record text as the game tree reads them: entry e (1 to count) is the e-th move
// word after the start header; past the last whole word the level is 0, as in the end entry.
class RecordMoves {
public:
    explicit RecordMoves(std::string_view record)
    {
        std::size_t at = 0;
        if (record.size() > 1 && static_cast<unsigned char>(record[0]) <= 1) at = RecordHeaderSize;
        if (at < record.size()) {
            m_words = reinterpret_cast<const unsigned char*>(record.data()) + at;
            m_count = static_cast<int>((record.size() - at) / 2);
        }
    }

    // Bits 10 to 15 of the word: the high byte without its two square bits.
    int level(int e) const { return e > m_count ? 0 : m_words[2 * e - 1] >> 2; }
    // The two squares of the word, (standard from − 1) + 32 × (standard to − 1).
    unsigned squares(int e) const { return (m_words[2 * e - 2] | (m_words[2 * e - 1] << 8)) & 1023u; }
    // The first entry after e whose level is not above e's: e's continuation when the levels are
    // equal, the end of e's line otherwise.
    int nextAtOrAbove(int e) const
    {
        const int l = level(e);
        int n = e + 1;
        while (level(n) > l) ++n;
        return n;
    }

private:
    const unsigned char* m_words = nullptr;
    int m_count = 0;
};

// Follows the run-up from its move k on, in the line whose next move is entry e: e or one of the
// alternatives written after it (each first move one level deeper than the one before) must
// play move k, and that move's own line goes on with the rest. The entry of the run-up's last
// move, or 0. A game may hold one move twice among the alternatives, so each that matches is
// tried; the lines of different alternatives do not overlap, and in a game without repeated
// alternatives at most one is followed at each move.
int followRunUp(const RecordMoves& moves, const std::vector<unsigned>& runUp, std::size_t k, int e)
{
    for (int c = e;; ++c) {
        if (moves.squares(c) == runUp[k]) {
            if (k + 1 == runUp.size()) return c;
            const int next = moves.nextAtOrAbove(c);
            if (moves.level(next) == moves.level(c)) {
                if (const int found = followRunUp(moves, runUp, k + 1, next)) return found;
            }
        }
        if (moves.level(c + 1) <= moves.level(c)) return 0; // no further alternative
    }
}

} // namespace

const char* notFoundMessage(SearchKind kind)
{
    switch (kind) {
    case SearchKind::Position:
        return "This position does not occur in any other games.";
    case SearchKind::RunUp:
        return "This run-up does not occur in any other games.";
    case SearchKind::Mask:
        return "This mask was not found in the scanned positions.";
    case SearchKind::Similar:
        return "No similar positions found in the scanned positions.";
    }
    // Reached only by a value that is none of the enumerators.
    return "";
}

std::vector<RunUpMove> runUpOf(const GameDocument& doc)
{
    std::vector<RunUpMove> moves;
    for (int e : doc.path()) {
        const MoveEntry& entry = doc.moves().entry(e);
        moves.push_back({entry.from, entry.to});
    }
    return moves;
}

QString SearchOutcome::hitList() const
{
    QStringList games;
    games.reserve(static_cast<qsizetype>(hits.size()));
    for (const SearchHit& hit : hits) games << QString::number(hit.game);
    return games.join(QLatin1Char(','));
}

// The entry is written as a character, not as digits: game 12 with entry 65 gives "|12/A".
QString SearchOutcome::plyList() const
{
    QString list;
    for (const SearchHit& hit : hits)
        list += QLatin1Char('|') + QString::number(hit.game) + QLatin1Char('/') +
                QChar(static_cast<char16_t>(hit.entry));
    return list;
}

// Can be smaller than the number of hits, since the position and run-up searches keep repeated
// entries of one game.
int SearchOutcome::distinctGames() const
{
    std::unordered_set<std::int64_t> games;
    for (const SearchHit& hit : hits) games.insert(hit.game);
    return static_cast<int>(games.size());
}

PositionSearch::PositionSearch(Database& db) : m_db(db), m_columns(&CodeColumns::of(db)) {}

PositionSearch::PositionSearch(Database& db, CodeColumns& columns) : m_db(db), m_columns(&columns) {}

SearchOutcome PositionSearch::findPosition(const Codes& codes)
{
    SearchOutcome outcome;
    RowReader reader(m_db);
    QByteArray bytes;
    if (!reader.read(codes, bytes)) {
        outcome.error = reader.error();
        return outcome;
    }
    forEachEntry(bytes, [&](const IndexEntry& e) {
        outcome.hits.push_back({e.game, e.entry});
        // Set as soon as the hit count gets to the limit, so a row of exactly 1200 entries sets it
        // too.
        outcome.limitReached = outcome.hits.size() >= static_cast<std::size_t>(MaxSearchHits);
        return !outcome.limitReached;
    });
    return outcome;
}

SearchOutcome PositionSearch::findRunUp(const Codes& codes, const std::vector<RunUpMove>& runUp)
{
    SearchOutcome outcome;
    // The row and the record texts of its games, read in batches, show one state of the
    // library (a caller that holds a transaction of its own already reads one).
    Transaction snapshot(m_db, Transaction::Kind::Snapshot);
    RowReader reader(m_db);
    QByteArray bytes;
    if (!reader.read(codes, bytes)) {
        outcome.error = reader.error();
        return outcome;
    }
    const RunUpWalk walk(runUp);
    if (walk.empty()) return outcome;
    std::vector<std::int64_t> games;
    forEachEntry(bytes, [&](const IndexEntry& e) {
        games.push_back(e.game);
        return true;
    });

    // The entries in the row's order, their record texts read a batch at a time.
    std::unordered_map<std::int64_t, QByteArray> records;
    std::vector<std::int64_t> ids;
    for (std::size_t start = 0; start < games.size(); start += RunUpBatch) {
        const std::size_t end = std::min(games.size(), start + RunUpBatch);
        ids.assign(games.begin() + static_cast<std::ptrdiff_t>(start), games.begin() + static_cast<std::ptrdiff_t>(end));
        std::sort(ids.begin(), ids.end());
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
        if (std::optional<QString> error = readRecords(m_db, ids, records)) {
            outcome.error = error;
            return outcome;
        }
        for (std::size_t i = start; i < end; ++i) {
            const auto record = records.find(games[i]);
            if (record == records.end()) continue;
            const int entry =
                walk.entryIn(std::string_view(record->second.constData(), static_cast<std::size_t>(record->second.size())));
            if (entry == 0) continue;
            outcome.hits.push_back({games[i], entry});
            if (outcome.hits.size() >= static_cast<std::size_t>(MaxSearchHits)) {
                outcome.limitReached = true;
                return outcome;
            }
        }
    }
    return outcome;
}

SearchOutcome PositionSearch::findMask(const PositionCodes& board, const ScanProgress& progress)
{
    return scan(Test::Mask, board, 0, progress);
}

SearchOutcome PositionSearch::findSimilar(const Codes& board, int threshold, const ScanProgress& progress)
{
    // The masks stay empty because the similarity test is given only the board's codes.
    return scan(Test::Similar, PositionCodes{board, {}}, threshold, progress);
}

// One pass over the code columns in stretches of ScanProgressRows rows: the rows of a stretch
// are marked by the vector loop, the "Games" bytes are read for the marked rows only, and the
// progress point follows each whole stretch. The pass runs in one read transaction, so the
// columns and the rows read for them show the same state of the library.
SearchOutcome PositionSearch::scan(Test test, const PositionCodes& board, int threshold,
                                   const ScanProgress& progress)
{
    SearchOutcome outcome;
    // A caller that holds a transaction of its own already reads one state of the library.
    Transaction snapshot(m_db, Transaction::Kind::Snapshot);
    // In a deferred SQLite transaction the state is fixed by the first read, not by BEGIN. This
    // small read therefore comes before the columns are refreshed.
    if (snapshot.ok() && !m_db.scalar(QStringLiteral(R"(SELECT 1 FROM "Positions" LIMIT 1)"))) {
        outcome.error = m_db.lastError();
        return outcome;
    }
    if (std::optional<QString> error = m_columns->refresh()) {
        outcome.error = error;
        return outcome;
    }
    const CodeColumns& columns = *m_columns;
    const std::size_t rows = columns.size();
    RowReader reader(m_db);
    // Grows in step with outcome.hits, one element per listed game, so its size serves as the hit
    // count.
    std::unordered_set<std::int64_t> found;
    std::uint8_t flags[ScanProgressRows];
    QByteArray bytes;
    for (std::size_t start = 0; start < rows; start += ScanProgressRows) {
        // The last stretch may be shorter: 2500 rows are taken as 1024, 1024 and 452.
        const std::size_t count = std::min<std::size_t>(ScanProgressRows, rows - start);
        const bool any =
            test == Test::Mask
                ? scan::markMask(columns.c1() + start, columns.c2() + start, columns.c3() + start, count, board, flags)
                : scan::markSimilar(columns.c1() + start, columns.c2() + start, columns.c3() + start, count,
                                    board.position, threshold, flags);
        for (std::size_t i = 0; any && i < count; ++i) {
            if (!flags[i]) continue;
            if (!reader.read(columns.codesAt(start + i), bytes)) {
                outcome.error = reader.error();
                return outcome;
            }
            forEachEntry(bytes, [&](const IndexEntry& e) {
                // insert reports whether the game is new, so a later row with the same game leaves
                // its first entry in place.
                if (found.insert(e.game).second) outcome.hits.push_back({e.game, e.entry});
                return found.size() < static_cast<std::size_t>(MaxSearchHits);
            });
            if (found.size() >= static_cast<std::size_t>(MaxSearchHits)) {
                outcome.limitReached = true;
                // Counts the rows ahead of the one that reached the limit: start 2048 and i 10
                // give 2058.
                outcome.examined = static_cast<std::int64_t>(start + i);
                return outcome;
            }
        }
        outcome.examined = static_cast<std::int64_t>(start + count);
        // A shorter last stretch makes no call: with 2500 rows the callback sees 1024 and 2048,
        // while examined ends at 2500. An empty callback lets the scan run through.
        if (progress && count == ScanProgressRows && !progress(outcome.examined, static_cast<int>(found.size()))) {
            outcome.interrupted = true;
            return outcome;
        }
    }
    return outcome;
}

RunUpWalk::RunUpWalk(const std::vector<RunUpMove>& runUp)
{
    m_squares.reserve(runUp.size());
    for (const RunUpMove& move : runUp) {
        const int from = standardFromLibrary(move.from);
        const int to = standardFromLibrary(move.to);
        if (from == 0 || to == 0) {
            m_squares.clear();
            return;
        }
        m_squares.push_back(static_cast<unsigned>(from - 1) + 32u * static_cast<unsigned>(to - 1));
    }
}

int RunUpWalk::entryIn(std::string_view record) const
{
    if (m_squares.empty()) return 0;
    const RecordMoves moves(record);
    // The trunk's first move: the root's continuation, entry 1 in every record a save writes.
    int first = 1;
    while (moves.level(first) > 1) ++first;
    if (moves.level(first) != 1) return 0;
    return followRunUp(moves, m_squares, 0, first);
}

int runUpEntry(std::string_view record, const std::vector<RunUpMove>& runUp)
{
    return RunUpWalk(runUp).entryIn(record);
}

std::optional<int> thresholdFromText(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    bool ok = false;
    double value = QLocale::c().toDouble(trimmed, &ok);
    if (!ok) value = QLocale::system().toDouble(trimmed, &ok);
    // A NaN would pass both range comparisons below and reach the cast to int, which is undefined
    // for it.
    if (!ok || !std::isfinite(value)) return std::nullopt;
    const double rounded = std::nearbyint(value);
    // The range is tested after rounding: 32767.4 is accepted as 32767, while 32767.5 rounds to
    // 32768 and gives nothing.
    if (rounded < -32768.0 || rounded > 32767.0) return std::nullopt;
    return static_cast<int>(rounded);
}

} // namespace cb
