#pragma once

#include "boardtypes.h"
#include "notation.h"
#include "position.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The record text of a game: the byte string stored with a game (field "Initial Position/Moves").
//   start header, only for a game with a stored start position, 13 bytes:
//     1 byte the start side (0 Black, 1 White), then the three position codes of the start
//     position, 4 bytes each, least significant byte first;
//   one move word per move in entry order, 2 bytes, least significant byte first:
//     (standard number of From - 1) + 32 * (standard number of To - 1) + 1024 * Level;
//   the count byte: the number of trunk moves.
// A text has a header when its first byte is 0 or 1 and it is longer than one byte (a record
// from the standard start begins with a move of Black from square 9 to 12, never 0 or 1).
// The limits follow from the layout: at most 255 trunk moves, levels 1 to 31 (the word must stay
// below 32768), and at most 498 moves in all (the move list).
namespace cb {

class GameTree;

inline constexpr int RecordMaxTrunkMoves = 255;
inline constexpr int RecordMaxLevel = 31;
inline constexpr std::size_t RecordHeaderSize = 13;

// One move word of a record, with its squares as library squares.
struct RecordMove {
    int from = 0;
    int to = 0;
    int level = 0;
    bool operator==(const RecordMove&) const = default;
};

// A record text taken apart: the start side (StandardStartSide without a header), the stored
// codes of the start position, the moves and the count byte.
struct RecordParts {
    int startSide = StandardStartSide;
    Codes startCodes;
    std::vector<RecordMove> moves;
    int trunkCount = 0;
};

// Builds the record text of a game. Refuses (returns the message, writes nothing) a game the
// layout cannot hold: more than 255 trunk moves or a level above 31.
std::optional<std::string> writeRecordText(const GameTree& moves, int startSide, const Position& start,
                                           std::string& out);

// Takes a record text apart and checks its layout: a header of 13 bytes, whole move words and a
// count byte, at most 498 moves, levels from 1 to 31 that start on the trunk and deepen by at
// most one from move to move. An empty text is a game without moves from the standard start.
// Returns the message for a malformed text; out is then unspecified.
std::optional<std::string> parseRecordText(std::string_view bytes, RecordParts& out);

// A whole game read from a record text: the start position (decoded from the header, or the
// standard start), the move list with texts in the given notation, and the position after
// every entry (index 0 the start). Besides the layout it checks that the start position is a
// valid position and that every move is legal where it is played.
struct RecordGame {
    int startSide = StandardStartSide;
    Position start;
    std::vector<Position> after;
};
std::optional<std::string> readRecordText(std::string_view bytes, NotationMode mode, GameTree& moves,
                                          RecordGame& game);

} // namespace cb
