// Libraries out to PDN: every game or the listed ones in their order, in the standard form,
// read back by the import into another library as the same games; the games that cannot be
// read, a stop between games and a write that fails.
#include "pdnlibraryexport.h"

#include "gameexport.h"
#include "libraryimportsink.h"
#include "librarytest.h"
#include "recordingprogress.h"
#include "scriptedprompter.h"
#include "sessionflags.h"
#include "templibrary.h"

#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>

#include <gtest/gtest.h>

namespace cb::test {
namespace {

// Games with what a library can hold: variations side by side and nested, comments with line
// breaks and a "}", markers, a set-up start, a multiple capture, a site, names that the import
// takes apart in different ways, a Windows-1252 byte and escaped quotes.
const std::string Games =
    "[Event \"Open\"][Site \"Glasgow\"][Date \"1995.05.21\"][Round \"3\"][Black \"Fortman R.L.\"]"
    "[White \"W.F. Ryan\"][Result \"1-0\"]\n"
    "1. 11-15 $1 {good} (9-14 ;a } b\n22-17 (23-18)) (10-14) 23-19 {two\nlines} 2. 8-11 22-17 1-0\n"
    "[Event \"The \\\"Cup\\\"\"][Black \"M\xFCller, J\"][White \"Smith\"][Result \"0-1\"]"
    "[SetUp \"1\"][FEN \"W:W26:B22,14,6\"]\n1... 26x17x10x1 0-1\n"
    "[Result \"*\"] 1. 9-14 22-17 (21-17?!) *\n";

// Flattens a query result into one string per row, with the columns joined by "|", so that the
// contents of two libraries can be compared with one ==. A query that fails is reported as a test
// failure and gives an empty list.
std::vector<std::string> rowsOf(Database& db, const char* sql)
{
    std::vector<std::string> out;
    std::optional<QSqlQuery> q = db.select(QString::fromUtf8(sql));
    EXPECT_TRUE(q) << db.lastError().toStdString();
    while (q && q->next()) {
        std::string row;
        // NULL is spelled out so that it differs from an empty text, which leaves nothing between
        // its bars. Byte arrays go in as hex, because they need not be valid text and a conversion
        // could make different bytes look the same.
        for (int i = 0; i < q->record().count(); ++i)
            row += (i ? "|" : "") + (q->value(i).isNull()                             ? std::string("NULL")
                                     : q->value(i).typeId() == QMetaType::QByteArray ? q->value(i).toByteArray().toHex().toStdString()
                                                                                     : q->value(i).toString().toStdString());
        out.push_back(row);
    }
    return out;
}

// What the round trip must keep, game by game in number order.
const char* const GameRows =
    R"sql(SELECT g."Initial Position/Moves", e."Event Description", s."Site Description", g."Date", )sql"
    R"sql(g."Round/Game", pb."Last Name", pb."First Name(s)", pw."Last Name", pw."First Name(s)", )sql"
    R"sql(r."Result Description" FROM "Games" g LEFT JOIN "Events" e ON e."EventID" = g."Event" )sql"
    R"sql(LEFT JOIN "Sites" s ON s."SiteID" = g."Site" LEFT JOIN "Results" r ON r."ResultID" = g."Result" )sql"
    R"sql(LEFT JOIN "Players" pb ON pb."PlayerID" = g."Player1" )sql"
    R"sql(LEFT JOIN "Players" pw ON pw."PlayerID" = g."Player2" ORDER BY g."GameID")sql";
// Games are counted from the smallest GameID of their own library, so the rows match even where
// the two libraries number from different starts: IDs 5, 6 and 7 give 0, 1 and 2.
const char* const CommentRows =
    R"(SELECT g."GameID" - (SELECT min("GameID") FROM "Games"), c."Number", c."Comment" FROM "Move Comments" c )"
    R"(JOIN "Games" g ON g."GameID" = c."GameID" ORDER BY 1, 2)";
// Numbered from the smallest GameID as the comment rows are. ORDER BY 1, 2 sorts by game and then
// by position, since SQL promises no row order without it.
const char* const MarkerRows =
    R"(SELECT g."GameID" - (SELECT min("GameID") FROM "Games"), c."Number", c."Quality" FROM "Move Qualities" c )"
    R"(JOIN "Games" g ON g."GameID" = c."GameID" ORDER BY 1, 2)";

// Adds to the library fixture the two directions of the round trip, text into a given library and
// this test's own library out to text. A test can so import, export and import again into a second
// library with the same prompter and flags.
class PdnLibraryExport : public LibraryTest {
protected:
    PdnImportSummary importText(Database& into, const std::string& text, std::vector<std::string>* errors = nullptr)
    {
        const QString path = m_library.file(QStringLiteral("in.pdn"));
        // Opened without the text flag, so line ends and the single byte \xFC reach the import
        // unchanged. Truncating matters because a test imports twice through the same path, and a
        // longer first text would otherwise leave its tail behind the second.
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.data(), static_cast<qint64>(text.size()));
        // Closed before the import opens the path, since buffered bytes might not be in the file
        // yet.
        file.close();
        RecordingProgress progress;
        const PdnImportSummary summary =
            importPdnFile(into, prompter, flags, progress, path.toStdString(), PdnImportMode::StopAtError);
        if (errors) *errors = progress.errors;
        return summary;
    }

