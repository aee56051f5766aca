/*
 * Checks game selection, sorting, paging, line reading, deletion and the filter's choice lists by
 * running them against a real library database. The fixtures insert a small set of players, events
 * and games through db(), then read them back through a GamesQuery bound to the same database. A
 * filter or sort specification first becomes clause text, the query turns that text into game
 * numbers, and labels() turns the numbers into readable names for comparison. The cases name keys
 * as constants, so they depend on a new library's fixed rows and on the order in which the
 * fixtures insert.
 */
#include "gamesquery.h"

#include "database.h"
#include "gamesfilter.h"
#include "gamessort.h"
#include "librarytest.h"
#include "transaction.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cb {
namespace {

using test::LibraryTest;

// The fixed rows of a new library.
constexpr qint64 NotSpecified = 1; // the player with an empty last name, and the empty event
// Key 1 of this table is the row that resultChoices() leaves out, so the named results start at 2.
// They are consecutive, which lets a test draw all three with 2 + i % 3.
constexpr qint64 BlackWins = 2, Draw = 3, WhiteWins = 4;

// Packs a date so that plain integer order is calendar order. A part left out is 0, so a year
// alone comes before all of its days: date(1995) is 130744320 and date(1995, 1, 1) is 130744577.
constexpr std::int32_t date(int year, int month = 0, int day = 0)
{
    return year * 65536 + month * 256 + day;
}

// Shared helpers for inserting rows and reading results. The insert helpers return the new key, or
// -1 when the insert fails, so a failed insert shows up as a mismatch in the test that uses the
// key.
class GamesQueryTest : public LibraryTest {
protected:
    // Leaving out the first name stores Null, while passing "" stores an empty string. The tests
    // use both, because neither may add a comma or a separate sort position to the shown name.
    qint64 player(const QString& last, const QVariant& first = QVariant())
    {
        return db()
            .insert(R"sql(INSERT INTO "Players" ("Last Name", "First Name(s)") VALUES (?, ?))sql",
                    {last, first})
            .value_or(-1);
    }
    qint64 event(const QString& description)
    {
        return db()
            .insert(R"sql(INSERT INTO "Events" ("Event Description") VALUES (?))sql", {description})
            .value_or(-1);
    }
    // A game labelled by its round text, so that results read as names.
    qint64 game(const QString& label, qint64 black, qint64 white, qint64 result, const QVariant& date,
                qint64 event = NotSpecified)
    {
        return db()
            .insert(R"sql(INSERT INTO "Games" ("Round/Game", "Player1", "Player2", "Result", "Date", "Event",
                                                   "Initial Position/Moves", "Source")
                              VALUES (?, ?, ?, ?, ?, ?, ?, 0))sql",
                    {label, black, white, result, date, event, QByteArray(1, '\0')})
            .value_or(-1);
    }
    // Looks up one label per number and keeps the order of the numbers, so the result shows the
    // sorting as well as the selection. A failed query is reported here with the engine's error
    // and then read as an empty list.
    std::vector<std::string> labels(const std::optional<std::vector<qint64>>& ids)
    {
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(ids) << db().lastError().toStdString();
        std::vector<std::string> out;
        for (const qint64 id : ids.value_or(std::vector<qint64>{}))
            out.push_back(db().scalar(R"sql(SELECT "Round/Game" FROM "Games" WHERE "GameID" = ?)sql", {id})
                              ->toString()
                              .toStdString());
        return out;
    }

    // Initialised while the fixture is being constructed, before SetUp runs. This works because
    // the base class that supplies db() is constructed first.
    GamesQuery query{db()};
};

// ---- The rows a filter selects --------------------------------------------------------------

// The players, events and games every selection case runs on; keys are handed out in order in
// a new library, so the cases can name them.
constexpr qint64 Smith = 2, Jones = 3, Brown = 4;
// Events have their own key sequence, so Open and Smith are both 2 without being related.
constexpr qint64 Open = 2, Cup = 3;

