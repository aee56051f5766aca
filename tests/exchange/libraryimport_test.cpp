// Importing every game of another library: the games, their information and their index come
// over whole, reference rows are matched by their texts, sources that must not be imported are
// refused with nothing imported, and a stop or a failure keeps what was imported before it.
#include "libraryimport.h"

#include "gamestorage.h"
#include "libraryfile.h"
#include "librarycontent.h"
#include "librarytest.h"
#include "programfolder.h"

#include <QFile>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <tuple>

namespace cb::test {
namespace {

// Stops before the game whose count of games done reaches stopAt (never when it is negative),
// and records every call.
class CountingProgress : public LibraryImportProgress {
public:
    explicit CountingProgress(int stopAt = -1) : m_stopAt(stopAt) {}
    bool stopRequested(int done, int total) override
    {
        // The call is recorded before the comparison, so the call that asks for the stop is in the
        // list as well.
        calls.emplace_back(done, total);
        // Equality is enough because the count starts at 0: with stopAt 4 the calls for 0, 1, 2
        // and 3 let their games through and the fifth call stops the run, leaving four games done.
        // The default -1 matches no count.
        return done == m_stopAt;
    }
    std::vector<std::pair<int, int>> calls;

private:
    int m_stopAt;
};

// Index entries of one game without its number, so that a game can be compared with its copy
// stored under another number in another library.
std::vector<std::tuple<int, int, int, int>> entriesOf(Database& db, std::int64_t game)
{
    std::vector<std::tuple<int, int, int, int>> out;
    for (const IndexedEntry& e : indexEntriesOf(db, game)) out.emplace_back(e.codes.c1, e.codes.c2, e.codes.c3, e.entry);
    // Sorted so that the comparison does not depend on the order in which the entries are read.
    std::sort(out.begin(), out.end());
    return out;
}

// Works with two libraries: db() is the open one that receives the games, and other is a
// connection to the source. The import is given only the source's path, so tests can go on
// preparing and reading the source through other.
class LibraryImportTest : public LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        m_otherPath = m_library.file("other.db");
        // The source is created from the same template as the open library, so both begin with the
        // same reference rows and a test has to make their keys differ itself.
        ASSERT_FALSE(createLibrary(m_library.templatePath(), m_otherPath));
        ASSERT_TRUE(other.open(m_otherPath)) << other.lastError().toStdString();
    }

    LibraryImportSummary import(LibraryImportProgress& progress, int flushEvery = SaveBatch::DefaultFlushEvery)
    {
        // The prompter and flags are the ones the tests also store games with, so what the import
        // shows or leaves switched off can be checked in docs afterwards.
        return importLibrary(db(), m_otherPath, docs.prompter, docs.flags, progress, flushEvery);
    }
    LibraryImportSummary import()
    {
        CountingProgress progress;
        return import(progress);
    }

    std::vector<std::string> table(Database& in, const char* sql) { return rows(in, QLatin1String(sql)); }

    Documents docs{true};
    Database other;
    QString m_otherPath;
};

