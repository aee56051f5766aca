/*
 * Turns a written date into one number by trying forms in a fixed order on the trimmed text: four
 * digits alone, the PDN form, day-month-year, then month names. A reader that returns nothing
 * hands the text on to the next one. The last two readers can also return 0, when the shape fits
 * but the date cannot exist, and that ends the search with 0. The helpers work on views into the
 * caller's text and keep no state.
 */
#include "datetext.h"

#include "datenumber.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace cb {
namespace {

// Callers ask for at least one digit, so an empty piece fails here. The cast below matters because
// isdigit is undefined for negative char values.
bool isDigits(std::string_view text, std::size_t minDigits, std::size_t maxDigits)
{
    if (text.size() < minDigits || text.size() > maxDigits) return false;
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// Expects text that isDigits has passed; with at most four digits the value cannot overflow.
int number(std::string_view digits)
{
    int value = 0;
    for (char c : digits) value = value * 10 + (c - '0');
    return value;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::vector<std::string_view> words(std::string_view text)
{
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && isBlank(text[i])) ++i;
        const std::size_t start = i;
        while (i < text.size() && !isBlank(text[i])) ++i;
        // Blanks at the end of the text leave start at its end, and this test keeps that empty
        // piece out of the list.
        if (i > start) out.push_back(text.substr(start, i - start));
    }
    return out;
}

// 1..12 for a full or three-letter English month name in any case, 0 otherwise.
int monthFromName(std::string_view word)
{
    if (word.size() < 3) return 0;
    std::string lower;
    for (char c : word) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (int m = 1; m <= 12; ++m) {
        std::string name;
        for (char c : monthName(m)) name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // Only the whole name or exactly three letters match: "sep" and "september" give 9, "sept"
        // gives 0.
        if (lower == name || lower == name.substr(0, 3)) return m;
    }
    return 0;
}

// The date number of a year, month (0 = not given) and day (0 = not given), or 0 when the
// date cannot exist. The PDN reader's check decides, so both accept the same dates.
std::int32_t checked(int year, int month, int day)
{
    char text[32];
    std::snprintf(text, sizeof text, "%04d.%02d.%02d", year, month, day);
    return parsePdnDate(text).value_or(0);
}

std::optional<std::int32_t> pdnForm(std::string_view text)
{
    const std::optional<std::int32_t> parsed = parsePdnDate(text);
    if (!parsed) return std::nullopt;
    const DateParts d = dateParts(*parsed);
    return dateNumber(d.year, d.month, d.month == 0 ? 0 : d.day);
}

// 21/05/1995 or 21-05-1995 (one separator throughout).
std::optional<std::int32_t> dayMonthYear(std::string_view text)
{
    const std::size_t first = text.find_first_of("/-");
    if (first == std::string_view::npos) return std::nullopt;
    const std::size_t second = text.find(text[first], first + 1);
    if (second == std::string_view::npos) return std::nullopt;
    // For 21/05/1995 first is 2 and second is 5, so the parts are 21, 05 and 1995; a further
    // separator would stay in the year and fail its digit test.
    const std::string_view day = text.substr(0, first);
    const std::string_view month = text.substr(first + 1, second - first - 1);
    const std::string_view year = text.substr(second + 1);
    if (!isDigits(day, 1, 2) || !isDigits(month, 1, 2) || !isDigits(year, 4, 4)) return std::nullopt;
    // A typed zero must stop here, because checked() takes 0 as a part not given and would read
    // 0/5/1995 as May 1995.
    if (number(day) == 0 || number(month) == 0) return std::nullopt;
    return checked(number(year), number(month), number(day));
}

// 21 May 1995, May 1995, May 21, 1995.
std::optional<std::int32_t> writtenMonth(std::string_view text)
{
    std::vector<std::string_view> w = words(text);
    // Drops the comma of "May 21, 1995" so that the day is digits alone; the size test keeps a
    // lone comma from becoming an empty word.
    if (w.size() == 3 && w[1].size() > 1 && w[1].back() == ',') w[1].remove_suffix(1);
    auto isDay = [](std::string_view s) { return isDigits(s, 1, 2) && number(s) > 0; };
    auto isYear = [](std::string_view s) { return isDigits(s, 4, 4); };

    if (w.size() == 2 && monthFromName(w[0]) != 0 && isYear(w[1]))
        return checked(number(w[1]), monthFromName(w[0]), 0);
    if (w.size() != 3 || !isYear(w[2])) return std::nullopt;
    if (isDay(w[0]) && monthFromName(w[1]) != 0) return checked(number(w[2]), monthFromName(w[1]), number(w[0]));
    if (monthFromName(w[0]) != 0 && isDay(w[1])) return checked(number(w[2]), monthFromName(w[0]), number(w[1]));
    return std::nullopt;
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

} // namespace

std::int32_t dateNumberFromText(std::string_view text)
{
    text = trimmed(text);
    if (isDigits(text, 4, 4)) return dateNumber(number(text), 0, 0);
    if (const auto n = pdnForm(text)) return *n;
    if (const auto n = dayMonthYear(text)) return *n;
    if (const auto n = writtenMonth(text)) return *n;
    return 0;
}

} // namespace cb
