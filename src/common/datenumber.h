#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Dates as the library stores them: one 32-bit date number = Year * 65536 + Month * 256 + Day,
// where 0 in a part means that part is not given and 0 as a whole means no date.
namespace cb {

struct DateParts {
    int year = 0;  // 0 when not given
    int month = 0; // 1..12, 0 when not given
    int day = 0;   // 1..31, 0 when not given
    bool operator==(const DateParts&) const = default;
};

std::int32_t dateNumber(int year, int month, int day);
std::int32_t dateNumber(const DateParts& parts);
DateParts dateParts(std::int32_t number);

// "January" .. "December"; empty for a number outside 1..12.
std::string_view monthName(int month);

// The date for people: day, full month name and year, each left out when not given, separated
// by single blanks ("12 March 1995", "March 1995", "1995", "12 March"); empty for no date. A
// month outside 1..12 counts as not given.
std::string writtenDate(std::int32_t number);

// The PDN form: year as four digits, "." , month as two digits, ".", day as two digits, with
// "????" and "??" for the parts not given ("1995.03.12", "1995.??.??", "????.??.??").
std::string pdnDate(std::int32_t number);

// Reads a PDN date back: year, month and day separated by "." or "-", each part digits or
// question marks ("1995.03.12", "1841-??-??", "1995.3.1"). Nothing when the text is not of
// that form or names an impossible date (month 13, 30 February).
std::optional<std::int32_t> parsePdnDate(std::string_view text);

} // namespace cb
