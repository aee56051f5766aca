#pragma once

#include "boardtypes.h"
#include "position.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cb {

struct CheckerFont;

// One move of the game as the game window lists it, in list order.
struct ExportMove {
    std::string text;     // in the window's notation ("11-15", "c3-d4")
    std::string marker;   // empty when none
    std::string comment;  // empty when none
    int level = 1;        // 1 the main line, 2 a variation inside it, and so on
    bool current = false; // the window's current move (its text holds the selection)
};

// What the export takes from a game window and its library.
struct GameExportInput {
    std::string event;
    std::string site; // written in PDN style only
    std::string round;
    std::int32_t date = 0; // date number
    std::string blackName; // player names; "Not Specified" for the not-specified player
    std::string whiteName;
    bool blackSpecified = false; // false for the not-specified player
    bool whiteSpecified = false;
    std::string result; // the game's result text
    // PDN style only: the fundamental result that the result text counts as (the Category 0
    // description with the same Result Score), resolved by the caller from the library.
    std::string fundamentalResult;
    std::string notes;
    std::optional<Position>
        start;            // a set-up start position with its first mover; none for the standard start
    Board currentBoard{}; // the position on the board
    std::vector<ExportMove> moves;
};

struct GameExportOptions {
    bool pdnStyle = false;           // settings key PGN
    bool includeBoard = false;       // IncludeBoard: the current-position diagram
    bool includeMoveNumbers = false; // IncludeMoveNumbers
    // The standard PDN form (export-pdn, whole libraries): PDN style with move numbers whatever
    // the three above say, no diagrams, lines of at most 80 characters (a longer comment stands
    // on a line of its own); the caller gives the moves as pdnMoveText writes them.
    bool standardForm = false;
};

// One piece of a game's move text, in the order the export writes them.
struct MoveToken {
    enum class Kind {
        OpenVariation,  // "(" before the first move of a variation
        Move,           // a move of GameExportInput::moves
        CloseVariation, // ")" after the last move of a variation, once for each level it ends
    };
    Kind kind = Kind::Move;
    std::size_t move = 0; // Move: its index in the moves; the others: the move they stand beside
    std::string number;   // Move: its move number ("1.", "1...") when numbers were asked for
};

// The moves of a game as the export lays them out: every variation in "(" and ")", and with
// numbers every ply of Black its number ((ply + 1) / 2 and "." counted from a Black first mover,
// (ply + 2) / 2 from a White one) and the first ply of a White first mover "1...". A variation
// starts at the ply of the move it replaces.
std::vector<MoveToken> moveTokens(const GameExportInput& game, bool numbers);

// A tag value with \ before every double quote and backslash, as the reader takes it back. A
// tag pair stands on one line and holds no NUL, so a line break (CR LF, LF or CR) and a NUL are
// each written as a blank.
std::string pdnTagValue(std::string_view value);

// A move as the standard PDN form writes it, found with the rules in the position before it:
// "11-15" for a step, every landing square for a capture ("26x17x10x1"; of two capture paths
// with the same first and last square, the one the board plays).
std::string pdnMoveText(const Position& before, int fromStandard, int toStandard);

// The export text of a game: the header (tag pairs in PDN style, labelled lines otherwise),
// an empty line after a header that is not empty, the start-position diagram of a set-up game,
// the moves with markers, comments and variations in "( " and ") ", the result after the last
// move, and the current-position diagram after the current move when asked for. Lines end with
// CR LF. In PDN style the site gets its tag, tag values escape " and \, a set-up game also gets
// the tags SetUp and FEN, the start diagram is a comment before the moves (escape lines, "%"
// first, when a glyph is a "}") and the current-position diagram escape lines, comments braces
// (their line breaks as line ends) or, when they hold a "}" or a line that begins with "[", as
// line comments, one per line, and a game without moves still ends with its result, so that
// the text imports again as written.
// The caller writes the file (with one more CR LF) and resolves the names and the fundamental
// result.
std::string exportGameText(const GameExportInput& game, const GameExportOptions& options,
                           const CheckerFont& font);

} // namespace cb
