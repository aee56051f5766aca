/*
 * Checks how dates typed into the games filter become numbers and how a filter becomes the text of
 * an SQL WHERE clause. Dates are packed as year * 65536 + month * 256 + day, so that comparing two
 * numbers compares the dates. The first tests read single texts as full dates, months or years,
 * also under other default locales. The next ones turn such texts into lower and upper bounds, and
 * the last ones compare whole clauses and key lists character by character. No database is opened:
 * the expected values are plain numbers and strings.
 */
#include "gamesfilter.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace cb {
namespace {

// ---- Dates typed into the filter -----------------------------------------------------------

struct DateCase {
    // Becomes the suffix of the generated test's name, so it must be unique within the table and
    // hold only letters, digits and underscores.
    const char* name;
    const char* text;
    std::int32_t fullDate; // 0: not a full date
    int year;              // 0: not a year alone
    // Separate from the two numbers, since a text can be acceptable without being a full date or a
    // year: "May 1995" and an empty text both have 0, 0 and true.
    bool acceptable;
};

class FilterDateTest : public ::testing::TestWithParam<DateCase> {};

TEST_P(FilterDateTest, ReadsFullDatesAndYearsAlone)
{
    const DateCase& c = GetParam();
    const QString text = QString::fromUtf8(c.text);
    // An absent result is compared as 0, which is how the table writes "none".
    EXPECT_EQ(filterFullDate(text).value_or(0), c.fullDate);
    EXPECT_EQ(filterYear(text).value_or(0), c.year);
    EXPECT_EQ(isAcceptableFilterDate(text), c.acceptable);
}

// 130744320 for the year, 1280 for the month and 21 for the day: 130745621.
constexpr std::int32_t May21st1995 = 1995 * 65536 + 5 * 256 + 21;

// A year of one or two digits counts from 1900, so "95" gives 1995 and "5" gives 1905. Both
// separators of a numeric date must be the same, and the day must exist in its month: 29/2 passes
// for 1996 but not for 1995.
INSTANTIATE_TEST_SUITE_P(
    Texts, FilterDateTest,
    ::testing::Values(
        DateCase{"DayMonthYear", "21/5/1995", May21st1995, 0, true},
        DateCase{"DashesAndLeadingZeros", "21-05-1995", May21st1995, 0, true},
        DateCase{"Iso", "1995-05-21", May21st1995, 0, true},
        DateCase{"TwoDigitYear", "21/5/95", May21st1995, 0, true},
        DateCase{"BlanksAround", " 21/5/1995 ", May21st1995, 0, true},
        DateCase{"NewYear", "1/1/1995", 130744577, 0, true},
        DateCase{"LeapDay", "29/2/1996", 1996 * 65536 + 2 * 256 + 29, 0, true},
        DateCase{"NoLeapDay", "29/2/1995", 0, 0, false},
        DateCase{"ThirtyFirstOfApril", "31/4/1995", 0, 0, false},
        DateCase{"MonthThirteen", "1/13/1995", 0, 0, false},
        DateCase{"MixedSeparators", "21/5-1995", 0, 0, false}, DateCase{"NoYear", "21/5", 0, 0, false},
        DateCase{"IsoNeedsFourDigits", "95-05-21", 0, 0, false},
        DateCase{"MonthAndYear", "May 1995", 0, 0, true},
        DateCase{"DayMonthNameYear", "21 May 1995", May21st1995, 0, true},
        DateCase{"MonthNameDayYear", "May 21, 1995", May21st1995, 0, true},
        DateCase{"ShortMonthName", "21 may 1995", May21st1995, 0, true},
        DateCase{"NoSuchMonth", "Mayday 1995", 0, 0, false},
        DateCase{"MonthNameNoSuchDay", "31 April 1995", 0, 0, false}, DateCase{"YearAlone", "1995", 0, 1995, true},
        DateCase{"TwoDigitYearAlone", "95", 0, 1995, true}, DateCase{"OneDigitYearAlone", "5", 0, 1905, true},
        DateCase{"FiveDigits", "19950", 0, 0, false}, DateCase{"Empty", "", 0, 0, true},
        DateCase{"Blanks", "   ", 0, 0, true}),
    [](const ::testing::TestParamInfo<DateCase>& info) { return std::string(info.param.name); });

// The user's locale as the program runs in it, put back at the end.
struct LocaleForTest {
    explicit LocaleForTest(const QLocale& locale) { QLocale::setDefault(locale); }
    ~LocaleForTest() { QLocale::setDefault(before); }
    // Initialized before the constructor's body runs, so it holds the default locale from before
    // setDefault replaces it.
    QLocale before;
};

TEST(FilterDateLocale, ReadsTheShortDateFormAndMonthNamesOfTheUsersLanguage)
{
    {
        // The inner block ends this locale's life, and so restores the earlier default, before the
        // American one is set.
        LocaleForTest german(QLocale(QLocale::German, QLocale::Germany));
        EXPECT_EQ(filterFullDate(QStringLiteral("21.05.95")).value_or(0), May21st1995);
        EXPECT_EQ(filterFullDate(QStringLiteral("21.05.1995")).value_or(0), May21st1995);
        EXPECT_EQ(filterFullDate(QStringLiteral("21. Mai 1995")).value_or(0), May21st1995);
        // A month without a day is packed with day 0.
        EXPECT_EQ(filterMonth(QStringLiteral("Mai 1995")).value_or(0), 1995 * 65536 + 5 * 256);
        EXPECT_TRUE(isAcceptableFilterDate(QStringLiteral("März 1995")));
        EXPECT_FALSE(filterFullDate(QStringLiteral("31.04.1995")));
    }
    {
        LocaleForTest american(QLocale(QLocale::English, QLocale::UnitedStates));
        // Day-first reads no 21st month, so the locale's month-first form does.
        EXPECT_EQ(filterFullDate(QStringLiteral("5/21/95")).value_or(0), May21st1995);
        // Day-first still comes first where both read a date.
        EXPECT_EQ(filterFullDate(QStringLiteral("1/2/1995")).value_or(0), 1995 * 65536 + 2 * 256 + 1);
    }
}

TEST(FilterDateBounds, AMonthTakesInEveryDayOfThatMonth)
{
    // Day 0 lies below the 1st, so a lower bound takes in the whole month.
    EXPECT_EQ(startDateNumber(QStringLiteral("May 1995")), 1995 * 65536 + 5 * 256);
    // The upper bound uses day 31 whatever the month's length. June 1995 below ends at 1995 *
    // 65536 + 6 * 256 + 31 = 130745887, a number past 30 June and still below 1 July.
    EXPECT_EQ(finishDateNumber(QStringLiteral("May 1995")), 1995 * 65536 + 5 * 256 + 31);
    // A text with a day, or a year alone, is not a month, so the three readings stay apart.
    EXPECT_EQ(filterMonth(QStringLiteral("21 May 1995")), std::nullopt);
    EXPECT_EQ(filterMonth(QStringLiteral("1995")), std::nullopt);
    const QString where = filterWhereClause(std::nullopt, GamesFilter{{}, {}, "May 1995", "June 1995", {}, {}});
    EXPECT_EQ(where.toStdString(), " WHERE (\"Date\">=130745600)and(\"Date\"<=130745887)and true");
}

TEST(FilterDateBounds, AYearAloneTakesInTheWholeYear)
{
    EXPECT_EQ(startDateNumber(QStringLiteral("95")), 130744320);    // 1995, no month
    // 1996 * 65536 + 13 * 256: a month 13 with day 0, above 31 December and below the next year's
    // first number.
    EXPECT_EQ(finishDateNumber(QStringLiteral("1996")), 130813184); // past every day of 1996
    EXPECT_GT(*finishDateNumber(QStringLiteral("1996")), 1996 * 65536 + 12 * 256 + 31);
    EXPECT_LT(*finishDateNumber(QStringLiteral("1996")), 1997 * 65536);
}

TEST(FilterDateBounds, AFullDateBoundsBothWaysAtItsOwnNumber)
{
    // Both bounds get the same number; as the clause compares with >= and <=, the day itself is
    // included at either end.
    EXPECT_EQ(startDateNumber(QStringLiteral("1/1/1995")), 130744577);
    EXPECT_EQ(finishDateNumber(QStringLiteral("1/1/1995")), 130744577);
    // Empty and unreadable texts give no bound at all.
    EXPECT_FALSE(startDateNumber(QString()));
    EXPECT_FALSE(finishDateNumber(QStringLiteral("soon")));
}

// ---- Where clauses -------------------------------------------------------------------------

struct WhereCase {
    const char* name;
    // No list and an empty list differ: std::nullopt adds no condition, while an empty list must
    // select no game.
    HitList hitList;
    GamesFilter filter;
    const char* expected;
};

class WhereClauseTest : public ::testing::TestWithParam<WhereCase> {};

TEST_P(WhereClauseTest, BuildsTheConditionsInOrder)
{
    const WhereCase& c = GetParam();
    EXPECT_EQ(filterWhereClause(c.hitList, c.filter).toStdString(), c.expected);
}

// Each condition is followed by "and" and the clause ends in "true", so it stays valid with any
// number of conditions, even none. An empty hit list is written as in (NULL), which is true for no
// row. The texts must match exactly, blanks included.
INSTANTIATE_TEST_SUITE_P(
    Filters, WhereClauseTest,
    ::testing::Values(
        WhereCase{"NothingChosen", std::nullopt, {}, " WHERE  true"},
        WhereCase{"HitListAlone", QList<qint64>{3, 8}, {}, R"( WHERE ("GameID" in (3,8))and true)"},
        WhereCase{
            "EmptyHitListSelectsNothing", QList<qint64>{}, {}, R"( WHERE ("GameID" in (NULL))and true)"},
        WhereCase{"PlayersAsBlackOrWhite", std::nullopt, GamesFilter{{1, 5}, {}, {}, {}, {}, {}},
                  R"( WHERE (("Player1" in (1,5)) or ("Player2" in (1,5)))and true)"},
        WhereCase{"Results", std::nullopt, GamesFilter{{}, {2}, {}, {}, {}, {}},
                  R"( WHERE ("Result" in (2))and true)"},
        WhereCase{"YearsAlone", std::nullopt, GamesFilter{{}, {}, "95", "1996", {}, {}},
                  R"( WHERE ("Date">=130744320)and("Date"<=130813184)and true)"},
        WhereCase{"FullDates", std::nullopt, GamesFilter{{}, {}, "1/1/1995", "1995-12-31", {}, {}},
                  R"( WHERE ("Date">=130744577)and("Date"<=130747423)and true)"},
        WhereCase{"FinishOnly", std::nullopt, GamesFilter{{}, {}, "", "1995", {}, {}},
                  R"( WHERE ("Date"<=130747648)and true)"},
        WhereCase{"UnreadableDateIsNoCondition", std::nullopt, GamesFilter{{}, {}, "soon", "", {}, {}},
                  " WHERE  true"},
        WhereCase{"Events", std::nullopt, GamesFilter{{}, {}, {}, {}, {7, 9}, {}},
                  R"( WHERE ("Event" in (7,9))and true)"},
        WhereCase{"Openings", std::nullopt, GamesFilter{{}, {}, {}, {}, {}, {48, 1}},
                  R"( WHERE ("Opening" in (48,1))and true)"},
        WhereCase{
            "EveryConditionInOrder", QList<qint64>{3}, GamesFilter{{1}, {2, 4}, "1995", "1996", {6}, {12}},
            R"( WHERE ("GameID" in (3))and(("Player1" in (1)) or ("Player2" in (1)))and)"
            R"(("Result" in (2,4))and("Date">=130744320)and("Date"<=130813184)and("Event" in (6))and)"
            R"(("Opening" in (12))and true)"}),
    [](const ::testing::TestParamInfo<WhereCase>& info) { return std::string(info.param.name); });

// This clause holds a single condition, so it has no closing "and true", and without a hit list it
// is empty.
TEST(HitListWhereClause, NamesTheGamesFoundOrNothingForAFullList)
{
    EXPECT_EQ(hitListWhereClause(std::nullopt), QString());
    EXPECT_EQ(hitListWhereClause(QList<qint64>{3, 8}), QStringLiteral(R"( WHERE "GameID" in (3,8))"));
    EXPECT_EQ(hitListWhereClause(QList<qint64>{}), QStringLiteral(R"( WHERE "GameID" in (NULL))"));
}

TEST(KeyList, ReadsWholeNumbersAndWritesThemBack)
{
    // Blanks around a number are ignored, and pieces that are not whole numbers are skipped
    // without dropping the rest: the empty piece, "x" and "1.5" go, while 3, 8 and 12 stay in
    // order.
    EXPECT_EQ(parseKeyList(QStringLiteral(" 3, 8,,x,12 ,1.5")), (QList<qint64>{3, 8, 12}));
    EXPECT_TRUE(parseKeyList(QString()).isEmpty());
    // Large keys are written without digit grouping, as a comma inside 70000 would split it into
    // two keys.
    EXPECT_EQ(keyListText({3, 8, 70000}), QStringLiteral("3,8,70000"));
    EXPECT_EQ(keyListText({}), QString());
}

} // namespace
} // namespace cb
