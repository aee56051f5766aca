/*
 * Fills a CheckerFont from settings by asking the given function for one key after another. The
 * struct's initial values serve as the defaults, so they are stated in one place.
 */
#include "checkerfont.h"

#include "settingnumber.h"

namespace cb {

CheckerFont CheckerFont::read(const ReadSetting& readSetting)
{
    CheckerFont font;
    // The glyph's present value is passed as the fallback and then overwritten by the answer.
    auto text = [&readSetting](std::string_view key, std::string& glyph) { glyph = readSetting(key, glyph); };
    auto flag = [&readSetting](std::string_view key, bool& on) {
        // The default travels as "1" or "0", so an absent key passes through the same number
        // conversion as a written one.
        on = settingNumber(readSetting(key, on ? "1" : "0")) != 0;
    };
    text("BlackMan", font.blackMan);
    text("WhiteMan", font.whiteMan);
    text("BlackKing", font.blackKing);
    text("WhiteKing", font.whiteKing);
    text("Empty", font.empty);
    text("Unused", font.unused);
    flag("ApplyNotation", font.applyNotation);
    // Builds the keys Notation0 to Notation9, each filling the array element of its digit.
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
