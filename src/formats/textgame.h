#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace cb {

// One move of a text game: standard square numbers.
struct TextGameMove {
    int from = 0;
    int to = 0;
    bool operator==(const TextGameMove&) const = default;
};

// How the reading of a text game ended.
enum class TextGameEnd {
    Complete,      // the text ended after a move
    NoStart,       // no 9, 10, 11 or 12 in the text
    PartialMove,   // the text ended after a from number
    InvalidSquare, // a from or to number below 1 or above 32
};

// A game written as plain text: the square numbers of its moves, each move a from number and a
// to number. Everything that is not a digit separates numbers, so "11-15", "11x15", "11 15" and
// one number per line read alike. The game starts at the first number that is "9", "10", "11"
// or "12" (as written: "09" is not a start), the squares from which Black makes the first move
// of the standard game; every number before it (a heading such as "Game 1") is skipped. After
// the start the numbers pair up as they come, so move numbers and results are read as squares.
struct TextGame {
    // The moves read, each with both numbers 1..32 (the first from number is 9..12).
    std::vector<TextGameMove> moves;
    TextGameEnd end = TextGameEnd::Complete;
    // The from number read after the last move when the text stops inside a move (PartialMove,
    // or InvalidSquare for its to number); 0 otherwise.
    int danglingFrom = 0;
};

// The reading stops after textgame::MaxMoves moves, more than a game record holds (498), so a
// large text costs no more than a game; it ends there as Complete.
TextGame readTextGame(std::string_view text);

// The messages of the text import (title "Error!").
namespace textgame {
inline constexpr std::size_t MaxMoves = 4096;
inline constexpr const char* NoStartMessage = "Couldn't find start of game!";
inline constexpr const char* PartialMoveMessage = "Partial move encountered! Import truncated!";
inline constexpr const char* InvalidSquareMessage = "Invalid square number encountered! Import truncated!";
inline constexpr const char* IllegalMoveMessage = "Illegal move encountered! Import truncated!";
} // namespace textgame

// The message of an end other than Complete; empty for Complete.
std::string textGameMessage(TextGameEnd end);

} // namespace cb