class FilterSelectionTest : public GamesQueryTest {
protected:
    // The rows must go in exactly this order, because the constants and the hit lists rely on the
    // keys it produces. The assertions on the keys stop a test before its body runs if a new
    // library ever starts counting elsewhere.
    void SetUp() override
    {
        GamesQueryTest::SetUp();
        ASSERT_EQ(player("Smith", "John"), Smith);
        ASSERT_EQ(player("Jones"), Jones);
        ASSERT_EQ(player("Brown", ""), Brown);
        ASSERT_EQ(event("Open"), Open);
        ASSERT_EQ(event("Cup"), Cup);
        // The trailing numbers are the game keys that the hit lists refer to. The dates lie on the
        // edges of the ranges tested: a year alone, its first day, its last day, and the years on
        // either side.
        game("year1995", Smith, Jones, BlackWins, date(1995), Open);                // 1
        game("1jan1995", Jones, Brown, WhiteWins, date(1995, 1, 1), Cup);           // 2
        game("12mar1995", Brown, NotSpecified, Draw, date(1995, 3, 12), Open);      // 3
        game("31dec1996", NotSpecified, Smith, BlackWins, date(1996, 12, 31), Cup); // 4
        // Leaves the event out, so it gets NotSpecified and is the one game the NotSpecifiedEvent
        // case finds.
        game("year1996", Smith, Brown, Draw, date(1996));                           // 5
        game("1jan1997", Jones, Smith, WhiteWins, date(1997, 1, 1), Open);          // 6
        game("year1994", Brown, Jones, BlackWins, date(1994), Cup);                 // 7
        game("nodate", Jones, Brown, Draw, 0, Open);                                // 8
    }
};

// One row of the selection table. A hit list of nullopt sets no restriction, unlike an empty list,
// which selects nothing; an empty member of the filter likewise sets no condition.
struct SelectionCase {
    const char* name;
    HitList hitList;
    GamesFilter filter;
    std::vector<std::string> expected;
};

class FilterSelection : public FilterSelectionTest, public ::testing::WithParamInterface<SelectionCase> {};

// Runs the same clause through gameIds and count, so the list and its total cannot drift apart.
// The empty sort specification gives game number order, which is why the expected labels stand in
// insertion order.
TEST_P(FilterSelection, SelectsTheGamesAndCountsThem)
{
    const SelectionCase& c = GetParam();
    const QString where = filterWhereClause(c.hitList, c.filter);
    EXPECT_EQ(labels(query.gameIds(where, orderByClause(QString()))), c.expected) << where.toStdString();
    EXPECT_EQ(query.count(where), static_cast<qint64>(c.expected.size()));
}

// The date bounds follow from the packed values. Starting at 1/1/1995 drops year1995, whose month
// and day are 0, but keeps year1996, which is a larger number. Ending at 1996 reaches 31 December,
// and with no start even the 0 of nodate passes. A two-digit 95 reads as 1995. Conditions combine
// with AND: hit list 2, 4, 6 with Smith loses game 2, played by Jones and Brown. Number 99 names
// no game and simply drops out.
INSTANTIATE_TEST_SUITE_P(
    Filters, FilterSelection,
    ::testing::Values(
        SelectionCase{
            "NothingChosen",
            std::nullopt,
            {},
            {"year1995", "1jan1995", "12mar1995", "31dec1996", "year1996", "1jan1997", "year1994", "nodate"}},
        SelectionCase{"Years95To1996",
                      std::nullopt,
                      GamesFilter{{}, {}, "95", "1996", {}, {}},
                      {"year1995", "1jan1995", "12mar1995", "31dec1996", "year1996"}},
        SelectionCase{"FromNewYearLeavesOutTheYearAlone",
                      std::nullopt,
                      GamesFilter{{}, {}, "1/1/1995", "", {}, {}},
                      {"1jan1995", "12mar1995", "31dec1996", "year1996", "1jan1997"}},
        SelectionCase{"UpToAYearTakesInItsLastDay",
                      std::nullopt,
                      GamesFilter{{}, {}, "", "1996", {}, {}},
                      {"year1995", "1jan1995", "12mar1995", "31dec1996", "year1996", "year1994", "nodate"}},
        SelectionCase{"PlayerAsBlackOrWhite",
                      std::nullopt,
                      GamesFilter{{Smith}, {}, {}, {}, {}, {}},
                      {"year1995", "31dec1996", "year1996", "1jan1997"}},
        SelectionCase{"NotSpecifiedPlayerOnEitherSide",
                      std::nullopt,
                      GamesFilter{{NotSpecified}, {}, {}, {}, {}, {}},
                      {"12mar1995", "31dec1996"}},
        SelectionCase{"Results",
                      std::nullopt,
                      GamesFilter{{}, {BlackWins}, {}, {}, {}, {}},
                      {"year1995", "31dec1996", "year1994"}},
        SelectionCase{"Events",
                      std::nullopt,
                      GamesFilter{{}, {}, {}, {}, {Cup}, {}},
                      {"1jan1995", "31dec1996", "year1994"}},
        SelectionCase{
            "NotSpecifiedEvent", std::nullopt, GamesFilter{{}, {}, {}, {}, {NotSpecified}, {}}, {"year1996"}},
        SelectionCase{"HitListAlone", QList<qint64>{3, 8, 99}, {}, {"12mar1995", "nodate"}},
        SelectionCase{"HitListAndPlayer",
                      QList<qint64>{2, 4, 6},
                      GamesFilter{{Smith}, {}, {}, {}, {}, {}},
                      {"31dec1996", "1jan1997"}},
        SelectionCase{"EveryCondition",
                      std::nullopt,
                      GamesFilter{{Jones}, {BlackWins, WhiteWins}, "1994", "1995", {Cup}, {}},
                      {"1jan1995", "year1994"}}),
    [](const ::testing::TestParamInfo<SelectionCase>& info) { return std::string(info.param.name); });