// Both libraries start equal and the target has no games, so the copy can be compared key by key
// and number by number, not only by content.
TEST_F(LibraryImportTest, IntoAnEmptyLibraryGivesTheSameGamesReferencesAndIndex)
{
    storeGames(other, docs, 40, 21);
    // Storing the games may have left messages in the prompter; after this, anything in shown
    // comes from the import.
    docs.prompter.clear();
    CountingProgress progress;
    // Seven does not divide 40: five full batches take 35 games, and the last 5 are stored only if
    // the unfinished batch is written at the end too.
    const LibraryImportSummary summary = import(progress, 7);

    EXPECT_FALSE(summary.refusal);
    EXPECT_FALSE(summary.error);
    EXPECT_EQ(summary.total, 40);
    EXPECT_EQ(summary.imported, 40);
    EXPECT_EQ(summary.failed, 0);
    EXPECT_FALSE(summary.stopped);
    EXPECT_EQ(summary.message, QStringLiteral("40 games imported."));
    ASSERT_EQ(progress.calls.size(), 40u);
    EXPECT_EQ(progress.calls.front(), std::make_pair(0, 40));
    // The question comes before each game with the number already done, so the last call says 39
    // and there is none with 40.
    EXPECT_EQ(progress.calls.back(), std::make_pair(39, 40));
    EXPECT_TRUE(docs.flags.interactive);
    EXPECT_TRUE(docs.prompter.shown.empty());

    EXPECT_EQ(numberedGameContents(db()), numberedGameContents(other));
    // Whole rows are compared, including the columns that hold keys of players, events and
    // results. They agree only if the reference rows were added in the same order as in the
    // source.
    EXPECT_EQ(table(db(), R"(SELECT * FROM "Games" ORDER BY "GameID")"),
              table(other, R"(SELECT * FROM "Games" ORDER BY "GameID")"));
    EXPECT_EQ(positionRows(db()), positionRows(other));
    for (const char* sql : {R"(SELECT * FROM "Players" ORDER BY "PlayerID")", R"(SELECT * FROM "Events" ORDER BY 1)",
                            R"(SELECT * FROM "Sites" ORDER BY 1)", R"(SELECT * FROM "Results" ORDER BY 1)",
                            R"(SELECT * FROM "Markers" ORDER BY 1)", R"(SELECT * FROM "Move Comments" ORDER BY 1, 2)",
                            R"(SELECT * FROM "Move Qualities" ORDER BY 1, 2)"})
        EXPECT_EQ(table(db(), sql), table(other, sql)) << sql;
}

TEST_F(LibraryImportTest, GamesTakeNewNumbersAndTheirIndexEntriesFollowThem)
{
    // Games already in the open library occupy the first numbers, so the imported ones cannot keep
    // theirs.
    storeGames(db(), docs, 6, 1);
    const std::vector<std::string> own = gameContents(db());
    const std::vector<std::int64_t> theirs = storeGames(other, docs, 25, 40);
    GameStorage storage(other);
    // Numbers with gaps, and index entries of games no longer there, in the other library.
    for (std::size_t i = 0; i < theirs.size(); i += 4) ASSERT_FALSE(storage.deleteGame(theirs[i]));
    // The loop above deleted the games at indexes 0, 4, 8 and so on up to 24, seven of the 25.
    // Index 1 is not among them, so this game can still be loaded.
    GameDocument& again = docs.make();
    ASSERT_FALSE(storage.load(again, theirs[1]));
    ASSERT_FALSE(storage.save(again, docs.prompter, docs.flags));
    // The numbers are read back from the library rather than worked out from the steps above. The
    // set is ordered, so sourceGames rises, and the i-th game here is paired with the i-th number
    // added below.
    const std::set<std::int64_t> remaining = gameNumbers(other);
    const std::vector<std::int64_t> sourceGames(remaining.begin(), remaining.end());
    // The last element of the set is the highest number in use. This needs at least one game in
    // the open library, which the six stored above provide.
    const std::int64_t firstNew = *gameNumbers(db()).rbegin() + 1;

    const LibraryImportSummary summary = import();

    ASSERT_EQ(summary.imported, static_cast<int>(sourceGames.size()));
    // The library's own games must stay unchanged and come first, followed by the source's games
    // in their order.
    std::vector<std::string> expected = own;
    for (const std::string& line : gameContents(other)) expected.push_back(line);
    EXPECT_EQ(gameContents(db()), expected);
    const std::set<std::int64_t> now = gameNumbers(db());
    // Had an imported game replaced one of the library's own, the total would be smaller than the
    // sum.
    ASSERT_EQ(now.size(), own.size() + sourceGames.size());
    // The numbers rise in the other library's order; a server's batch may leave numbers out.
    const std::vector<std::int64_t> added(now.lower_bound(firstNew), now.end());
    // An assertion that ends the test, because the loop below uses the same index for both lists.
    ASSERT_EQ(added.size(), sourceGames.size());
    // Without gaps, last minus first plus one equals the count: numbers 7 to 10 give 10 - 7 + 1 =
    // 4.
    if (!onServer()) {
        EXPECT_EQ(added.back() - added.front() + 1, static_cast<std::int64_t>(added.size()));
    }
    for (std::size_t i = 0; i < added.size(); ++i)
        EXPECT_EQ(entriesOf(db(), added[i]), entriesOf(other, sourceGames[i]))
            << "game #" << sourceGames[i] << " as #" << added[i];
    // Nothing names a game that is not in the library.
    EXPECT_EQ(positionRowsOf(db(), now), positionRows(db()));
}

