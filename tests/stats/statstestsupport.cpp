/*
 * Builds the encoded record of a game from a readable move text and inserts the rows the
 * statistics tests read. A record is an optional start header, two bytes for each move and a last
 * byte with the number of trunk moves. The insert helpers fail the running test with the engine's
 * message when a statement fails, but let it go on.
 */
#include "statstestsupport.h"

#include <gtest/gtest.h>

#include <charconv>
#include <string>
#include <vector>

namespace cb::test {

namespace {

// Appends each move as 16 bits, low byte first, and adds the moves at level 1 to trunk. Each move
// word needs a "-" or "x" between its two numbers.
void appendWords(QByteArray& out, std::string_view moves, int& trunk)
{
    int level = 1;
    std::size_t at = 0;
    while (at < moves.size()) {
        // The last word has no space after it: find gives npos, which min cuts to the end of the
        // text.
        const std::size_t end = std::min(moves.find(' ', at), moves.size());
        const std::string_view word = moves.substr(at, end - at);
        at = end + 1;
        // Two spaces in a row give an empty word.
        if (word.empty()) continue;
        if (word == "(") {
            ++level;
            continue;
        }
        if (word == ")") {
            --level;
            continue;
        }
        const std::size_t sep = word.find_first_of("-x");
        int from = 0;
        int to = 0;
        std::from_chars(word.data(), word.data() + sep, from);
        std::from_chars(word.data() + sep + 1, word.data() + word.size(), to);
        // Five bits for each square, counted from 0, with the level above them. For 11-15 on the
        // trunk this is 10 + 32 * 14 + 1024 = 1482, stored as the bytes CA 05; levels up to 63
        // fit.
        const int value = (from - 1) + 32 * (to - 1) + 1024 * level;
        out += static_cast<char>(value & 0xff);
        out += static_cast<char>(value >> 8);
        if (level == 1) ++trunk;
    }
}

void appendCode(QByteArray& out, std::int32_t code)
{
    // Unsigned, so that a negative code shifts in zeros. The low byte goes first: 258 becomes 02
    // 01 00 00.
    const auto bits = static_cast<std::uint32_t>(code);
    for (int b = 0; b < 4; ++b) out += static_cast<char>((bits >> (8 * b)) & 0xff);
}

qint64 inserted(Database& db, const QString& sql, const QVariantList& values)
{
    const std::optional<qint64> key = db.insert(sql, values);
    EXPECT_TRUE(key) << db.lastError().toStdString();
    // A failed insert gives key 0 after the failure is recorded.
    return key.value_or(0);
}

} // namespace

QByteArray recordOf(std::string_view moves)
{
    QByteArray out;
    int trunk = 0;
    appendWords(out, moves, trunk);
    // The count covers the trunk alone: "11-15 ( 9-14 ) 23-19" stores three moves and ends with 2.
    out += static_cast<char>(trunk);
    return out;
}

QByteArray setUpRecordOf(int side, const Codes& start, std::string_view moves)
{
    QByteArray out;
    // The header takes 13 bytes: one for the side and four for each of the three codes.
    out += static_cast<char>(side);
    appendCode(out, start.c1);
    appendCode(out, start.c2);
    appendCode(out, start.c3);
    int trunk = 0;
    appendWords(out, moves, trunk);
    out += static_cast<char>(trunk);
    return out;
}

qint64 addPlayer(Database& db, const QString& last, const QVariant& first)
{
    // The raw string needs its own delimiter, because the column name "First Name(s)" contains the
    // two characters that would end a plain one.
    return inserted(db, QStringLiteral(R"sql(INSERT INTO "Players" ("Last Name", "First Name(s)") VALUES (?, ?))sql"),
                    {last, first});
}

qint64 addEvent(Database& db, const QString& description)
{
    return inserted(db, QStringLiteral(R"(INSERT INTO "Events" ("Event Description") VALUES (?))"), {description});
}

qint64 addResult(Database& db, const QString& description, int score, int category)
{
    return inserted(db,
                    QStringLiteral(R"(INSERT INTO "Results" ("Result Description", "Result Score", "Category") VALUES (?, ?, ?))"),
                    {description, score, category});
}

qint64 addGame(Database& db, const QVariant& black, const QVariant& white, const QVariant& result,
               const QByteArray& record, std::int32_t date, const QVariant& event)
{
    // Values are bound by position, so the record comes last here although it precedes date and
    // event in the parameters.
    return inserted(db,
                    QStringLiteral(R"(INSERT INTO "Games" ("Player1", "Player2", "Result", "Date", "Event", )"
                                   R"("Initial Position/Moves") VALUES (?, ?, ?, ?, ?, ?))"),
                    {black, white, result, date, event, record});
}

void addPosition(Database& db, const Codes& codes)
{
    EXPECT_TRUE(db.execute(
        QStringLiteral(R"(INSERT INTO "Positions" ("Position1to4", "Position5to8", "Position9to12", "Games") VALUES (?, ?, ?, ?))"),
        {codes.c1, codes.c2, codes.c3, QByteArray(4, '\0')}))
        << db.lastError().toStdString();
}

} // namespace cb::test
