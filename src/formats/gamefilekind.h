#pragma once

#include <cstddef>
#include <string_view>

namespace cb {

// What a file handed to the program from outside (dropped on the main window, named on the
// command line) holds, as far as its name and first bytes tell.
enum class GameFileKind {
    Pdn,      // games in Portable Draughts Notation
    Voltaris, // a game file of the playing program
    Text,     // one game written as square numbers
    Library,  // another library (an SQLite file)
    Unknown,  // none of these: a binary file of another kind
};

// How many of the first bytes gameFileKind needs at most.
inline constexpr std::size_t GameFileHeadSize = 64 * 1024;

// The kind of the file named fileName whose first bytes are head (the whole file when it is
// shorter than GameFileHeadSize). The bytes decide first: an SQLite header is a library, a
// "VOLTARIS" header a Voltaris game file. Then the name's extension (".gam" Voltaris, ".pdn" and
// ".pgn" PDN, without regard to letter case). Then the text: a tag pair ("[Event ...") or a move
// number ("1.") at the start of a line makes it PDN; text without either is a text game; bytes
// with a zero byte among them that none of the above claims are Unknown.
GameFileKind gameFileKind(std::string_view fileName, std::string_view head);

} // namespace cb
