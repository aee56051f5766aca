// Imported game information: the four name forms matched against the players, the rows added
// for new players, results, events and sites, the event and round split, and the date texts.
#include "importinformation.h"

#include "database.h"
#include "datetext.h"
#include "gamestorage.h"
#include "informationimporter.h"
#include "librarytest.h"
#include "storagetestsupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace cb::test {
namespace {

// The players every matching case starts with, in key order.
struct Player {
    const char* last;
    const char* first; // nullptr: Null
};
// J.Smith fits both John and Jack, and the earlier row wins; Smith alone has to find the row with
// Null first names. Jones has empty first names instead, which count the same as Null when a text
// gives a last name alone.
const Player Players[] = {
    {"Smith", "John"}, {"Smith", "Jack"}, {"Smith", nullptr}, {"Jones", ""},
    {"Dam", "Jan van"}, {"O'Neill", "Sean"},
};

// A text with a comma is split there, one with an initial after the dot, and others at the last
// blank: "Jan van Dam" gives the last name Dam and the first names "Jan van". Where the split
// leaves no last name, as in ",John" or "J.", the whole text becomes the last name and the first
// names are Null.
struct NameCase {
    const char* name;
    const char* text;
    // The player matched, as "last|first" with "NULL" for Null first names (where two rows
    // match, the first in key order); added: the matching added it.
    const char* player;
    // "O'Neill" is new although Sean O'Neill is there, because a last name alone matches only Null
    // or empty first names. "john smith" is new because letter case counts.
    bool added;
};

class PlayerMatching : public LibraryTest, public testing::WithParamInterface<NameCase> {
protected:
    void SetUp() override
    {
        // Has to come first, since it prepares the library that db() gives and the loop writes to.
        LibraryTest::SetUp();
        for (const Player& p : Players) {
            // A default QVariant is bound as Null, which keeps the third Smith apart from a player
            // with empty first names.
            ASSERT_TRUE(db().execute(R"sql(INSERT INTO "Players" ("Last Name", "First Name(s)") VALUES (?, ?))sql",
                                     {QString(p.last), p.first ? QVariant(QString(p.first)) : QVariant()}));
        }
    }
};

TEST_P(PlayerMatching, FindsOrAddsThePlayer)
{
    const NameCase& c = GetParam();
    // The count tells a found row from an added one; the names alone would look the same for a
    // duplicate.
    const int before = count(db(), "Players");
    const std::optional<int> id = findOrAddPlayer(db(), QString::fromUtf8(c.text));
    ASSERT_TRUE(id) << db().lastError().toStdString();
    EXPECT_EQ(rows(db(), R"sql(SELECT "Last Name", "First Name(s)" FROM "Players" WHERE "PlayerID" = ?)sql", {*id}),
              std::vector<std::string>{c.player});
    EXPECT_EQ(count(db(), "Players"), before + (c.added ? 1 : 0));
}

INSTANTIATE_TEST_SUITE_P(
    Names, PlayerMatching,
    testing::Values(NameCase{"initialAndLastName", "J.Smith", "Smith|John", false},
                    NameCase{"initialBlankLastName", "J. Smith", "Smith|John", false},
                    NameCase{"lastCommaFirst", "Smith, John", "Smith|John", false},
                    NameCase{"lastCommaFirstTight", "Smith,Jack", "Smith|Jack", false},
                    NameCase{"firstThenLast", "John Smith", "Smith|John", false},
                    NameCase{"blanksAround", "  John   Smith  ", "Smith|John", false},
                    NameCase{"lastNameAloneMatchesNullFirstNames", "Smith", "Smith|NULL", false},
                    NameCase{"lastNameAloneMatchesEmptyFirstNames", "Jones", "Jones|", false},
                    NameCase{"lastCommaNothing", "Jones,", "Jones|", false},
                    NameCase{"splitAtTheLastBlank", "Jan van Dam", "Dam|Jan van", false},
                    NameCase{"apostropheInitial", "S.O'Neill", "O'Neill|Sean", false},
                    NameCase{"apostropheFirstLast", "Sean O'Neill", "O'Neill|Sean", false},
                    NameCase{"apostropheComma", "O'Neill, Sean", "O'Neill|Sean", false},
                    NameCase{"apostropheAloneIsNew", "O'Neill", "O'Neill|NULL", true},
                    NameCase{"otherInitialIsNew", "K.Smith", "Smith|K", true},
                    NameCase{"caseCounts", "john smith", "smith|john", true},
                    NameCase{"newLastCommaFirst", "Tinsley, Marion", "Tinsley|Marion", true},
                    NameCase{"quotedTextIsAName", "x' OR '1'='1", "'1'='1|x' OR", true},
                    NameCase{"noLastNameAfterComma", ",John", ",John|NULL", true},
                    NameCase{"noLastNameAfterInitial", "J.", "J.|NULL", true}),
    [](const auto& info) { return std::string(info.param.name); });

class ImportInformationTest : public LibraryTest {
protected:
    GameStorage storage{db()};
    Documents docs{false};

