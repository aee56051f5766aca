// Statements run through the engine's own interface or through QtSql store the same values
// with the same types, report the engine's message on failure, and the saves written through
// them leave the same library either way.
#include "enginestatement.h"

#include "gamestorage.h"
#include "librarytest.h"
#include "storagetestsupport.h"

#include <gtest/gtest.h>

namespace cb::test {
namespace {

using Value = EngineStatement::Value;

// Each case runs through both interfaces.
class EngineStatementTest : public LibraryTest, public ::testing::WithParamInterface<bool> {
protected:
    // The choice of interface is a static switch of EngineStatement, not a setting of one
    // statement, so it is made after the base class has set up the library and holds until
    // something sets it again.
    void SetUp() override
    {
        LibraryTest::SetUp();
        EngineStatement::useEngineInterface(GetParam());
    }
    void TearDown() override
    {
        // Back to the engine's own interface before the base class tears down, because the switch
        // would otherwise carry over into later tests. One test also leaves it on the opposite of
        // its parameter.
        EngineStatement::useEngineInterface(true);
        LibraryTest::TearDown();
    }
};

TEST_P(EngineStatementTest, StoresEachKindOfValueWithItsType)
{
    // SQLite's own types of stored values; a server's columns have one type each.
    CB_SQLITE_ONLY(m_library);
    ASSERT_TRUE(db().execute("CREATE TABLE \"Values\" (\"v\")"));
    EngineStatement insert(db(), R"(INSERT INTO "Values" ("v") VALUES (?))");
    ASSERT_TRUE(insert.ok());
    // The literal is split after \x9C because a hex escape takes in every hex digit that follows,
    // and the b and e of "ber" are hex digits.
    const std::string text = "O'Neill \xC3\x9C"
                             "ber";
    // The length is given because the bytes hold a zero; without it the string would end after
    // "a".
    const std::string bytes("a\0b\xFF", 4);
    for (const Value& v : {Value::null(), Value::of(-5), Value::of(std::int64_t{1} << 40), Value::text(text),
                           Value::text(""), Value::blob(bytes), Value::key(QVariant()), Value::key(QVariant(7))})
        ASSERT_TRUE(insert.run({v})) << db().lastError().toStdString();
    // One prepared statement ran for eight values in a new table, so the row ids are 1 to 8.
    EXPECT_EQ(insert.lastInsertId(), 8);
    EXPECT_EQ(rows(db(), R"(SELECT typeof("v"), quote("v") FROM "Values" ORDER BY rowid)"),
              (std::vector<std::string>{"null|NULL", "integer|-5", "integer|1099511627776", "text|'O''Neill Über'",
                                        "text|''", "blob|X'610062FF'", "null|NULL", "integer|7"}));
}

TEST_P(EngineStatementTest, GivesTheFirstColumnOfTheFirstRow)
{
    EngineStatement find(db(), R"(SELECT "ResultID" FROM "Results" WHERE "Result Description" = ? ORDER BY 1)");
    QVariant first;
    ASSERT_TRUE(find.run({Value::text("1-0")}, &first));
    EXPECT_EQ(first.toLongLong(), db().scalar(R"(SELECT min("ResultID") FROM "Results" WHERE "Result Description" = '1-0')")
                                      ->toLongLong());
    // The variable still holds the number found by the run before. A run that finds no row
    // succeeds and has to set it to null, not leave the old number.
    ASSERT_TRUE(find.run({Value::text("no such result")}, &first));
    EXPECT_TRUE(first.isNull());
}

TEST_P(EngineStatementTest, AFailureGivesTheEnginesMessage)
{
    failInsertsInto(db(), "Sites", "no room for sites");
    EngineStatement insert(db(), R"(INSERT INTO "Sites" ("Site Description") VALUES (?))");
    EXPECT_FALSE(insert.run({Value::text("Leeds")}));
    EXPECT_EQ(db().lastError().toStdString(), "no room for sites");
    EXPECT_EQ(count(db(), "Sites", R"("Site Description" = 'Leeds')"), 0);

    EngineStatement wrong(db(), R"(SELECT "No Such Column" FROM "Sites")");
    EXPECT_FALSE(wrong.ok());
    EXPECT_FALSE(wrong.run({}));
}

TEST_P(EngineStatementTest, SavesLeaveTheSameLibraryThroughEitherInterface)
{
    // SQLite's own types of stored values; a server's columns have one type each.
    CB_SQLITE_ONLY(m_library);
    Documents docs{false};
    // Runs once per interface with the same arguments for each game, which the comparison needs.
    // An ASSERT in here leaves the lambda, not the test.
    auto saveGames = [&docs](Database& into) {
        ASSERT_TRUE(into.execute(R"(INSERT INTO "Sites" ("Site Description") VALUES ('Leeds'))"));
        GameStorage storage(into);
        for (int g = 0; g < 6; ++g) {
            GameDocument& doc = docs.make();
            doc.setNotSpecifiedPlayer(storage.notSpecifiedPlayer().value_or(0));
            addRandomGame(doc, static_cast<std::uint64_t>(g), 30 + g, 2);
            GameInformation info = doc.information();
            // The remainders by 2 and 3 pair up differently in each of the six games. Game 3 has a
            // round, no site and an unknown result; game 4 has no round, a site and "1-0".
            info.round = g % 2 == 0 ? "" : "round " + std::to_string(g);
            info.notes = "notes with 'quotes' \xC3\xA9";
            info.site = g % 3 == 0 ? "" : "Leeds";
            info.result = g % 2 == 0 ? "1-0" : "no such result";
            doc.applyInformation(info);
            ASSERT_FALSE(storage.save(doc, docs.prompter, docs.flags));
        }
    };
    saveGames(db());
    // The second library is made and filled with the other interface in force; TearDown sets the
    // switch back.
    EngineStatement::useEngineInterface(!GetParam());
    TempLibrary other;
    ASSERT_TRUE(other.ok());
    saveGames(other.db());
    for (const char* sql : {R"(SELECT *, typeof("Round/Game"), typeof("Notes"), typeof("Initial Position/Moves"),
                                      typeof("Site"), typeof("Result") FROM "Games" ORDER BY 1)",
                            R"(SELECT *, typeof("Comment") FROM "Move Comments" ORDER BY 1, 2)",
                            R"(SELECT *, typeof("Quality") FROM "Move Qualities" ORDER BY 1, 2)",
                            R"(SELECT * FROM "Positions" ORDER BY 1, 2, 3)"})
        EXPECT_EQ(rows(db(), sql), rows(other.db(), sql)) << sql;
    // Two empty libraries would compare equal too, so the games are counted.
    EXPECT_EQ(count(db(), "Games"), 6);
}

INSTANTIATE_TEST_SUITE_P(Interfaces, EngineStatementTest, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "Engine" : "QtSql"); });

} // namespace
} // namespace cb::test
