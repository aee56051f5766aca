#pragma once

#include <cstdint>
#include <string_view>

namespace cb {

// The date number (Year * 65536 + Month * 256 + Day, a part not given 0) of a date written in a
// game file or typed by a person; 0 when the text is not one of these forms:
//   PDN            1995.05.21, 1995-05-21, with "??" for parts not given (1841-??-?? is the
//                  year alone, 1995.05.?? a month and year);
//   day-month-year 21/05/1995, 21-05-1995;
//   month names    21 May 1995, May 1995, May 21, 1995, full or three-letter English names in
//                  any case;
//   a year alone   1995.
// Years have four digits. A date that cannot exist (31 April, 29 February 1995) gives 0, and a
// day given without its month is dropped. Blanks around the text and between words are
// ignored.
std::int32_t dateNumberFromText(std::string_view text);

} // namespace cb
