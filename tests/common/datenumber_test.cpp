/*
 * Checks the packing of a date into one integer, year * 65536 + month * 256 + day with 0 for a
 * part not known, and its conversion to and from text. A table drives each combination of known
 * parts through the written form, the PDN form and back to the number. Separate tests cover months
 * out of range and the PDN texts that are accepted or refused.
 */
#include "datenumber.h"

#include <gtest/gtest.h>

namespace cb {
namespace {

TEST(DateNumber, PartsAndNumber)
{
    EXPECT_EQ(dateNumber(1995, 3, 12), 1995 * 65536 + 3 * 256 + 12);
    EXPECT_EQ(dateNumber(1995, 3, 0), 130745088); // March 1995
    EXPECT_EQ(dateNumber(1995, 0, 0), 130744320); // 1995 alone
    EXPECT_EQ(dateParts(dateNumber(1841, 12, 31)), (DateParts{1841, 12, 31}));
    EXPECT_EQ(dateParts(0), DateParts{});
}

struct DateTextCase {
    const char* name;
    DateParts parts;
    const char* written;
    const char* pdn;
};

// gtest uses this to print a failing case by its name instead of its raw bytes.
std::ostream& operator<<(std::ostream& out, const DateTextCase& c)
{
    return out << c.name;
}

class DateTexts : public ::testing::TestWithParam<DateTextCase> {};

TEST_P(DateTexts, WrittenAndPdnForms)
{
    const DateTextCase& c = GetParam();
    const std::int32_t number = dateNumber(c.parts);
    EXPECT_EQ(writtenDate(number), c.written);
    EXPECT_EQ(pdnDate(number), c.pdn);
    EXPECT_EQ(parsePdnDate(c.pdn), std::optional<std::int32_t>(number));
}

// Every combination of known parts, as the written date leaves out each part not given.
// clang-format off
INSTANTIATE_TEST_SUITE_P(KnownParts, DateTexts, ::testing::Values(
    DateTextCase{"None", {0, 0, 0}, "", "????.??.??"},
    DateTextCase{"YearOnly", {1995, 0, 0}, "1995", "1995.??.??"},
    DateTextCase{"MonthOnly", {0, 3, 0}, "March", "????.03.??"},
    DateTextCase{"DayOnly", {0, 0, 12}, "12", "????.??.12"},
    DateTextCase{"MonthAndYear", {1995, 3, 0}, "March 1995", "1995.03.??"},
    DateTextCase{"DayAndYear", {1995, 0, 12}, "12 1995", "1995.??.12"},
    DateTextCase{"DayAndMonth", {0, 3, 12}, "12 March", "????.03.12"},
    DateTextCase{"AllThree", {1995, 3, 12}, "12 March 1995", "1995.03.12"},
    DateTextCase{"EarlyYearHasLeadingZeros", {841, 1, 2}, "2 January 841", "0841.01.02"},
    DateTextCase{"December", {2004, 12, 31}, "31 December 2004", "2004.12.31"}
));
// clang-format on

TEST(DateNumber, MonthOutsideTheYearIsNotWritten)
{
    // Month 13 still fits its byte, so packing keeps it, and only the written form drops it.
    EXPECT_EQ(writtenDate(dateNumber(1995, 13, 1)), "1 1995");
    EXPECT_EQ(monthName(0), "");
    EXPECT_EQ(monthName(9), "September");
}

TEST(DateNumber, ReadingPdnDates)
{
    struct Row {
        const char* text;
        std::optional<std::int32_t> number;
    };
    // The backslash in "?\?-" keeps the compiler from reading a trigraph. 2000 is a leap year and
    // 1900 isn't, so just one of the two 29 February dates is read. Mixed separators and a
    // trailing dot are refused.
    for (const Row& row :
         {Row{"1841-?\?-??", dateNumber(1841, 0, 0)}, Row{"2004-05-01", dateNumber(2004, 5, 1)},
          Row{"1995.3.1", dateNumber(1995, 3, 1)}, Row{"2000.02.29", dateNumber(2000, 2, 29)},
          Row{"1900.02.29", std::nullopt}, Row{"1995.13.01", std::nullopt}, Row{"1995.04.31", std::nullopt},
          Row{"11.05.2002", std::nullopt}, Row{"1995", std::nullopt}, Row{"March 1995", std::nullopt},
          Row{"1995.03-12", std::nullopt}, Row{"1995.03.12.", std::nullopt}, Row{"", std::nullopt},
          Row{"1-2 June 2002", std::nullopt}})
        EXPECT_EQ(parsePdnDate(row.text), row.number) << row.text;
}

} // namespace
} // namespace cb
