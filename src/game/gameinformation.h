#pragma once

#include <cstdint>
#include <string>

namespace cb {

// The information of one game as the game window holds it. Players are PlayerIDs; their names
// (last name, then "," and the first names when given) are supplied by whoever sets the IDs,
// since only the database knows them. The not-specified player stands for "no player given".
struct GameInformation {
    std::string event;
    std::string site;
    std::int32_t date = 0; // date number: Year * 65536 + Month * 256 + Day, 0 = no date
    std::string round;
    std::string result;
    std::string notes;
    int black = 0; // PlayerIDs
    int white = 0;
    std::string blackName; // names of the two players; ignored for the not-specified player
    std::string whiteName;

    bool operator==(const GameInformation&) const = default;
};

// The name shown for a player: "Not Specified" for the not-specified player.
std::string playerName(int player, const std::string& name, int notSpecifiedPlayer);

// The information text that heads the move text: "[" and the items that are given, each
// "Label:" and its text, separated by single blanks, then "] " ("[Event:Open Date:12 March 1995]
// "); a single blank when nothing is given. Only the test for emptiness trims blanks.
std::string informationText(const GameInformation& info, int notSpecifiedPlayer);

// The game window's caption: "New Game " or "Game #N ", then "(Modified) " when modified, then
// " - Black v White" when either side is a real player.
std::string captionText(int gameNumber, bool modified, const GameInformation& info, int notSpecifiedPlayer);

// The text without leading and trailing blanks (spaces only, as the stored texts expect).
std::string trimBlanks(const std::string& text);

} // namespace cb