TEST_F(LibraryImportTest, ReferenceRowsAreMatchedByTheirTextsOrAddedWithTheirFields)
{
    // Keys that differ between the two libraries.
    ASSERT_TRUE(db().execute(R"sql(INSERT INTO "Players" ("Last Name", "First Name(s)") VALUES ('Aaron', NULL))sql"));
    // Third in the table, after one row that was there before and Aaron, hence the "3|Wales"
    // expected below. The raw string needs the sql delimiter because the column name First Name(s)
    // contains a bracket followed by a quote, which would end a plain one.
    ASSERT_TRUE(db().execute(R"sql(INSERT INTO "Players" ("Last Name", "First Name(s)", "Country") VALUES ('Smith', 'John', 'Wales'))sql"));
    ASSERT_TRUE(db().execute(R"sql(INSERT INTO "Players" ("Last Name", "First Name(s)") VALUES ('Tinsley', ''))sql"));
    ASSERT_TRUE(db().execute(R"(INSERT INTO "Events" ("Event Description", "Comments") VALUES ('Open', 'ours'))"));
    ASSERT_TRUE(db().execute(R"(INSERT INTO "Results" ("Result Description", "Result Score", "Category") VALUES ('Black wins on time', 2, 1))"));
    // The source gets a '+' marker with another description further down; markers are matched by
    // their characters, so this description must survive.
    ASSERT_TRUE(db().execute(R"(INSERT INTO "Markers" ("Marker Characters", "Marker Description") VALUES ('+', 'Only move'))"));

    storeGames(other, docs, 12, 8);
    // An UPDATE that matches no row succeeds too, so this assertion does not prove that the player
    // exists; the check of the four fields after the import does.
    ASSERT_TRUE(other.execute(R"(UPDATE "Players" SET "Country" = 'Scotland', "Date of Birth" = '1927', )"
                              R"("Comments" = 'champion', "Photo" = 'mt.png' WHERE "Last Name" = 'Tinsley' )"
                              R"sql(AND "First Name(s)" = 'Marion')sql"));
    ASSERT_TRUE(other.execute(R"(UPDATE "Events" SET "Comments" = 'the final' WHERE "Event Description" = 'Scottish Championship')"));
    ASSERT_TRUE(other.execute(R"(INSERT INTO "Results" ("Result Description", "Result Score", "Category") VALUES ('White resigns', 2, 1))"));
    // Gives an imported game the new result, so that the row has to come over. It must follow the
    // INSERT, since the subquery would otherwise find nothing and set the result to NULL.
    ASSERT_TRUE(other.execute(R"(UPDATE "Games" SET "Result" = (SELECT "ResultID" FROM "Results" WHERE )"
                              R"("Result Description" = 'White resigns') WHERE "GameID" = 3)"));
    ASSERT_TRUE(other.execute(R"(INSERT INTO "Markers" ("Marker Characters", "Marker Description") VALUES ('=', 'Equal'))"));
    ASSERT_TRUE(other.execute(R"(INSERT INTO "Markers" ("Marker Characters", "Marker Description") VALUES ('+', 'Their only move'))"));
    // Read after the changes above, so that game 3 is expected with its new result.
    const std::vector<std::string> theirGames = gameContents(other);

    const LibraryImportSummary summary = import();
    ASSERT_EQ(summary.imported, 12) << summary.message.toStdString();

    EXPECT_EQ(gameContents(db()), theirGames);
    // The rows the open library had are used, never doubled.
    EXPECT_EQ(table(db(), R"(SELECT "PlayerID", "Country" FROM "Players" WHERE "Last Name" = 'Smith')"),
              (std::vector<std::string>{"3|Wales"}));
    // COALESCE treats a missing first name and an empty one alike, so a second Tinsley row
    // differing only in that would be counted and give 2.
    EXPECT_EQ(count(db(), "Players", R"sql("Last Name" = 'Tinsley' AND COALESCE("First Name(s)", '') = '')sql"), 1);
    EXPECT_EQ(count(db(), "Players", R"("Last Name" = '')"), 1);
    EXPECT_EQ(table(db(), R"(SELECT "Comments" FROM "Events" WHERE "Event Description" = 'Open')"),
              (std::vector<std::string>{"ours"}));
    EXPECT_EQ(count(db(), "Results", R"("Result Description" = 'Black wins on time')"), 1);
    // Rows added carry the other library's fields; a result counts as the same fundamental one.
    EXPECT_EQ(table(db(), R"(SELECT "Country", "Date of Birth", "Comments", "Photo" FROM "Players" )"
                          R"sql(WHERE "Last Name" = 'Tinsley' AND "First Name(s)" = 'Marion')sql"),
              (std::vector<std::string>{"Scotland|1927|champion|mt.png"}));
    EXPECT_EQ(table(db(), R"(SELECT "Comments" FROM "Events" WHERE "Event Description" = 'Scottish Championship')"),
              (std::vector<std::string>{"the final"}));
    // Result Score holds the key of another result row. Joining inside the open library shows that
    // the added row points at 1-0 by this library's own keys.
    EXPECT_EQ(table(db(), R"(SELECT r."Category", f."Result Description" FROM "Results" r JOIN "Results" f )"
                          R"(ON f."ResultID" = r."Result Score" WHERE r."Result Description" = 'White resigns')"),
              (std::vector<std::string>{"1|1-0"}));
    EXPECT_EQ(table(db(), R"(SELECT "Marker Characters", "Marker Description" FROM "Markers" )"
                          R"(WHERE "Marker Characters" IN ('+', '=') ORDER BY "MarkerID")"),
              (std::vector<std::string>{"+|Only move", "=|Equal"}));
    // The '+' and '=' rows and seven others; a doubled '+' would make ten.
    EXPECT_EQ(count(db(), "Markers"), 9);
}

