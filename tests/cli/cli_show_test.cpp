// crownbook-cli show: the stored game as the game window shows it, and its failures.
#include "gamestorage.h"

#include "clirun.h"
#include "gametestsupport.h"
#include "librarytest.h"
#include "storagetestsupport.h"

#include <gtest/gtest.h>

namespace cb::test {
namespace {

class CliShow : public LibraryTest {};

TEST_F(CliShow, PrintsTheInformationAndTheMoveText)
{
    GameStorage storage(db());
    Documents docs(false);
    GameDocument& doc = docs.make();
    doc.setNotSpecifiedPlayer(*storage.notSpecifiedPlayer());
    ASSERT_TRUE(play(doc, "11-15 23-19 ( 22-18 ) 9-14"));
    doc.positionAtEntry(2);
    doc.Annotate("!", "the strongest reply");
    const qint64 oneill = *db().insert(R"sql(INSERT INTO "Players" ("Last Name", "First Name(s)") VALUES ('O''Neill', 'Sean'))sql");
    GameInformation info = doc.information();
    info.black = static_cast<int>(oneill);
    info.blackName = "O'Neill,Sean";
    info.date = 130745100;
    info.notes = "a quiet game";
    doc.applyInformation(info);
    ASSERT_FALSE(storage.save(doc, docs.prompter, docs.flags));
    db().close();

    const CliRun r = runCli({"show", m_library.path(), QString::number(doc.gameNumber())});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.toStdString(), "Game #1  - O'Neill,Sean v Not Specified\n"
                                   "Date: 12 March 1995\n"
                                   "Black: O'Neill,Sean\n"
                                   "White: Not Specified\n"
                                   "Notes: a quiet game\n"
                                   "Opening: The Rattlesnake\n"
                                   "\n"
                                   "[Date:12 March 1995 Black:O'Neill,Sean White:Not Specified] "
                                   "11-15 23-19! {the strongest reply} ( 22-18 ) 9-14 \n");
}

using FailureCase = CliFailureCase;

class CliShowFailures : public LibraryTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(CliShowFailures, ExitStatusAndMessage)
{
    db().close();
    QStringList arguments{"show"};
    // The parameter table is built before a fixture exists, so it can't hold the library's path;
    // "LIB" is replaced here, at run time.
    for (const QString& a : GetParam().arguments) arguments << (a == "LIB" ? m_library.path() : a);
    const CliRun r = runCli(arguments);
    EXPECT_EQ(r.code, GetParam().code);
    EXPECT_TRUE(r.err.contains(GetParam().message)) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
}

// Status 2 goes with a command line that can't be used, status 1 with a well-formed one whose
// library or game isn't there.
INSTANTIATE_TEST_SUITE_P(
    Runs, CliShowFailures,
    testing::Values(FailureCase{"unknownGame", {"LIB", "5"}, 1, "Game #5 is not in this library."},
                    FailureCase{"missingLibrary", {"/nonexistent/library.db", "1"}, 1, "does not exist"},
                    FailureCase{"noGameNumber", {"LIB"}, 2, "usage: crownbook-cli show LIBRARY GAME"},
                    FailureCase{"gameNumberNotANumber", {"LIB", "five"}, 2, "bad game number \"five\""},
                    FailureCase{"gameNumberZero", {"LIB", "0"}, 2, "bad game number \"0\""},
                    FailureCase{"negativeGameNumber", {"LIB", "-3"}, 2, "bad game number"},
                    FailureCase{"tooManyArguments", {"LIB", "1", "2"}, 2, "usage:"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace cb::test
