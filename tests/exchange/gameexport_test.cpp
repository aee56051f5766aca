// The game export's data from the library and the settings file: the fundamental result of the
// Result tag (values bound), the names and the current move of the export input, and the
// settings read with the export's own defaults.
#include "gameexport.h"

#include "fen.h"
#include "gamestorage.h"
#include "gametestsupport.h"
#include "librarytest.h"
#include "rowname.h"
#include "settingsfile.h"
#include "storagetestsupport.h"

#include <QFile>

#include <gtest/gtest.h>

namespace cb::test {
namespace {

struct ResultCase {
    const char* name;
    const char* result;
    const char* fundamental; // nullptr: an error is expected
    const char* error = "";  // the error, when expected
};

void PrintTo(const ResultCase& row, std::ostream* out)
{
    *out << row.name;
}

class FundamentalResult : public LibraryTest, public testing::WithParamInterface<ResultCase> {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        // Results a user or an import added, next to the template's fundamental four.
        for (const auto& [text, score] :
             std::vector<std::pair<QString, QVariant>>{{"Black won on time", 2},
                                                       {"Smith's win", 4},
                                                       {"*", QVariant()},
                                                       {"Odd", 9},
                                                       {"No score", QVariant()}}) {
            ASSERT_TRUE(db().execute(
                R"(INSERT INTO "Results" ("Result Description", "Category") VALUES (?, 1))", {text}));
            if (!score.isNull() || text == "No score") {
                ASSERT_TRUE(
                    db().execute(R"(UPDATE "Results" SET "Result Score" = ? WHERE "Result Description" = ?)",
                                 {score, text}));
            }
        }
    }
};

TEST_P(FundamentalResult, IsTheCategoryZeroRowOfTheSameScore)
{
    const ResultCase& c = GetParam();
    std::string out = "unchanged";
    const std::optional<QString> error = fundamentalResult(db(), c.result, out);
    if (c.fundamental) {
        ASSERT_FALSE(error) << error->toStdString();
        EXPECT_EQ(out, c.fundamental);
    } else {
        ASSERT_TRUE(error);
        EXPECT_EQ(error->toStdString(), c.error);
        EXPECT_EQ(out, "unchanged");
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Results, FundamentalResult, testing::Values(
    ResultCase{"blackWin", "1-0", "1-0"},
    ResultCase{"draw", "1/2-1/2", "1/2-1/2"},
    ResultCase{"whiteWin", "0-1", "0-1"},
    ResultCase{"userResultCountingAsABlackWin", "Black won on time", "1-0"},
    ResultCase{"apostropheInTheText", "Smith's win", "0-1"},
    // "*" as an import adds it gets no score: it counts as no result, which PDN writes "*".
    ResultCase{"unfinishedGame", "*", "*"},
    ResultCase{"noResult", "", "*"},
    ResultCase{"textInNoRow", "Adjourned", nullptr, "The result \"Adjourned\" is not in the Results table."},
    ResultCase{"rowWithoutScore", "No score", nullptr, "The result \"No score\" has no score in the Results table."},
    ResultCase{"scoreOfNoFundamentalResult", "Odd", nullptr, "No fundamental result has the score 9 of the result \"Odd\"."}
), RowName{});
// clang-format on

class ExportInput : public LibraryTest {};

TEST_F(ExportInput, NamesComeFromThePlayersRowsAndTheCurrentMoveIsMarked)
{
    GameStorage storage(db());
    Documents docs(false);
    GameDocument& doc = docs.make();
    doc.setNotSpecifiedPlayer(*storage.notSpecifiedPlayer());
    Position start;
    ASSERT_FALSE(parseFen("W:W21-32:B1-12", start));
    ASSERT_FALSE(doc.setStartPosition(start));
    ASSERT_TRUE(play(doc, "23-19 ( 22-18 ) 11-15"));
    const qint64 smith =
        *db().insert(R"sql(INSERT INTO "Players" ("Last Name", "First Name(s)") VALUES ('Smith', 'J'))sql");
    GameInformation info = doc.information();
    info.white = static_cast<int>(smith);
    info.whiteName = "Smith,J";
    info.result = "0-1";
    doc.applyInformation(info);
    // The player's row is edited after the document took its name.
    ASSERT_TRUE(
        db().execute(R"sql(UPDATE "Players" SET "First Name(s)" = 'John' WHERE "PlayerID" = ?)sql", {smith}));
    doc.positionAtEntry(2);

    GameExportInput input;
    ASSERT_FALSE(gameExportInput(db(), doc, true, input));
    EXPECT_FALSE(input.blackSpecified);
    EXPECT_EQ(input.blackName, "Not Specified");
    EXPECT_TRUE(input.whiteSpecified);
    EXPECT_EQ(input.whiteName, "Smith,John");
    EXPECT_EQ(input.fundamentalResult, "0-1");
    ASSERT_TRUE(input.start);
    EXPECT_EQ(toFen(*input.start), toFen(start));
    EXPECT_EQ(input.currentBoard, doc.board());
    ASSERT_EQ(input.moves.size(), 3u);
    EXPECT_EQ(input.moves[0].text, "23-19");
    EXPECT_EQ(input.moves[1].level, 2);
    EXPECT_EQ((std::vector<bool>{input.moves[0].current, input.moves[1].current, input.moves[2].current}),
              (std::vector<bool>{false, true, false}));

    // The informal style needs no fundamental result, so an unknown result text is no error there.
    info.result = "Adjourned";
    doc.applyInformation(info);
    EXPECT_FALSE(gameExportInput(db(), doc, false, input));
    EXPECT_TRUE(gameExportInput(db(), doc, true, input));
}

struct SettingsCase {
    const char* name;
    const char* ini;
    GameExportOptions options;
    const char* wordProcessor;
    const char* blackMan;
    bool applyBorder;
};

void PrintTo(const SettingsCase& row, std::ostream* out)
{
    *out << row.name;
}

class ExportSettingsRead : public LibraryTest, public testing::WithParamInterface<SettingsCase> {};

TEST_P(ExportSettingsRead, UsesTheExportsOwnDefaults)
{
    const SettingsCase& c = GetParam();
    const QString path = m_library.file(QStringLiteral("crownb2.ini"));
    QFile ini(path);
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write(c.ini);
    ini.close();
    ScriptedPrompter prompter;
    const ExportSettings s = ExportSettings::read(SettingsFile(path, prompter));
    EXPECT_EQ(s.options.pdnStyle, c.options.pdnStyle);
    EXPECT_EQ(s.options.includeBoard, c.options.includeBoard);
    EXPECT_EQ(s.options.includeMoveNumbers, c.options.includeMoveNumbers);
    EXPECT_EQ(s.wordProcessor.toStdString(), c.wordProcessor);
    EXPECT_EQ(s.font.blackMan, c.blackMan);
    EXPECT_EQ(s.font.applyBorder, c.applyBorder);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Settings, ExportSettingsRead, testing::Values(
    // The defaults the Options dialog shows: informal, with the board and the move numbers.
    SettingsCase{"noKeys", "[Settings]\r\n", {false, true, true}, "xdg-open", "a", true},
    SettingsCase{"numericValues",
                 "[Settings]\r\nPGN=2\r\nIncludeBoard=1\r\nIncludeMoveNumbers=yes\r\nWordProcessor=/opt/My Editor/edit\r\n",
                 {true, true, false}, "/opt/My Editor/edit", "a", true},
    SettingsCase{"checkerFontSection",
                 "[Settings]\r\nIncludeMoveNumbers=0.5\r\n[CheckerFont]\r\nBlackMan=m\r\nApplyBorder=0\r\n",
                 {false, true, true}, "xdg-open", "m", false}
), RowName{});
// clang-format on

} // namespace
} // namespace cb::test