TEST_F(FilterSelectionTest, HitListOfTheOpeningSelectsTheGamesFound)
{
    EXPECT_EQ(labels(query.gameIds(hitListWhereClause(QList<qint64>{3, 8}), orderByClause(QString()))),
              (std::vector<std::string>{"12mar1995", "nodate"}));
    // An empty hit list must select no games; dropping the condition instead would list the whole
    // library.
    EXPECT_EQ(query.count(hitListWhereClause(QList<qint64>{})), 0);
}

// ---- Order ----------------------------------------------------------------------------------

class SortOrderTest : public GamesQueryTest {
protected:
    // Builds ties on purpose: two games for Black with Dam and two with the empty name, four dated
    // 1990 or 1995 apart from those without a date, and g5 with date 0 beside g7 with Null. "de
    // Vries" starts in lower case, so a byte-wise sort would wrongly put it after Smith.
    void SetUp() override
    {
        GamesQueryTest::SetUp();
        const qint64 dam = player("Dam", "Jan");
        const qint64 deVries = player("de Vries", "Piet");
        const qint64 smith = player("Smith");
        const qint64 smithAdam = player("Smith", "Adam");
        game("g1", smith, dam, Draw, date(1995));
        game("g2", deVries, smith, Draw, date(1990));
        game("g3", dam, smithAdam, Draw, date(1990));
        game("g4", smithAdam, deVries, Draw, date(1990));
        game("g5", NotSpecified, dam, Draw, 0);
        game("g6", dam, NotSpecified, Draw, date(1995));
        game("g7", NotSpecified, smith, Draw, QVariant()); // a date never given
    }
};

// The specification is the stored text form: column and direction pairs, each ended by a comma,
// with the first pair as the main key.
struct OrderCase {
    const char* name;
    const char* specification;
    std::vector<std::string> expected;
};

class SortOrder : public SortOrderTest, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(SortOrder, ListsTheGamesInTheOrderAsked)
{
    const OrderCase& c = GetParam();
    EXPECT_EQ(labels(query.gameIds(QString(), orderByClause(QString::fromUtf8(c.specification)))),
              c.expected);
}

// Games equal on every key asked for fall back to ascending number, even under a descending key:
// WhiteDescending lists g2 before g7, both with Smith as White. In BlackThenDateDescending Dam's
// games turn round, g6 of 1995 before g3 of 1990, while g5 and g7 stay in number order because 0
// and Null count as the same date.
INSTANTIATE_TEST_SUITE_P(
    Specifications, SortOrder,
    ::testing::Values(
        OrderCase{"Default", "", {"g1", "g2", "g3", "g4", "g5", "g6", "g7"}},
        OrderCase{"GameNumberDescending", "Game # - Descending,", {"g7", "g6", "g5", "g4", "g3", "g2", "g1"}},
        // Names without regard to letter case; a name's first names follow its last name directly.
        OrderCase{"BlackTiesByNumber", "Black - Ascending,", {"g5", "g7", "g3", "g6", "g2", "g1", "g4"}},
        OrderCase{"BlackThenDateDescending",
                  "Black - Ascending,Date - Descending,",
                  {"g5", "g7", "g6", "g3", "g2", "g1", "g4"}},
        OrderCase{"WhiteDescending", "White - Descending,", {"g3", "g2", "g7", "g4", "g1", "g5", "g6"}},
        // A date never given sorts with the games without a date.
        OrderCase{"DateAscending",
                  "Date - Ascending,Game # - Ascending,",
                  {"g5", "g7", "g2", "g3", "g4", "g1", "g6"}},
        OrderCase{"DateDescending",
                  "Date - Descending,Game # - Ascending,",
                  {"g1", "g6", "g2", "g3", "g4", "g5", "g7"}}),
    [](const ::testing::TestParamInfo<OrderCase>& info) { return std::string(info.param.name); });

