#pragma once

#include <QString>

#include <optional>
#include <string>
#include <string_view>

namespace cb {

class Database;
class GameDocument;
struct SessionFlags;

// The default game file of the playing program in the program folder; its bytes 41 to 205 are
// the settings block of every Voltaris game file written.
inline constexpr const char* VoltarisDefaultFileName = "vlt95def.gam";

// The text import of one game into doc (textgame.h reads the numbers): with the session's
// interactive flag off, each move is entered as two clicks on its squares (the move-made flag
// cleared before), the reading stopping at the first move the board refuses. Moves entered
// before a stop stay in the document. Returns the message that ended the import early, empty
// when the whole text was entered: one of the four text-game messages, "Illegal move
// encountered! Import truncated!", or the document's reason when its move list is full. When
// the text stops inside a move, the from square read last is clicked as a user would, so it
// stays selected. The interactive flag is restored before returning.
std::string enterTextGame(GameDocument& doc, SessionFlags& flags, std::string_view text);

// The Voltaris import of a game file's bytes into doc: the six information lines through
// ImportInformation (a side named "Not Specified" stays the not-specified player, as that is
// the name written for a side with no player), then each move of the lists as two clicks on
// its squares, as a user's clicks: the interactive flag is left as it is, so an interactive
// document reports a refused move as it does for a person and the next pair of clicks follows.
// A byte that names no playable square is a click that does nothing. Entering stops when the
// move list is full (reported by the document while interactive).
//
// Returns the message that ended the import early, empty when the whole file was read: where
// the data end ("The Voltaris game file NAME ends before the 255 that ends its to list. The
// game holds what was read before that point."), the engine's message when the information
// cannot be imported (no move is entered then), or, while not interactive, the reason of a
// full move list. What was read before the stop stays in doc. fileName names the file in the
// message.
std::string importVoltarisGame(Database& db, GameDocument& doc, const SessionFlags& flags,
                               std::string_view bytes, const QString& fileName);

// The bytes of doc's game as a Voltaris game file (voltarisgame.h): the player names as the
// export writes them ("Not Specified" for the not-specified player), the result text, the
// written date, event & " - " & round, and the moves of the main line (a variation's moves
// would read back as illegal moves, since the reading enters the lists as one line), with the
// settings block from defaultFile. The message when defaultFile is shorter than 205 bytes, for
// a game from a set-up position (the file always starts from the standard position), or on an
// engine error.
std::optional<QString> voltarisGameBytes(Database& db, const GameDocument& doc, std::string_view defaultFile,
                                         std::string& out);

// SaveVoltarisGame: writes doc's game to the file at path, in place of any file there (through
// an OutputFile: a failed write leaves the old file whole, and the library of db is never
// written over), with the settings block of the default game file at defaultPath. Nothing is
// written when the default file is missing, unreadable or shorter than 205 bytes, or when
// voltarisGameBytes refuses the game; the message of any failure is returned.
std::optional<QString> writeVoltarisGameFile(Database& db, const GameDocument& doc, const QString& path,
                                             const QString& defaultPath);

} // namespace cb
