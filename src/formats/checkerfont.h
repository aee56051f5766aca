#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace cb {

// The glyphs of a checker font, as the [CheckerFont] section of the settings file gives them.
// Each glyph is a text written whole (normally one character). The defaults are the values
// used when a key is absent.
struct CheckerFont {
    std::string blackMan = "a";
    std::string whiteMan = "b";
    std::string blackKing = "c";
    std::string whiteKing = "d";
    std::string empty = " ";
    std::string unused = "F";
    bool applyNotation = true; // square numbers over the playable squares
    std::string notation[10] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}; // units digit
    std::string notation10 = "!";                                                  // tens digit 1
    std::string notation20 = "@";                                                  // tens digit 2
    std::string notation30 = "#";                                                  // tens digit 3
    bool applyBorder = true;                                                       // a frame around the board
    std::string topLeftCorner = "Q";
    std::string topRightCorner = "S";
    std::string bottomLeftCorner = "V";
    std::string bottomRightCorner = "X";
    std::string leftEdge = "T";
    std::string rightEdge = "U";
    std::string topEdge = "R";
    std::string bottomEdge = "W";

    // Reads every key through readSetting(key, value when absent), the settings file's
    // ReadSetting on section "CheckerFont". ApplyNotation and ApplyBorder are on when their
    // text has a non-zero numeric value.
    using ReadSetting = std::function<std::string(std::string_view key, std::string_view absent)>;
    static CheckerFont read(const ReadSetting& readSetting);
};

} // namespace cb
