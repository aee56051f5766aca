#pragma once

#include <string_view>

namespace cb {

// The numeric value of a settings text, as every reader of a numeric settings key takes it: the
// number written at its start, after blanks, with an optional sign and decimals ("1", " 2",
// "0.5", "3abc" give 1, 2, 0.5, 3); 0 for a text that does not start with a number.
double settingNumber(std::string_view text);

} // namespace cb
