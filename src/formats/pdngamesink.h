#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace cb {

struct Position;

// The six texts a game's tag section gives its ImportInformation, in that operation's order.
// Texts are UTF-8 (see PdnReader for how the file's bytes are read).
struct PdnInformation {
    std::string black;         // sPlayer1
    std::string white;         // sPlayer2
    std::string result;        // "1-0", "0-1", "1/2-1/2", "*" or empty
    std::string date;          // as written in the file ("1995.05.21", "1841-??-??")
    std::string eventAndRound; // Event & " - " & Round, split again by ImportInformation
    std::string site;
    bool operator==(const PdnInformation&) const = default;
};

// An error raised by the sink (a game record limit, a database error). The import reports it
// like a parse error of the game being read. A fatal error ends a keep-going import too,
// because every later game would meet it again (the library cannot be written).
struct SinkFailure {
    std::string message;
    bool fatal = false;
};
// Nothing when the operation was carried out.
using SinkError = std::optional<SinkFailure>;

// The board's verdict on one entered move, or the error that ended the game.
struct MoveOutcome {
    bool made = false; // the move-made flag after the second click
    SinkError error;
};

// Where the PDN reader puts the games it reads: one game at a time, with the operations a
// hidden game window offers an import. A game is beginGame, then at most one
// setStartPosition, the moves with their annotations and variations, importInformation, and
// saveGame; a game that fails is ended with discardGame instead. The sink's own rules
// (legality, record limits) decide; the reader only reports what the sink says.
class PdnGameSink {
public:
    virtual ~PdnGameSink() = default;

    // A new, empty game from the standard start position.
    virtual SinkError beginGame() = 0;
    // The game starts from this position (tags SetUp and FEN); called before any move.
    virtual SinkError setStartPosition(const Position& start) = 0;
    // Enters the move from one square to another (standard numbers 1..32) after the current
    // move, as two clicks on the board.
    virtual MoveOutcome enterMove(int fromStandard, int toStandard) = 0;
    // Sets the marker and the comment of the current move (both trimmed of blanks by the sink).
    virtual SinkError annotate(std::string_view marker, std::string_view comment) = 0;
    // Steps back so that the next move entered becomes an alternative to the move last entered.
    virtual SinkError openVariation() = 0;
    // Steps back to the move that the current variation is an alternative to, so the next move
    // entered continues that line.
    virtual SinkError closeVariation() = 0;
    // Keep-going reading of a variation found broken: takes the variation opened last and not yet
    // closed out of the game again, with every move and variation entered in it, and steps back
    // as closeVariation does, so that the game is as it was before the openVariation. False when
    // the sink cannot (the default); the reader then closes the variation and reads the game
    // again without it.
    virtual bool dropVariation() { return false; }
    virtual SinkError importInformation(const PdnInformation& information) = 0;
    virtual SinkError saveGame() = 0;
    // Drops the game being read; nothing of it is stored.
    virtual void discardGame() = 0;
};

} // namespace cb