    // Both players start as the not specified one, so a test can tell a player the import left
    // alone from one it has set.
    GameDocument& newGame()
    {
        GameDocument& doc = docs.make();
        doc.setNotSpecifiedPlayer(*storage.notSpecifiedPlayer());
        return doc;
    }

    // Gives the error text, or nothing when the import succeeded, which is why the tests expect
    // false for a good import.
    std::optional<QString> import(GameDocument& doc, const char* black, const char* white, const char* result,
                                  const char* date, const char* event, const char* site)
    {
        return ImportInformation(db(), doc, black, white, result, date, event, site);
    }
};

TEST_F(ImportInformationTest, FillsTheInformationAndAddsWhatIsNew)
{
    GameDocument& doc = newGame();
    // D.Oldbury matches nobody and is added with the initial as first name, hence "Oldbury,D"
    // below. The event text is split into the event and round 12.
    ASSERT_FALSE(import(doc, "Tinsley, Marion", "D.Oldbury", "1-0", "1958.03.??", "World Championship - 12",
                        "St. Mary's"));
    const GameInformation& info = doc.information();
    EXPECT_EQ(info.blackName, "Tinsley,Marion");
    EXPECT_EQ(info.whiteName, "Oldbury,D");
    EXPECT_EQ(info.result, "1-0");
    // The day is unknown and counts as 0: 128319488 for the year and 768 for March give 128320256.
    EXPECT_EQ(info.date, 1958 * 65536 + 3 * 256);
    EXPECT_EQ(info.event, "World Championship");
    EXPECT_EQ(info.round, "12");
    EXPECT_EQ(info.site, "St. Mary's");
    EXPECT_TRUE(doc.isModified());
    EXPECT_EQ(doc.captionText(), "New Game (Modified)  - Tinsley,Marion v Oldbury,D");
    EXPECT_EQ(count(db(), "Results"), 4) << "1-0 is there already";
    EXPECT_EQ(count(db(), "Events", R"("Event Description" = 'World Championship')"), 1);
    EXPECT_EQ(count(db(), "Sites", R"("Site Description" = ?)", {"St. Mary's"}), 1);

    // A second game with the same texts adds nothing; a new result is added as category 1.
    GameDocument& again = newGame();
    // Both players are written in another form than before and still have to lead to the same
    // keys.
    ASSERT_FALSE(import(again, "Marion Tinsley", "Oldbury, D", "2-0", "", "World Championship", "St. Mary's"));
    EXPECT_EQ(again.information().black, info.black);
    EXPECT_EQ(again.information().white, info.white);
    EXPECT_EQ(again.information().round, "") << "an event without \" - \" leaves the round alone";
    // One player was there beforehand and the first import added two. The events likewise began
    // with one row, the sites with none.
    EXPECT_EQ(count(db(), "Players"), 3);
    EXPECT_EQ(count(db(), "Events"), 2);
    EXPECT_EQ(count(db(), "Sites"), 1);
    // The library starts with four results, so a key above 4 belongs to an added row.
    EXPECT_EQ(rows(db(), R"(SELECT "Result Description", "Result Score", "Category" FROM "Results" WHERE "ResultID" > 4)"),
              std::vector<std::string>{"2-0|0|1"});

    // The stored game names the rows that were found or added.
    ASSERT_FALSE(storage.save(doc, docs.prompter, docs.flags));
    GameDocument& back = docs.make();
    ASSERT_FALSE(storage.load(back, doc.gameNumber()));
    EXPECT_EQ(back.information(), doc.information());
}

// A name of many commas (a broken tag of a game file) is matched and added like any other,
// where a lookup of every split at one of its commas would be too large a statement for the
// engine and fail the import: found again, it is the same player.
TEST_F(ImportInformationTest, ANameOfManyCommasIsFoundOrAddedLikeAnyOther)
{
    // Five letters and 1500 times ",x" make a name of 3005 characters.
    QString name = QStringLiteral("Smith");
    for (int i = 0; i < 1500; ++i) name += QStringLiteral(",x");
    const int before = count(db(), "Players");
    const std::optional<int> added = findOrAddPlayer(db(), name);
    ASSERT_TRUE(added) << db().lastError().toStdString();
    // The split is at the first comma: Smith is the last name, and the text from index 6 on, with
    // its remaining commas, is the first names.
    EXPECT_EQ(rows(db(), R"sql(SELECT "Last Name", "First Name(s)" FROM "Players" WHERE "PlayerID" = ?)sql", {*added}),
              std::vector<std::string>{"Smith|" + name.mid(6).toStdString()});
    // The second call has to arrive at the same row, or each further game with this name would add
    // another player.
    EXPECT_EQ(findOrAddPlayer(db(), name), added);
    EXPECT_EQ(count(db(), "Players"), before + 1);

    GameDocument& doc = newGame();
    // The temporary byte array lives until the whole expression has been evaluated, so the pointer
    // stays valid during the import.
    ASSERT_FALSE(import(doc, name.toUtf8().constData(), "Jones, Ann", "1-0", "", "", ""));
    EXPECT_EQ(doc.information().black, *added);
}

TEST_F(ImportInformationTest, EmptyTextsLeaveThePartsAlone)
{
    GameDocument& doc = newGame();
    ASSERT_FALSE(import(doc, "Smith", "Jones", "1/2-1/2", "1995", "Open - 3", "Leeds"));
    const GameInformation before = doc.information();
    // White is given as two blanks, which count as empty like the other texts.
    ASSERT_FALSE(import(doc, "", "  ", "", "", "", ""));
    GameInformation expected = before;
    expected.date = 0; // the date is always taken from the text
    EXPECT_EQ(doc.information(), expected);
}

TEST_F(ImportInformationTest, AnEngineErrorLeavesTheGameAlone)
{
    GameDocument& doc = newGame();
    // Just the site runs into an error here; the other texts can be found or added.
    failInsertsInto(db(), "Sites", "read-only library");
    const std::optional<QString> error = import(doc, "Smith", "Jones", "1-0", "1995", "Open", "Leeds");
    ASSERT_TRUE(error);
    EXPECT_EQ(*error, "read-only library");
    // Black and the event would have been fine on their own and still do not reach the game, so
    // the information has to be set in one step after the last lookup has succeeded.
    EXPECT_EQ(doc.information().black, doc.notSpecifiedPlayer());
    EXPECT_EQ(doc.information().event, "");
    EXPECT_FALSE(doc.isModified());
}

// Two clients of one server add the same new players while each holds its transaction open, as
// two imports' batches do: the second finds the first one's row, and waits for an addition that
// is under way, so no name gets two rows.
TEST_F(ImportInformationTest, TwoClientsAddingTheSameNewPlayerMakeOneRow)
{
    if (!onServer()) GTEST_SKIP() << "a library file takes one writer at a time";
    // A second connection to the same library with a transaction of its own plays the other
    // client.
    Database other;
    ASSERT_TRUE(other.open(db().path())) << other.lastError().toStdString();
    ASSERT_TRUE(db().begin());
    ASSERT_TRUE(other.begin());
    InformationImporter mine(db());
    InformationImporter theirs(other);
    const std::optional<int> jones = mine.findOrAddPlayer(QStringLiteral("Jones, Ann"));
    ASSERT_TRUE(jones) << db().lastError().toStdString();
    // Neither transaction has been committed here, and PostgreSQL does not show one client's
    // uncommitted rows to another. The match therefore needs the new player to be committed apart
    // from the open import, and any lock on the additions to be released again, or this call would
    // wait for a client that runs on the same thread.
    EXPECT_EQ(theirs.findOrAddPlayer(QStringLiteral("Ann Jones")), jones);

    // A third client is adding "Tinsley, Marion": it holds the lock of the additions.
    Database third;
    ASSERT_TRUE(third.open(db().path()));
    ASSERT_TRUE(third.begin());
    // A lock taken with this function lasts until the transaction ends. The importer has to lock
    // the same key, the hash of the table name, for the wait below to happen, so the two must be
    // changed together.
    ASSERT_TRUE(third.scalar(QStringLiteral("SELECT pg_advisory_xact_lock(hashtext('Players'))")));
    const std::optional<qint64> tinsley = third.insert(
        QStringLiteral(R"sql(INSERT INTO "Players" ("Last Name", "First Name(s)") VALUES ('Tinsley', 'Marion'))sql"));
    ASSERT_TRUE(tinsley);
    std::atomic<bool> answered = false;
    std::optional<int> theirsToo;
    // The call is expected to block and therefore runs in its own thread. Until the join, that
    // thread alone uses theirs and its connection; theirsToo is read after the join and needs no
    // atomic, while answered is read during the wait.
    std::thread asking([&] {
        theirsToo = theirs.findOrAddPlayer(QStringLiteral("Tinsley, Marion"));
        answered = true;
    });
    // Gives the thread time to reach the lock; an importer that did not wait would normally have
    // answered by then.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(answered) << "the client did not wait for the addition under way";
    // The commit releases the lock and makes the row visible to others, so the waiting client
    // finds the player and does not add a second one.
    ASSERT_TRUE(third.commit());
    asking.join();
    ASSERT_TRUE(theirsToo) << other.lastError().toStdString();
    EXPECT_EQ(*theirsToo, *tinsley);
    // The first importer finds the row as well, here by initial and last name, although its own
    // transaction began before the row existed.
    EXPECT_EQ(mine.findOrAddPlayer(QStringLiteral("M.Tinsley")), tinsley);

    // Both clients commit before the count, so a duplicate added by either of them would show.
    ASSERT_TRUE(other.commit());
    ASSERT_TRUE(db().commit());
    EXPECT_EQ(count(db(), "Players", R"("Last Name" = 'Tinsley')"), 1);
    EXPECT_EQ(count(db(), "Players", R"sql("Last Name" = 'Jones' AND "First Name(s)" = 'Ann')sql"), 1);
}

// The same when the new players wait for the flush (an import's run on a server): the flush
// that comes second finds the row of the first, and each text gets the row's key after it.
TEST_F(ImportInformationTest, TwoClientsWhosePlayersWaitForTheFlushMakeOneRow)
{
    if (!onServer()) GTEST_SKIP() << "a library file takes one writer at a time";
    Database other;
    ASSERT_TRUE(other.open(db().path())) << other.lastError().toStdString();
    ASSERT_TRUE(db().begin());
    ASSERT_TRUE(other.begin());
    using NewRows = InformationImporter::NewRows;
    // In this mode a new player is held back and answered with a negative number, and
    // writeGathered adds the rows later.
    InformationImporter mine(db(), NewRows::GatheredWithPlayers);
    InformationImporter theirs(other, NewRows::GatheredWithPlayers);
    const std::optional<int> waiting = mine.findOrAddPlayer(QStringLiteral("Jones, Ann"));
    ASSERT_TRUE(waiting);
    EXPECT_LT(*waiting, 0) << "a new player waits for the flush";
    EXPECT_EQ(mine.findOrAddPlayer(QStringLiteral("Jones, Ann")), waiting);
    // Another spelling of the same player. Here it only has to get an answer; that both texts lead
    // to one row is checked after the flush.
    ASSERT_TRUE(mine.findOrAddPlayer(QStringLiteral("Jones,Ann")));
    ASSERT_TRUE(theirs.findOrAddPlayer(QStringLiteral("Ann Jones")));
    // The count runs on the importer's own connection, which would also show its uncommitted rows,
    // so zero means that nothing has been written yet.
    EXPECT_EQ(count(db(), "Players", R"("Last Name" = 'Jones')"), 0);

    // The first flush adds the row and the second has to find it while both transactions are open.
    // They run on one thread, so a lock that the first kept until its commit would leave the
    // second waiting.
    ASSERT_FALSE(mine.writeGathered());
    ASSERT_FALSE(theirs.writeGathered());
    // Asked again after the flush, the same text gives the key of the row in place of the negative
    // number.
    const std::optional<int> jones = mine.findOrAddPlayer(QStringLiteral("Jones, Ann"));
    ASSERT_TRUE(jones);
    EXPECT_GT(*jones, 0);
    EXPECT_EQ(mine.findOrAddPlayer(QStringLiteral("Jones,Ann")), jones);
    EXPECT_EQ(theirs.findOrAddPlayer(QStringLiteral("Ann Jones")), jones);
    ASSERT_TRUE(other.commit());
    ASSERT_TRUE(db().commit());
    EXPECT_EQ(count(db(), "Players", R"("Last Name" = 'Jones')"), 1);
}

// Event texts and the event and round they give.
struct EventCase {
    const char* name;
    // The separator is a dash with a blank on either side, so "Mid-Atlantic Open" stays whole. " -
    // 5" gives an empty event and round 5, which works only if the leading blank is not trimmed
    // off before the split.
    const char* text;
    const char* event;
    // Everything after the first separator, further ones included: "Cup - Final - Game 2" gives
    // "Final - Game 2". The value "earlier" means that the round was left alone.
    const char* round;
};

class EventSplit : public ImportInformationTest, public testing::WithParamInterface<EventCase> {};

TEST_P(EventSplit, AtTheFirstDash)
{
    GameDocument& doc = newGame();
    GameInformation info = doc.information();
    // A round is set beforehand so that an event text without a round can be seen to keep it;
    // starting from an empty round, keeping and clearing would look the same.
    info.round = "earlier";
    doc.setInformation(info);
    ASSERT_FALSE(import(doc, "", "", "", "", GetParam().text, ""));
    EXPECT_EQ(doc.information().event, GetParam().event);
    EXPECT_EQ(doc.information().round, GetParam().round);
}

INSTANTIATE_TEST_SUITE_P(Events, EventSplit,
                         testing::Values(EventCase{"eventAndRound", "Open - 3", "Open", "3"},
                                         EventCase{"onlyTheFirstDashSplits", "Cup - Final - Game 2", "Cup", "Final - Game 2"},
                                         EventCase{"hyphenIsNoSplit", "Mid-Atlantic Open", "Mid-Atlantic Open", "earlier"},
                                         EventCase{"roundOnly", " - 5", "", "5"},
                                         EventCase{"apostrophe", "Scotland's Open - 1", "Scotland's Open", "1"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Date texts and the date numbers they give.
struct DateCase {
    const char* name;
    const char* text;
    // 0 stands both for a text that is no valid date and for one in which nothing is known. An
    // impossible day is not dropped to save the rest: "31/04/1995" gives 0 and not April 1995.
    std::int32_t number;
};

class DateText : public testing::TestWithParam<DateCase> {};

TEST_P(DateText, GivesItsDateNumber)
{
    EXPECT_EQ(dateNumberFromText(GetParam().text), GetParam().number) << GetParam().text;
}

// Packs the parts so that a later date is a larger number; month and day take 8 bits each, and an
// unknown part is 0. For 12 March 1995 this is 130744320 + 768 + 12 = 130745100, the number
// written out in one of the cases, which ties this helper to plain figures.
constexpr std::int32_t date(int y, int m, int d)
{
    return y * 65536 + m * 256 + d;
}

INSTANTIATE_TEST_SUITE_P(
    Dates, DateText,
    testing::Values(DateCase{"pdnDots", "1995.05.21", date(1995, 5, 21)},
                    DateCase{"pdnDashes", "1995-05-21", date(1995, 5, 21)},
                    DateCase{"pdnYearOnly", "1841-?\?-?\?", date(1841, 0, 0)},
                    DateCase{"pdnMonthAndYear", "1995.05.??", date(1995, 5, 0)},
                    DateCase{"pdnNothingKnown", "????.??.??", 0},
                    DateCase{"pdnDayWithoutMonthIsDropped", "1995.??.21", date(1995, 0, 0)},
                    DateCase{"dayMonthYearSlashes", "21/05/1995", date(1995, 5, 21)},
                    DateCase{"dayMonthYearDashes", "21-05-1995", date(1995, 5, 21)},
                    DateCase{"dayMonthYearShort", "1/5/1995", date(1995, 5, 1)},
                    DateCase{"writtenMonth", "12 March 1995", 130745100},
                    DateCase{"monthAndYear", "March 1995", 130745088},
                    DateCase{"monthAndYearMay", "May 1995", date(1995, 5, 0)},
                    DateCase{"yearAlone", "1995", 130744320},
                    DateCase{"shortMonthAnyCase", "21 sEP 1995", date(1995, 9, 21)},
                    DateCase{"fullMonthLowerCase", "21 september 1995", date(1995, 9, 21)},
                    DateCase{"monthDayCommaYear", "May 21, 1995", date(1995, 5, 21)},
                    DateCase{"blanksAround", "  21  May   1995 ", date(1995, 5, 21)},
                    DateCase{"leapDay", "29/02/1996", date(1996, 2, 29)},
                    DateCase{"noLeapDay", "29 February 1995", 0},
                    DateCase{"thirtyFirstApril", "31/04/1995", 0},
                    DateCase{"pdnBadMonth", "1995.13.01", 0},
                    DateCase{"dayBeyondMonth", "32/01/1995", 0},
                    DateCase{"monthThirteen", "21/13/1995", 0},
                    DateCase{"twoDigitYear", "21/05/95", 0},
                    DateCase{"mixedSeparators", "21/05-1995", 0},
                    DateCase{"dayAndMonthOnly", "21 May", 0},
                    DateCase{"monthAlone", "May", 0},
                    DateCase{"unknownMonth", "21 Mayo 1995", 0},
                    DateCase{"shortYear", "95", 0},
                    DateCase{"trailingText", "1995-05-21 evening", 0},
                    DateCase{"empty", "", 0},
                    DateCase{"words", "last Tuesday", 0}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace cb::test
