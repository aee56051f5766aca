// The order of names in the lists people read: letters without regard to case, runs of digits
// by their value, and the caller's order for names that compare equal.
#include "naturalorder.h"

#include <gtest/gtest.h>

namespace cb {
namespace {

struct OrderCase {
    const char* name;
    const char* first;
    const char* second;
    int sign; // of naturalCompare(first, second)
};

class NaturalCompareTest : public ::testing::TestWithParam<OrderCase> {};

TEST_P(NaturalCompareTest, ComparesAsPeopleRead)
{
    const OrderCase& c = GetParam();
    const QString a = QString::fromUtf8(c.first);
    const QString b = QString::fromUtf8(c.second);
    const auto sign = [](int v) { return (v > 0) - (v < 0); };
    EXPECT_EQ(sign(naturalCompare(a, b)), c.sign);
    EXPECT_EQ(sign(naturalCompare(b, a)), -c.sign);
}

const OrderCase Cases[] = {
    {"TwoBeforeTen", "game 2", "game 10", -1},
    {"NumberInTheMiddle", "Round 9 Open", "Round 10 Open", -1},
    {"LetterCaseDoesNotCount", "round 9", "Round 10", -1},
    {"SameTextOtherCaseIsEqual", "County Open", "county open", 0},
    {"LeadingZerosAreEqual", "game 02", "game 2", 0},
    {"LongerNumberWithZerosAfterIsLarger", "game 007", "game 10", -1},
    {"TextBeforeLongerText", "Open", "Open 2", -1},
    {"DigitsBeforeLetters", "1995 Open", "Open", -1},
    {"NumbersLongerThanAnyInteger", "game 123456789012345678901234567890",
     "game 123456789012345678901234567891", -1},
    {"SecondNumberDecides", "1995 round 3", "1995 round 12", -1},
    {"AccentedLettersByCaseFolding", "Émile", "émile", 0},
    {"EmptyFirst", "", "a", -1},
};

INSTANTIATE_TEST_SUITE_P(Names, NaturalCompareTest, ::testing::ValuesIn(Cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NaturalSort, ValuesInTurnNumbersByValueAndEqualRowsKeepTheirOrder)
{
    // Results: the category first (a number), then the description.
    std::vector<std::pair<QVariantList, int>> rows{
        {{1, QStringLiteral("game 10")}, 0},
        {{0, QStringLiteral("1-0")}, 1},
        {{1, QStringLiteral("Game 2")}, 2},
        {{1, QStringLiteral("game 2")}, 3},
        {{1, QVariant()}, 4},
        {{10, QStringLiteral("a")}, 5},
        {{2, QStringLiteral("a")}, 6},
    };
    sortNaturally(rows);
    std::vector<int> order;
    for (const auto& row : rows) order.push_back(row.second);
    // Null reads as an empty text; "Game 2" and "game 2" keep the order they came in; category
    // 10 after 2, as a number.
    EXPECT_EQ(order, (std::vector<int>{1, 4, 2, 3, 0, 6, 5}));
}

} // namespace
} // namespace cb
