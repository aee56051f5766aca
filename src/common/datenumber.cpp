/*
 * Converts dates between the packed 32-bit number, its three parts, the written form and the PDN
 * form. The two text writers unpack the number with dateParts, while parsePdnDate checks its text
 * and packs the result with dateNumber. A part of 0 means not given in both directions: the
 * writers leave it out or print question marks, and the parser reads question marks as 0.
 */
#include "datenumber.h"

#include <array>
#include <cstdio>

namespace cb {

namespace {

constexpr std::array<std::string_view, 12> MonthNames = {"January",   "February", "March",    "April",
                                                         "May",       "June",     "July",     "August",
                                                         "September", "October",  "November", "December"};

bool isLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month)
{
    static constexpr std::array<int, 12> Days = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Without a year February keeps 29 days, since the day exists in some years. month must be 1
    // to 12, as it indexes the table.
    if (month == 2 && year != 0 && !isLeapYear(year)) return 28;
    return Days[month - 1];
}

// One part of a PDN date: digits (at most maxDigits) or only question marks. A part of
// question marks reads as 0 (not given).
std::optional<int> datePart(std::string_view part, std::size_t maxDigits)
{
    // The length limit also keeps value from overflowing. A mix such as "1?" is refused in the
    // loop below.
    if (part.empty() || part.size() > maxDigits) return std::nullopt;
    if (part.find_first_not_of('?') == std::string_view::npos) return 0;
    int value = 0;
    for (char c : part) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace

std::int32_t dateNumber(int year, int month, int day)
{
    // 12 March 1995 gives 1995 * 65536 + 3 * 256 + 12 = 130745100. Month and day must stay below
    // 256, or they spill into the part above.
    return static_cast<std::int32_t>(year * 65536 + month * 256 + day);
}

std::int32_t dateNumber(const DateParts& parts)
{
    return dateNumber(parts.year, parts.month, parts.day);
}

DateParts dateParts(std::int32_t number)
{
    // A stored number is never negative; reading it unsigned keeps odd values from giving
    // negative parts.
    const auto n = static_cast<std::uint32_t>(number);
    return {static_cast<int>(n >> 16), static_cast<int>((n >> 8) & 0xFF), static_cast<int>(n & 0xFF)};
}

std::string_view monthName(int month)
{
    if (month < 1 || month > 12) return {};
    return MonthNames[month - 1];
}

std::string writtenDate(std::int32_t number)
{
    const DateParts d = dateParts(number);
    std::string text;
    auto add = [&text](std::string_view part) {
        if (part.empty()) return;
        if (!text.empty()) text += ' ';
        text += part;
    };
    if (d.day != 0) add(std::to_string(d.day));
    add(monthName(d.month));
    if (d.year != 0) add(std::to_string(d.year));
    return text;
}

std::string pdnDate(std::int32_t number)
{
    const DateParts d = dateParts(number);
    char buffer[32];
    std::string text;
    if (d.year == 0) {
        text = "????";
    } else {
        // Padded because parsePdnDate takes no shorter year: 987 becomes "0987".
        std::snprintf(buffer, sizeof buffer, "%04d", d.year);
        text = buffer;
    }
    auto twoDigits = [&](int part) {
        text += '.';
        if (part == 0) {
            text += "??";
        } else {
            std::snprintf(buffer, sizeof buffer, "%02d", part);
            text += buffer;
        }
    };
    twoDigits(d.month);
    twoDigits(d.day);
    return text;
}

std::optional<std::int32_t> parsePdnDate(std::string_view text)
{
    const std::size_t first = text.find_first_of(".-");
    if (first == std::string_view::npos) return std::nullopt;
    const char separator = text[first];
    // Both separators must be the same: "1995.03-12" has no second dot and is refused.
    const std::size_t second = text.find(separator, first + 1);
    if (second == std::string_view::npos) return std::nullopt;

    const auto year = datePart(text.substr(0, first), 4);
    const auto month = datePart(text.substr(first + 1, second - first - 1), 2);
    const auto day = datePart(text.substr(second + 1), 2);
    if (!year || !month || !day) return std::nullopt;
    // The year needs all four places, so that a day-first date (11.05.2002) is not taken
    // for year 11.
    if (text.substr(0, first).size() != 4) return std::nullopt;
    if (*month > 12 || (*day != 0 && *month != 0 && *day > daysInMonth(*year, *month)) || *day > 31)
        return std::nullopt;
    return dateNumber(*year, *month, *day);
}

} // namespace cb