    // Exports from the fixture's own library and joins the parts in the order they are written. A
    // null list means every game; the summary and the reports are filled only when asked for.
    std::string exportText(const std::vector<std::int64_t>* games, PdnExportSummary* summary = nullptr,
                           std::vector<std::string>* reports = nullptr)
    {
        std::string text;
        PdnExportTarget target;
        // The lambdas hold references to this method's locals, so the target must not be used
        // after it returns. Returning true tells the export that the part was taken.
        target.write = [&](std::string_view part) {
            text += part;
            return true;
        };
        target.report = [&](const std::string& report) {
            if (reports) reports->push_back(report);
        };
        const PdnExportSummary result = exportLibraryPdn(db(), games, target);
        // The message, and with it the dereference of the error, is evaluated only when the check
        // fails, which is when an error is present.
        EXPECT_FALSE(result.error) << result.error->toStdString();
        if (summary) *summary = result;
        return text;
    }

    ScriptedPrompter prompter;
    SessionFlags flags;
};

TEST_F(PdnLibraryExport, ImportedAgainGivesTheSameGames)
{
    std::vector<std::string> errors;
    ASSERT_EQ(importText(db(), Games, &errors).imported, 3) << (errors.empty() ? "" : errors[0]);
    PdnExportSummary summary;
    const std::string text = exportText(nullptr, &summary);
    EXPECT_EQ(summary.written, 3);
    EXPECT_EQ(summary.failed, 0);
    // A capture with every landing square, the site, names that read back, escaped quotes.
    for (const char* part : {"26x17x10x1", "[Site \"Glasgow\"]", "[Black \"Fortman R.L.\"]",
                             "[White \"W.F. Ryan\"]", "[Event \"The \\\"Cup\\\"\"]", "[Black \"M\xC3\xBCller,J\"]",
                             ";a } b\r\n", "{two\r\nlines}", "11-15! {good}"})
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;

    TempLibrary second;
    ASSERT_TRUE(second.ok());
    std::vector<std::string> againErrors;
    EXPECT_EQ(importText(second.db(), text, &againErrors).imported, 3);
    EXPECT_EQ(againErrors, std::vector<std::string>{});
    EXPECT_EQ(rowsOf(second.db(), GameRows), rowsOf(db(), GameRows));
    EXPECT_EQ(rowsOf(second.db(), CommentRows), rowsOf(db(), CommentRows));
    EXPECT_EQ(rowsOf(second.db(), MarkerRows), rowsOf(db(), MarkerRows));
    // Equal lists could both be empty, so the count shows that markers were really compared: one
    // from "11-15 $1" and one from "21-17?!".
    EXPECT_EQ(rowsOf(db(), MarkerRows).size(), 2u);
}

// A tag pair stands on one line and holds no NUL, or the reading refuses it; texts a library got
// from elsewhere (a Voltaris game file's lines, another program's library) may hold either. Each
// line break or NUL is written as a blank, so every game reads back.
TEST_F(PdnLibraryExport, LineBreaksAndNulsInTagTextsAreWrittenAsBlanks)
{
    ASSERT_EQ(importText(db(), Games).imported, 3);
    struct Text {
        const char* table;
        const char* column;
        const char* was;
        // A std::string and not a char pointer, because the site text holds a NUL in its middle:
        // the 8 bytes of "Glas\0gow" would otherwise end after 4.
        std::string stored;
        const char* readBack;
    };
    std::vector<Text> texts{
        {"Events", "Event Description", "Open", "Open\r\n[Result \"0-1\"]", "Open [Result \"0-1\"]"},
        {"Players", "Last Name", "M\xC3\xBCller", "M\xC3\xBC\nller", "M\xC3\xBC ller"},
        {"Players", "First Name(s)", "Fortman", "Fort\rman", "Fort man"},
    };
    // A server's texts hold no NUL.
    if (!onServer()) texts.push_back({"Sites", "Site Description", "Glasgow", std::string("Glas\0gow", 8), "Glas gow"});
    for (const Text& t : texts) {
        // Table and column names cannot be bound as values, so they are put into the statement;
        // the old and new texts are bound.
        std::optional<QSqlQuery> q = db().prepare(QStringLiteral(R"(UPDATE "%1" SET "%2" = ? WHERE "%2" = ?)")
                                                      .arg(QLatin1String(t.table), QLatin1String(t.column)));
        ASSERT_TRUE(q);
        ASSERT_TRUE(db().run(*q, {QString::fromUtf8(t.stored.data(), static_cast<qsizetype>(t.stored.size())),
                                  QString::fromUtf8(t.was)}))
            << db().lastError().toStdString();
        // Exactly one row must change. With none, the text to be tested would not be in the
        // library and the export would prove nothing.
        EXPECT_EQ(q->numRowsAffected(), 1) << t.was;
    }
    const std::string text = exportText(nullptr);
    TempLibrary second;
    ASSERT_TRUE(second.ok());
    std::vector<std::string> errors;
    EXPECT_EQ(importText(second.db(), text, &errors).imported, 3) << text;
    EXPECT_EQ(errors, std::vector<std::string>{});
    for (const Text& t : texts) {
        // Looks in the second library, where the text can only have come through the exported PDN.
        // The event's text holds what looks like a Result tag and must still come back whole as an
        // event name.
        const std::optional<QVariant> found =
            second.db().scalar(QStringLiteral(R"(SELECT count(*) FROM "%1" WHERE "%2" = ?)")
                                   .arg(QLatin1String(t.table), QLatin1String(t.column)),
                               {QString::fromUtf8(t.readBack)});
        ASSERT_TRUE(found);
        EXPECT_EQ(found->toInt(), 1) << t.readBack << "\n" << text;
    }
}

TEST_F(PdnLibraryExport, ListedGamesInTheirOrderAndTheMissingOnesReported)
{
    ASSERT_EQ(importText(db(), Games).imported, 3);
    const std::int64_t first = db().scalar(R"(SELECT min("GameID") FROM "Games")").value_or(0).toLongLong();
    // The last game stands before the first, so list order and number order give different texts.
    // 999 lies far above the three numbers just given out and stands for a game that is not there.
    const std::vector<std::int64_t> listed{first + 2, 999, first};
    PdnExportSummary summary;
    std::vector<std::string> reports;
    const std::string text = exportText(&listed, &summary, &reports);
    EXPECT_EQ(summary.written, 2);
    EXPECT_EQ(summary.failed, 1);
    EXPECT_EQ(reports, std::vector<std::string>{"Game #999 is not in this library."});
    // The first text belongs to the third game and the second to the first game, so this shows the
    // list's order. The "Cup" game was not listed and must not appear.
    EXPECT_LT(text.find("9-14 22-17"), text.find("[Event \"Open\"]"));
    EXPECT_EQ(text.find("Cup"), std::string::npos);
}

TEST_F(PdnLibraryExport, StopsBetweenGamesAndWhenTheTextCannotBeWritten)
{
    ASSERT_EQ(importText(db(), Games).imported, 3);
    PdnExportTarget target;
    int writes = 0;
    // The first call gives 1 < 2 and succeeds, the second gives 2 < 2 and fails. One game written
    // therefore also shows that a game goes out in a single write and that a refused one is not
    // counted.
    target.write = [&](std::string_view) { return ++writes < 2; };
    PdnExportSummary summary = exportLibraryPdn(db(), nullptr, target);
    EXPECT_EQ(summary.written, 1);
    EXPECT_TRUE(summary.error);

    target.write = [](std::string_view) { return true; };
    // Answers no once two games are handled, so the third stays unwritten. Such a stop sets its
    // own flag and is no error, unlike the failed write above.
    target.keepGoing = [](int handled) { return handled < 2; };
    summary = exportLibraryPdn(db(), nullptr, target);
    EXPECT_EQ(summary.written, 2);
    EXPECT_TRUE(summary.stopped);
    EXPECT_FALSE(summary.error);
}

// Checks only the written form; the round trip above covers reading such names back. "Last,First"
// is the usual form, but initials kept as the last name follow the first name after a blank, and
// "W" with "F. Ryan" becomes "W.F. Ryan". "van Dam" shows that a blank in the last name alone does
// not change the form.
TEST(PdnPlayerName, ReadsBackAsTheSameNames)
{
    struct Row {
        const char* last;
        const char* first;
        const char* written;
    };
    for (const Row& row : {Row{"Smith", "John", "Smith,John"}, Row{"Smith", "", "Smith"},
                           Row{"R.L.", "Fortman", "Fortman R.L."}, Row{"F. Ryan", "W", "W.F. Ryan"},
                           Row{"van Dam", "Jan", "van Dam,Jan"}})
        EXPECT_EQ(pdnPlayerName(row.last, row.first), row.written) << row.last;
}

} // namespace
} // namespace cb::test