// A list shows the first page of an order before it reads the whole order: both must agree,
// however many games share every key.
TEST_F(GamesQueryTest, FirstPageIsTheStartOfTheWholeOrder)
{
    {
        Transaction t(db());
        std::vector<qint64> players;
        for (int i = 0; i < 4; ++i) players.push_back(player(QStringLiteral("Name%1").arg(i)));
        // The small cycles make large groups of ties. Sorted by Black each player has 75 games, so
        // a page of 128 ends inside the second player's group, where only a complete tie-break
        // keeps both queries in agreement.
        for (int i = 0; i < 300; ++i)
            game(QString::number(i), players[i % 4], players[(i / 4) % 4], 2 + i % 3, date(1990 + i % 2));
        ASSERT_TRUE(t.commit());
    }
    for (const char* order : {"", "Black - Ascending,", "Date - Descending,White - Ascending,",
                             "Result - Ascending,Black - Descending,Game # - Descending,"}) {
        const QString orderBy = orderByClause(QString::fromUtf8(order));
        const std::vector<qint64> all = query.gameIds(QString(), orderBy).value_or(std::vector<qint64>{});
        const std::vector<qint64> first =
            query.firstGameIds(QString(), orderBy, 128).value_or(std::vector<qint64>{});
        // Must stop the test on failure, since the next line takes 128 elements from the list and
        // a failed query leaves it empty.
        ASSERT_EQ(all.size(), 300u) << order;
        EXPECT_EQ(first, std::vector<qint64>(all.begin(), all.begin() + 128)) << order;
    }
}

// ---- Lines, existence, deleting ------------------------------------------------------------

TEST_F(GamesQueryTest, LinesAreReadForEveryNumberAskedAndOnlyForGamesThatExist)
{
    std::vector<qint64> ids;
    {
        Transaction t(db());
        for (int i = 0; i < 1100; ++i)
            ids.push_back(game(QString::number(i), NotSpecified, NotSpecified, Draw, 0));
        ASSERT_TRUE(t.commit());
    }
    // A number that no game has, added last; it must be missing from the result rather than fail
    // the whole read.
    ids.push_back(99999);
    const std::optional<QHash<qint64, QString>> lines = query.gameLines(ids);
    ASSERT_TRUE(lines) << db().lastError().toStdString();
    EXPECT_EQ(lines->size(), 1100);
    EXPECT_FALSE(lines->contains(99999));
    // Samples the first, a middle and the last existing game; ids.back() would be the missing one.
    // The space after the number matters, as "#1" alone would also match the line of game 11.
    for (const qint64 id : {ids.front(), ids[500], ids[1099]})
        EXPECT_TRUE(lines->value(id).startsWith(QStringLiteral("#%1 ").arg(id)))
            << lines->value(id).toStdString();
}

TEST_F(GamesQueryTest, DeletingRemovesTheGameRowOnly)
{
    const qint64 id = game("doomed", NotSpecified, NotSpecified, Draw, 0);
    const qint64 other = game("kept", NotSpecified, NotSpecified, Draw, 0);
    ASSERT_TRUE(db().execute(
        R"sql(INSERT INTO "Move Comments" ("GameID", "Number", "Comment") VALUES (?, 1, 'x'))sql", {id}));
    EXPECT_EQ(query.exists(id), true);

    EXPECT_TRUE(query.deleteGame(id));
    EXPECT_EQ(query.exists(id), false);
    EXPECT_EQ(query.exists(other), true);
    // Every reader of the comments checks that the game exists; the delete leaves them.
    EXPECT_EQ(db().scalar(R"sql(SELECT COUNT(*) FROM "Move Comments" WHERE "GameID" = ?)sql", {id})->toInt(),
              1);
    EXPECT_TRUE(query.deleteGame(id)); // gone already: no error
}

// Closing the database makes the calls fail on purpose. For gameIds and playerChoices false means
// no value at all, which callers can tell apart from an empty list, and the reason stays readable
// in lastError().
TEST_F(GamesQueryTest, EngineFailuresComeBackAsNothing)
{
    db().close();
    EXPECT_FALSE(query.count(QString()));
    EXPECT_FALSE(query.gameIds(QString(), orderByClause(QString())));
    EXPECT_FALSE(query.exists(1));
    EXPECT_FALSE(query.deleteGame(1));
    EXPECT_FALSE(query.playerChoices());
    EXPECT_FALSE(db().lastError().isEmpty());
}

