/*
 * Fills a CheckerFont from named settings fetched through the caller's readSetting. Each lookup
 * passes the field's present value as the default, so a reader that returns its default leaves the
 * field unchanged. On/off switches pass through settingNumber, which reads the number at a text's
 * start.
 */
#include "checkerfont.h"

#include <cstdlib>

namespace cb {

// Collects the leading number character by character and converts only that: " -2.5x" gives -2.5,
// "1.2.3" gives 1.2, and "1e3" gives 1 because an exponent ends the scan.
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

CheckerFont CheckerFont::read(const ReadSetting& readSetting)
{
    CheckerFont font;
    auto text = [&readSetting](std::string_view key, std::string& glyph) { glyph = readSetting(key, glyph); };
    auto flag = [&readSetting](std::string_view key, bool& on) {
        // Any nonzero number switches the flag on: "-1" does, "yes" does not.
        on = settingNumber(readSetting(key, on ? "1" : "0")) != 0;
    };
    text("BlackMan", font.blackMan);
    text("WhiteMan", font.whiteMan);
    text("BlackKing", font.blackKing);
    text("WhiteKing", font.whiteKing);
    text("Empty", font.empty);
    text("Unused", font.unused);
    flag("ApplyNotation", font.applyNotation);
    for (int digit = 0; digit < 10; ++digit) text("Notation" + std::to_string(digit), font.notation[digit]);
    text("Notation10", font.notation10);
    text("Notation20", font.notation20);
    text("Notation30", font.notation30);
    flag("ApplyBorder", font.applyBorder);
    text("TopLeftCorner", font.topLeftCorner);
    text("TopRightCorner", font.topRightCorner);
    text("BottomLeftCorner", font.bottomLeftCorner);
    text("BottomRightCorner", font.bottomRightCorner);
    text("LeftEdge", font.leftEdge);
    text("RightEdge", font.rightEdge);
    text("TopEdge", font.topEdge);
    text("BottomEdge", font.bottomEdge);
    return font;
}

} // namespace cb
