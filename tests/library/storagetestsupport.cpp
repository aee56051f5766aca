/*
 * Builds repeatable game documents for storage tests, reads the database back as plain values, and
 * puts the database into states that are hard to reach otherwise. The random games draw on one
 * seeded generator, so a seed and its arguments fix the sequence of numbers drawn. Helpers that
 * return a value report failure with EXPECT and hand back a fallback, because ASSERT needs a void
 * function. The void ones use ASSERT, which leaves only the helper itself, so a caller carries on
 * unless it checks.
 */
#include "storagetestsupport.h"

#include "fen.h"
#include "gametestsupport.h"
#include "movegen.h"
#include "positionindex.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <gtest/gtest.h>

namespace cb::test {
namespace {

// The multiplication wraps modulo 2^64, which is well defined for unsigned types. Dropping 33 bits
// leaves 31, so the result fits an int and lies in 0..bound-1; bound must be positive.
struct Lcg {
    std::uint64_t state;
    int next(int bound)
    {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<int>((state >> 33) % static_cast<std::uint64_t>(bound));
    }
};

// Plays up to `plies` random legal moves from the current entry, annotating some of them.
void playOn(GameDocument& doc, Lcg& rng, int plies)
{
    for (int i = 0; i < plies && !doc.moves().isFull(); ++i) {
        MoveList legal;
        generateMoves(doc.position(), legal);
        if (legal.size == 0) return;
        const auto result = enterLegal(doc, rng.next(legal.size));
        ASSERT_TRUE(result == GameDocument::ClickResult::Moved || result == GameDocument::ClickResult::Followed);
        const int n = doc.currentEntry();
        const MoveEntry& e = doc.moves().entry(n);
        // Entries without a new note get their own marker and comment passed back, so following an
        // existing move keeps its annotations. Entry 28 gets both a marker and a note, entry 8
        // only a note.
        const std::string marker = n % 7 == 0 ? "!?" : e.marker;
        const std::string comment = n % 4 == 0 ? "note on " + e.text + " at " + std::to_string(n) : e.comment;
        doc.Annotate(marker, comment);
    }
}

std::string cell(const QVariant& v)
{
    if (v.isNull()) return "NULL";
    if (v.typeId() == QMetaType::QByteArray) return v.toByteArray().toHex().toStdString();
    return v.toString().toStdString();
}

} // namespace

GameDocument& Documents::make()
{
    // Each document has its own heap allocation, so references handed out earlier survive growth
    // of the container.
    m_docs.push_back(std::make_unique<GameDocument>(prompter, flags));
    return *m_docs.back();
}

void addRandomGame(GameDocument& doc, std::uint64_t seed, int plies, int variations)
{
    Lcg rng{seed};
    playOn(doc, rng, plies);
    for (int v = 0; v < variations && doc.moveCount() > 1; ++v) {
        // Branch before a random move of the game: the first move entered there is either that
        // move again (followed) or a new alternative to it.
        doc.positionAtEntry(rng.next(doc.moveCount()));
        // With plies = 30 each variation adds up to 10 moves; below 3 plies the variations add
        // none.
        playOn(doc, rng, plies / 3);
    }
}

void addKingWalk(GameDocument& doc, int trunk)
{
    Position start;
    ASSERT_FALSE(parseFen("B:WK32:BK1", start));
    ASSERT_FALSE(doc.setStartPosition(start));
    // Four moves bring both kings back to their starting squares, so any trunk length stays legal.
    // A trunk of 6 ends with 1-6, 32-27 again.
    static const char* const cycle[] = {"1-6", "32-27", "6-1", "27-32"};
    for (int i = 0; i < trunk; ++i) ASSERT_TRUE(play(doc, cycle[i % 4])) << "move " << i + 1;
}

// Joins the cells of a row with '|', blobs as lower-case hex. A failed query also yields an empty
// vector, but marks the test as failed.
std::vector<std::string> rows(Database& db, const QString& sql, const QVariantList& values)
{
    std::vector<std::string> out;
    std::optional<QSqlQuery> q = db.select(sql, values);
    EXPECT_TRUE(q) << db.lastError().toStdString();
    if (!q) return out;
    while (q->next()) {
        std::string line;
        for (int i = 0; i < q->record().count(); ++i) {
            if (i > 0) line += '|';
            line += cell(q->value(i));
        }
        out.push_back(line);
    }
    return out;
}

int count(Database& db, const QString& table, const QString& where, const QVariantList& values)
{
    QString sql = QStringLiteral("SELECT count(*) FROM %1").arg(quotedName(table));
    // The condition goes into the SQL as written; its placeholders are filled from values in
    // order.
    if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where;
    const std::optional<QVariant> n = db.scalar(sql, values);
    EXPECT_TRUE(n) << db.lastError().toStdString();
    // -1 keeps a failed query distinct from a count of zero.
    return n ? n->toInt() : -1;
}

QByteArray indexBytes(Database& db, const Codes& codes)
{
    const std::optional<QVariant> bytes = db.scalar(
        QStringLiteral(R"(SELECT "Games" FROM "Positions" WHERE "Position1to4" = ? AND "Position5to8" = ? )"
                       R"(AND "Position9to12" = ?)"),
        {codes.c1, codes.c2, codes.c3});
    EXPECT_TRUE(bytes) << db.lastError().toStdString();
    return bytes ? bytes->toByteArray() : QByteArray();
}

std::vector<IndexedEntry> indexEntriesOf(Database& db, std::int64_t gameId)
{
    std::vector<IndexedEntry> out;
    std::optional<QSqlQuery> q = db.select(
        QStringLiteral(R"(SELECT "Position1to4", "Position5to8", "Position9to12", "Games" FROM "Positions")"));
    EXPECT_TRUE(q) << db.lastError().toStdString();
    if (!q) return out;
    // An index record is four bytes: three for the game, one for the entry. Taking the prefix from
    // PositionIndex::entry keeps this search in step with the real encoding.
    const QByteArray id = PositionIndex::entry(gameId, 0).left(3);
    while (q->next()) {
        const QByteArray games = q->value(3).toByteArray();
        EXPECT_EQ(games.size() % 4, 0);
        for (qsizetype i = 0; i + 4 <= games.size(); i += 4) {
            if (games.mid(i, 3) != id) continue;
            out.push_back({{q->value(0).toInt(), q->value(1).toInt(), q->value(2).toInt()},
                           static_cast<unsigned char>(games[i + 3])});
        }
    }
    return out;
}

void setNextGameId(Database& db, std::int64_t next)
{
    if (db.onServer()) {
        // The false argument makes the sequence hand out next itself, not next + 1.
        ASSERT_TRUE(db.execute(R"(SELECT setval(pg_get_serial_sequence('"Games"', 'GameID'), ?, false))",
                               {QVariant::fromValue(next)}))
            << db.lastError().toStdString();
        return;
    }
    // SQLite stores the last id used, hence next - 1: for 100 it holds 99. Deleting and inserting
    // also works when the table has no sequence row yet.
    ASSERT_TRUE(db.execute(R"(DELETE FROM sqlite_sequence WHERE name = 'Games')"));
    ASSERT_TRUE(db.execute(R"(INSERT INTO sqlite_sequence (name, seq) VALUES ('Games', ?))",
                           {QVariant::fromValue(next - 1)}))
        << db.lastError().toStdString();
}

// Makes inserts that meet the condition fail with the message. Both are pasted into the SQL
// unescaped, so the message must not contain a single quote. The trigger is not dropped here and
// stays in force after the call.
void failInsertsInto(Database& db, const QString& table, const QString& message, const QString& condition)
{
    // Numbering across calls keeps the names distinct, so several failures can be set up in one
    // database.
    static int serial = 0;
    if (db.onServer()) {
        const QString function = QStringLiteral("injected failure %1").arg(++serial);
        // PL/pgSQL needs a boolean after IF, and the integer 1 that SQLite accepts is not one.
        const QString test = condition == QLatin1String("1") ? QStringLiteral("TRUE") : condition;
        ASSERT_TRUE(db.execute(QStringLiteral("CREATE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                                              "IF %2 THEN RAISE EXCEPTION '%3'; END IF; RETURN NEW; END $$")
                                   .arg(quotedName(function), test, message)))
            << db.lastError().toStdString();
        ASSERT_TRUE(db.execute(QStringLiteral("CREATE TRIGGER %1 BEFORE INSERT ON %2 FOR EACH ROW EXECUTE FUNCTION %1()")
                                   .arg(quotedName(function), quotedName(table))))
            << db.lastError().toStdString();
        return;
    }
    const QString sql = QStringLiteral("CREATE TRIGGER \"injected failure %1\" BEFORE INSERT ON %2 WHEN %3 "
                                       "BEGIN SELECT RAISE(ABORT, '%4'); END")
                            .arg(++serial)
                            .arg(quotedName(table), condition, message);
    ASSERT_TRUE(db.execute(sql)) << db.lastError().toStdString();
}

} // namespace cb::test