// Each case must be refused before the first game is read, with a text that tells the reason, and
// must leave the open library as it was.
TEST_F(LibraryImportTest, ASourceThatMustNotBeImportedIsRefusedWithNothingImported)
{
    storeGames(other, docs, 3, 2);
    const QString home = m_library.home();
    QFile text(home + "/notes.txt");
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a library\n");
    text.close();
    // The two copies start as valid libraries with games, so each is refused only for the single
    // change made to it below.
    const QString widened = home + "/widened.db";
    ASSERT_TRUE(QFile::copy(m_otherPath, widened));
    const QString newer = home + "/newer.db";
    ASSERT_TRUE(QFile::copy(m_otherPath, newer));
    {
        // The block closes this connection before the import opens the files.
        Database change;
        ASSERT_TRUE(change.open(widened));
        ASSERT_TRUE(change.execute(R"(ALTER TABLE "Games" ADD COLUMN "Annotator" TEXT)"));
        ASSERT_TRUE(change.open(newer));
        // Only the version number stored in the file changes; the tables stay as they are, so the
        // number alone must lead to the refusal.
        ASSERT_TRUE(change.execute(QStringLiteral("PRAGMA user_version = %1").arg(SchemaVersion + 1)));
    }
    // The open library under names of its own: a hard link is the same file by its inode only.
    const QString hardLink = home + "/hard.db";
    const QString symbolicLink = home + "/symbolic.db";
    if (!onServer()) {
        // The POSIX call makes the hard link and returns 0 on success; QFile::link makes a
        // symbolic one.
        ASSERT_EQ(::link(QFile::encodeName(m_library.path()).constData(), QFile::encodeName(hardLink).constData()), 0);
        ASSERT_TRUE(QFile::link(m_library.path(), symbolicLink));
    }
    const std::vector<std::string> before = numberedGameContents(db());
    const int players = count(db(), "Players");

    // Each row gives a path and a part of the refusal expected for it. The test creates no
    // CROWNB2T.DB, yet the template's refusal is expected and not the one for a missing file: the
    // name is judged without regard to case, and before the file is looked for.
    const struct {
        const char* name;
        QString path;
        const char* says;
    } cases[] = {
        {"a hard link to the open library", hardLink, "cannot be imported into itself"},
        {"a symbolic link to the open library", symbolicLink, "cannot be imported into itself"},
        {"the template", programFile("crownb2t.db"), "'template' database"},
        {"the template in capitals", home + "/CROWNB2T.DB", "'template' database"},
        {"the open library", m_library.path(), "cannot be imported into itself"},
        {"the open library by another path", home + "/./crownb2.db", "cannot be imported into itself"},
        {"a text file", home + "/notes.txt", "is not a Crownbook library"},
        {"a missing file", home + "/missing.db", "does not exist"},
        {"a library with another column", widened, "another schema"},
        {"a library of a later version", newer, "another schema"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A server library has no other path.
        if (onServer() && (std::string(c.name).find("link") != std::string::npos ||
                           std::string(c.name) == "the open library by another path"))
            continue;
        CountingProgress progress;
        const LibraryImportSummary summary = importLibrary(db(), c.path, docs.prompter, docs.flags, progress);
        // Ends the test when there is no refusal, because the next lines dereference it.
        ASSERT_TRUE(summary.refusal);
        EXPECT_TRUE(summary.refusal->contains(QLatin1String(c.says))) << summary.refusal->toStdString();
        EXPECT_EQ(summary.message, *summary.refusal);
        EXPECT_EQ(summary.imported, 0);
        EXPECT_TRUE(progress.calls.empty());
        // The check on its own must give the same text as the import.
        EXPECT_EQ(checkImportSource(db(), c.path), summary.refusal);
        EXPECT_EQ(numberedGameContents(db()), before);
        // Reference rows could be added without any game, so the players are counted separately.
        EXPECT_EQ(count(db(), "Players"), players);
        EXPECT_TRUE(db().isOpen());
    }
    // The unchanged source passes, which shows that the refusals of its two copies come from their
    // changes.
    EXPECT_FALSE(checkImportSource(db(), m_otherPath));
}

TEST_F(LibraryImportTest, AStopKeepsTheGamesImportedBeforeIt)
{
    storeGames(other, docs, 10, 5);
    CountingProgress progress(4);
    // With batches of three, games 1 to 3 fill one batch and game 4 is alone in the next when the
    // stop comes; it must be stored all the same.
    const LibraryImportSummary summary = import(progress, 3);

    EXPECT_TRUE(summary.stopped);
    EXPECT_EQ(summary.imported, 4);
    EXPECT_EQ(summary.message, QStringLiteral("4 games imported."));
    // Opening the library afresh shows only what was committed, not what the connection still held
    // in an open transaction.
    db().close();
    ASSERT_TRUE(db().open(m_library.path()));
    std::vector<std::string> expected = gameContents(other);
    expected.resize(4);
    EXPECT_EQ(gameContents(db()), expected);
    // Both libraries number their games from 1 here, so the source's first four numbers are also
    // those of the copies.
    EXPECT_EQ(positionRows(db()), positionRowsOf(other, {1, 2, 3, 4}));
}

// Two kinds of failure in turn: a record that cannot be read costs only its own game, while a
// failed write to the open library ends the run.
TEST_F(LibraryImportTest, ADamagedGameFailsAloneAndAnEngineErrorEndsTheImport)
{
    storeGames(other, docs, 5, 9);
    // Replaces the record of game 2 with two bytes that do not make a readable game; its row and
    // number stay.
    ASSERT_TRUE(other.execute(R"(UPDATE "Games" SET "Initial Position/Moves" = X'FFFF' WHERE "GameID" = 2)"));
    const LibraryImportSummary summary = import();
    EXPECT_EQ(summary.imported, 4);
    EXPECT_EQ(summary.failed, 1);
    ASSERT_EQ(summary.problems.size(), 1);
    EXPECT_TRUE(summary.problems.front().startsWith("Game #2: ")) << summary.problems.front().toStdString();
    EXPECT_EQ(summary.message, QStringLiteral("4 games imported, 1 game failed."));

    // From here on inserts into Games fail, so the second import of the same source cannot store
    // its first game.
    failInsertsInto(db(), "Games", "the disk is full");
    const LibraryImportSummary failed = import();
    ASSERT_TRUE(failed.error);
    EXPECT_TRUE(failed.error->contains("the disk is full"));
    EXPECT_TRUE(failed.message.startsWith("The import ended after a database error: ")) << failed.message.toStdString();
    EXPECT_EQ(failed.imported, 0);
    // The four games are those of the first import: the failed run added none and took none away.
    EXPECT_EQ(count(db(), "Games"), 4);
    // The flag must be switched on again after a run that ended in an error, too.
    EXPECT_TRUE(docs.flags.interactive);
}

} // namespace
} // namespace cb::test
