/*
 * Pins down how an SQL script is cut into statements and that the schema script keeps clear of
 * engine-specific words. A table of cases feeds one parameterised test, which compares whole
 * lists, so order, trimming and dropped comments count as much as the cuts. The second test builds
 * the schema from two marker words and searches its text.
 */
#include "sqlscript.h"

#include <gtest/gtest.h>

#include <ostream>

namespace cb {
namespace {

struct ScriptCase {
    const char* name;
    const char* script;
    QStringList statements;
};

void PrintTo(const ScriptCase& c, std::ostream* os)
{
    *os << c.name;
}

class SqlStatementsTest : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(SqlStatementsTest, SplitsAtSemicolonsOutsideQuotesAndComments)
{
    EXPECT_EQ(sqlStatements(GetParam().script), GetParam().statements);
}

// A line comment goes but its newline stays, so the tokens around it cannot run together.
const ScriptCase scriptCases[] = {
    {"TwoStatements",
     "CREATE TABLE a (x);\nCREATE TABLE b (y);\n",
     {"CREATE TABLE a (x)", "CREATE TABLE b (y)"}},
    {"LastWithoutSemicolon", "SELECT 1;SELECT 2", {"SELECT 1", "SELECT 2"}},
    {"SemicolonInText", "INSERT INTO t VALUES ('a;b');", {"INSERT INTO t VALUES ('a;b')"}},
    {"DoubledApostrophe", "INSERT INTO t VALUES ('it''s; fine');", {"INSERT INTO t VALUES ('it''s; fine')"}},
    {"SemicolonInName", "CREATE TABLE \"odd;name\" (x);", {"CREATE TABLE \"odd;name\" (x)"}},
    {"LineComment", "-- one; two\nSELECT 1; -- three;\n", {"SELECT 1"}},
    {"CommentInsideStatement", "SELECT 1 -- why; not\n + 2;", {"SELECT 1 \n + 2"}},
    {"BlockComment", "/* a; b */ SELECT 1;", {"SELECT 1"}},
    {"DashesInText", "SELECT '--x';", {"SELECT '--x'"}},
    {"OnlyComments", "-- nothing here;\n/* nor; here */\n", {}},
    {"EmptyStatements", ";;  ;\n", {}},
};

// GoogleTest builds test names from this, so case names must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, SqlStatementsTest, ::testing::ValuesIn(scriptCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SchemaScript, NamesNoEngineOutsideItsTwoWords)
{
    // The markers contain none of the words refused below, so a hit comes from the schema text
    // itself.
    const SchemaDialect marked{"<KEY>", "<BYTES>"};
    const QString script = schemaScript(marked);
    ASSERT_FALSE(script.isEmpty());
    EXPECT_FALSE(script.contains('@'));
    for (const char* word : {"AUTOINCREMENT", "BLOB", "iif", "isnull", "IFNULL", "[", "&"})
        EXPECT_FALSE(script.contains(word, Qt::CaseInsensitive)) << word;
}

} // namespace
} // namespace cb
