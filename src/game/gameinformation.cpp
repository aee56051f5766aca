/*
 * Turns a game's stored details into the strings shown around it: the bracketed text ahead of the
 * moves and the window caption. Both texts take the names from playerName and leave the players
 * out when hasPlayers finds neither side specified, so they agree on when names appear. No state
 * is kept between calls.
 */
#include "gameinformation.h"

#include "datenumber.h"

namespace cb {

namespace {

// One specified side is enough: a game with only White known still shows both sides, with Black as
// "Not Specified".
bool hasPlayers(const GameInformation& info, int notSpecifiedPlayer)
{
    return info.black != notSpecifiedPlayer || info.white != notSpecifiedPlayer;
}

} // namespace

std::string trimBlanks(const std::string& text)
{
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    // For "  ab " first is 2 and the last non-blank is at 3, so the length is 3 - 2 + 1 = 2.
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string playerName(int player, const std::string& name, int notSpecifiedPlayer)
{
    return player == notSpecifiedPlayer ? std::string("Not Specified") : name;
}

std::string informationText(const GameInformation& info, int notSpecifiedPlayer)
{
    std::string s = "[";
    auto item = [&s](const char* label, const std::string& text) {
        s += label;
        s += text;
        s += ' ';
    };
    auto given = [](const std::string& text) { return text.find_first_not_of(' ') != std::string::npos; };

    if (given(info.event)) item("Event:", info.event);
    if (given(info.site)) item("Site:", info.site);
    if (info.date != 0) item("Date:", writtenDate(info.date));
    if (given(info.round)) item("Round/Game:", info.round);
    if (hasPlayers(info, notSpecifiedPlayer)) {
        item("Black:", playerName(info.black, info.blackName, notSpecifiedPlayer) +
                           " White:" + playerName(info.white, info.whiteName, notSpecifiedPlayer));
    }
    if (given(info.result)) item("Result:", info.result);

    if (s.size() == 1) return " ";
    // Every item ends in a blank, so s ends in one here; overwriting it puts the bracket directly
    // after the last text.
    s.back() = ']';
    s += ' ';
    return s;
}

std::string captionText(int gameNumber, bool modified, const GameInformation& info, int notSpecifiedPlayer)
{
    std::string s = gameNumber == -1 ? std::string("New Game ") : "Game #" + std::to_string(gameNumber) + " ";
    if (modified) s += "(Modified) ";
    if (hasPlayers(info, notSpecifiedPlayer)) {
        s += " - ";
        s += playerName(info.black, info.blackName, notSpecifiedPlayer);
        s += " v ";
        s += playerName(info.white, info.whiteName, notSpecifiedPlayer);
    }
    return s;
}

} // namespace cb