// ---- What the filter offers ----------------------------------------------------------------

std::vector<std::pair<std::string, qint64>> shown(const std::optional<std::vector<ReferenceChoice>>& choices)
{
    // Reports a failed read and carries on with an empty list, so the caller's comparison fails
    // too instead of reading a missing value.
    EXPECT_TRUE(choices);
    std::vector<std::pair<std::string, qint64>> out;
    for (const ReferenceChoice& c : choices.value_or(std::vector<ReferenceChoice>{}))
        out.emplace_back(c.text.toStdString(), c.key);
    return out;
}

// The shown text joins last and first name with a comma, leaves the comma out when the first name
// is Null or empty, and replaces an empty last name with <Not Specified>. Checking the keys as
// well proves that each text leads to its own row.
TEST_F(GamesQueryTest, PlayersAreOfferedByNameWithoutRegardToCase)
{
    const qint64 smith = player("Smith");
    const qint64 deVries = player("de Vries", "Piet");
    const qint64 smithAdam = player("Smith", "Adam");
    const qint64 dam = player("Dam", "");
    EXPECT_EQ(shown(query.playerChoices()),
              (std::vector<std::pair<std::string, qint64>>{{"<Not Specified>", NotSpecified},
                                                           {"Dam", dam},
                                                           {"de Vries,Piet", deVries},
                                                           {"Smith", smith},
                                                           {"Smith,Adam", smithAdam}}));
}

TEST_F(GamesQueryTest, ResultsButTheFirstRowAreOfferedByCategory)
{
    m_checkAtEnd = false; // a second blank result, which the library check reports
    const auto addResult = [&](const QVariant& description) {
        return db()
            .insert(R"sql(INSERT INTO "Results" ("Result Description", "Category") VALUES (?, 1))sql",
                    {description})
            .value_or(-1);
    };
    // Added in the reverse of the expected order, so a list in key order would fail. The blank one
    // sorts by its empty description, ahead of "*", and not by the placeholder text shown for it.
    const qint64 abandoned = addResult(QStringLiteral("abandoned"));
    const qint64 star = addResult(QStringLiteral("*"));
    const qint64 blank = addResult(QString(""));
    EXPECT_EQ(shown(query.resultChoices()),
              (std::vector<std::pair<std::string, qint64>>{{"0-1", WhiteWins},
                                                           {"1-0", BlackWins},
                                                           {"1/2-1/2", Draw},
                                                           {"<Not Specified>", blank},
                                                           {"*", star},
                                                           {"abandoned", abandoned}}));
}

TEST_F(GamesQueryTest, EventsAreOfferedByDescription)
{
    const qint64 open = event("Open");
    const qint64 cup = event("cup");
    EXPECT_EQ(shown(query.eventChoices()),
              (std::vector<std::pair<std::string, qint64>>{
                  {"<Not Specified>", NotSpecified}, {"cup", cup}, {"Open", open}}));
}

// Digits compare as a number, so 2 comes before 10, and case is ignored throughout. For players
// the last names "Board 3" and "board 3" count as equal, which leaves the first names to decide:
// "a" before "B", although "B" has the smaller character code and was inserted first.
TEST_F(GamesQueryTest, NamesEndingInNumbersAreOfferedInNaturalOrder)
{
    const qint64 ten = event("Club game 10");
    const qint64 two = event("club game 2");
    const qint64 one = event("Club game 1");
    EXPECT_EQ(shown(query.eventChoices()),
              (std::vector<std::pair<std::string, qint64>>{{"<Not Specified>", NotSpecified},
                                                           {"Club game 1", one},
                                                           {"club game 2", two},
                                                           {"Club game 10", ten}}));
    const qint64 board12 = player("Board 12", "A");
    const qint64 board3 = player("board 3", "B");
    const qint64 board3a = player("Board 3", "a");
    EXPECT_EQ(shown(query.playerChoices()),
              (std::vector<std::pair<std::string, qint64>>{{"<Not Specified>", NotSpecified},
                                                           {"Board 3,a", board3a},
                                                           {"board 3,B", board3},
                                                           {"Board 12,A", board12}}));
}

} // namespace
} // namespace cb
