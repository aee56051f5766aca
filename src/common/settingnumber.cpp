/*
 * Copies the plain decimal number at the start of the text and lets strtod convert just that, so
 * "1e5" gives 1 and "1.2.3" gives 1.2.
 */
#include "settingnumber.h"

#include <cstdlib>
#include <string>

namespace cb {

double settingNumber(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    std::string number;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) number += text[i++];
    bool digits = false;
    bool point = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            digits = true;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
        number += c;
    }
    // A lone sign or point has no digit and gives 0.
    return digits ? std::strtod(number.c_str(), nullptr) : 0.0;
}

} // namespace cb
