/*
 * Checks how a stored sort specification, a text of items such as "Date - Descending,", is turned
 * into an SQL ORDER BY clause, into a cleaned specification and into a list of keys with
 * directions. A table row is one gtest case: its text goes in as UTF-8 and the result is compared
 * as a whole string, so blanks, commas and quoting count. The cases need no database and share
 * just the constant with the default specification.
 */
#include "gamessort.h"

#include <gtest/gtest.h>

namespace cb {
namespace {

// Seven items, each ended by a comma, the last one too. The text serves both as input and as the
// expected fallback, so a new key or another default order has to be entered here as well.
constexpr const char* Default = "Game # - Ascending,Black - Ascending,White - Ascending,Result - Ascending,"
                                "Date - Ascending,Event - Ascending,Site - Ascending,";

TEST(SortSpecification, DefaultListsEveryKeyAscending)
{
    EXPECT_EQ(defaultSortSpecification().toStdString(), Default);
}

struct ClauseCase {
    // Becomes part of the gtest name, so it may hold only letters, digits and underscores and has
    // to be unique in its suite.
    const char* name;
    const char* specification;
    // The whole clause, leading blank included. For "Event - Ascending," it is the event term
    // followed by COALESCE("GameID",0), since a missing number is added ascending at the end; a
    // specification that starts with the number gives the bare column alone.
    const char* expected;
};

class OrderByClauseTest : public ::testing::TestWithParam<ClauseCase> {};

TEST_P(OrderByClauseTest, GivesTheTermsInOrder)
{
    const ClauseCase& c = GetParam();
    EXPECT_EQ(orderByClause(QString::fromUtf8(c.specification)).toStdString(), c.expected);
}

// The game number is unique, so the clause stops at it.
INSTANTIATE_TEST_SUITE_P(
    Specifications, OrderByClauseTest,
    ::testing::Values(
        ClauseCase{"Default", Default, R"( ORDER BY "GameID")"},
        ClauseCase{"EmptyGivesTheDefault", "", R"( ORDER BY "GameID")"},
        ClauseCase{"GameNumberDescending", "Game # - Descending,Black - Ascending,",
                   R"( ORDER BY "GameID" desc)"},
        ClauseCase{
            "DateDescendingOnTop",
            "Date - Descending,Game # - Ascending,Black - Ascending,White - Ascending,Result - Ascending,"
            "Event - Ascending,Site - Ascending,",
            R"( ORDER BY COALESCE("Date",0) desc,COALESCE("GameID",0))"},
        ClauseCase{
            "EveryKeyBeforeTheNumber",
            "Black - Ascending,White - Descending,Result - Ascending,Date - Ascending,Event - Descending,"
            "Site - Ascending,Game # - Descending,",
            R"( ORDER BY lower(COALESCE("l1",'')||COALESCE("f1",'')),)"
            R"(lower(COALESCE("l2",'')||COALESCE("f2",'')) desc,lower("r"),COALESCE("Date",0),)"
            R"(lower("e") desc,lower("s"),COALESCE("GameID",0) desc)"},
        ClauseCase{"WithoutTheNumberItIsAdded", "Event - Ascending,",
                   R"( ORDER BY lower("e"),COALESCE("GameID",0))"},
        ClauseCase{"UnknownKeyIsLeftOut", "Colour - Ascending,Date - Descending,",
                   R"( ORDER BY COALESCE("Date",0) desc,COALESCE("GameID",0))"},
        ClauseCase{"NothingUsableGivesTheDefault", "Colour - Ascending,,Nonsense", R"( ORDER BY "GameID")"},
        ClauseCase{"ItemWithoutDirection", "Site,", R"( ORDER BY lower("s"),COALESCE("GameID",0))"},
        ClauseCase{"HandEditedLetterCase", " black - descending,",
                   R"( ORDER BY lower(COALESCE("l1",'')||COALESCE("f1",'')) desc,COALESCE("GameID",0))"},
        ClauseCase{"RepeatedKeyKeepsTheFirst", "Date - Descending,Date - Ascending,",
                   R"( ORDER BY COALESCE("Date",0) desc,COALESCE("GameID",0))"}),
    [](const ::testing::TestParamInfo<ClauseCase>& info) { return std::string(info.param.name); });

struct UsableCase {
    const char* name;
    const char* stored;
    // Dropped items leave no gap, and a direction left out is written as Ascending: "date -
    // descending,site" gives "Date - Descending,Site - Ascending,". Unlike the clause, this text
    // gets no game number added; the default replaces it only when no item is usable.
    const char* usable;
};

class UsableSpecificationTest : public ::testing::TestWithParam<UsableCase> {};

TEST_P(UsableSpecificationTest, KeepsWhatCanBeUsedInTheDialogsForm)
{
    const UsableCase& c = GetParam();
    EXPECT_EQ(usableSortSpecification(QString::fromUtf8(c.stored)).toStdString(), c.usable);
}

INSTANTIATE_TEST_SUITE_P(
    StoredValues, UsableSpecificationTest,
    ::testing::Values(UsableCase{"Empty", "", Default}, UsableCase{"Default", Default, Default},
                      UsableCase{"Reordered", "Date - Descending,Game # - Ascending,",
                                 "Date - Descending,Game # - Ascending,"},
                      UsableCase{"UnknownItemsDropped",
                                 "Colour - Ascending,Date - Descending,Flavour - Descending,",
                                 "Date - Descending,"},
                      UsableCase{"LetterCaseAndMissingEnd", "date - descending,site",
                                 "Date - Descending,Site - Ascending,"},
                      UsableCase{"NothingUsable", "Colour - Ascending,", Default}),
    [](const ::testing::TestParamInfo<UsableCase>& info) { return std::string(info.param.name); });

TEST(SortItems, ParseIntoKeysAndDirections)
{
    const std::vector<SortItem> items =
        parseSortSpecification(QStringLiteral("Black - Descending,Game # - Ascending,Colour - Ascending,"));
    // The flag is true for descending. Colour is no known key and gives no item, so the text
    // written back has two items.
    EXPECT_EQ(items, (std::vector<SortItem>{{SortKey::Black, true}, {SortKey::GameNumber, false}}));
    EXPECT_EQ(sortSpecificationText(items), QStringLiteral("Black - Descending,Game # - Ascending,"));
}

} // namespace
} // namespace cb
