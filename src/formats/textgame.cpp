/*
 * Turns loose text into a list of moves by looking only at its runs of digits. NumberReader hands
 * the runs out in order; readTextGame skips to the first starting number, then takes them in pairs
 * until the text ends, a number is off the board or the move limit is reached. Moves read before a
 * fault are kept.
 */
#include "textgame.h"

#include <optional>

namespace cb {
namespace {

// Reads the numbers of a text one after the other.
class NumberReader {
public:
    explicit NumberReader(std::string_view text) : m_text(text) {}

    // The next run of digits; nothing when the text ends first.
    std::optional<std::string_view> next()
    {
        while (m_p < m_text.size() && !isDigit(m_text[m_p])) ++m_p;
        if (m_p == m_text.size()) return std::nullopt;
        const std::size_t start = m_p;
        while (m_p < m_text.size() && isDigit(m_text[m_p])) ++m_p;
        return m_text.substr(start, m_p - start);
    }

private:
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    std::string_view m_text;
    std::size_t m_p = 0;
};

// The value of a digit run, held at 1000 so that a long run cannot overflow: any value above 32
// is refused alike.
int valueOf(std::string_view digits)
{
    int value = 0;
    for (char c : digits) {
        value = value * 10 + (c - '0');
        // Tested after each digit, so value never passes 10009 before the cut: "99999" goes 9, 99,
        // 999, 9999 and returns 1000.
        if (value > 1000) return 1000;
    }
    return value;
}

bool isSquare(int value)
{
    return value >= 1 && value <= 32;
}

} // namespace

TextGame readTextGame(std::string_view text)
{
    TextGame game;
    NumberReader numbers(text);
    std::optional<std::string_view> number;
    do {
        number = numbers.next();
    } while (number && *number != "9" && *number != "10" && *number != "11" && *number != "12");
    if (!number) {
        game.end = TextGameEnd::NoStart;
        return game;
    }

    int from = valueOf(*number);
    for (;;) {
        const std::optional<std::string_view> to = numbers.next();
        if (!to || !isSquare(valueOf(*to))) {
            // No number means the text stopped after from; a number outside 1..32 is refused.
            // "11-15 23" keeps 11-15 and leaves 23 in danglingFrom.
            game.end = to ? TextGameEnd::InvalidSquare : TextGameEnd::PartialMove;
            game.danglingFrom = from;
            return game;
        }
        game.moves.push_back({from, valueOf(*to)});
        // end still holds its default, Complete.
        if (game.moves.size() == textgame::MaxMoves) return game;
        const std::optional<std::string_view> nextFrom = numbers.next();
        if (!nextFrom) return game;
        from = valueOf(*nextFrom);
        if (!isSquare(from)) {
            // No move is half read here, so danglingFrom stays 0, unlike after a bad to number.
            game.end = TextGameEnd::InvalidSquare;
            return game;
        }
    }
}

std::string textGameMessage(TextGameEnd end)
{
    switch (end) {
    case TextGameEnd::Complete:
        return {};
    case TextGameEnd::NoStart:
        return textgame::NoStartMessage;
    case TextGameEnd::PartialMove:
        return textgame::PartialMoveMessage;
    case TextGameEnd::InvalidSquare:
        return textgame::InvalidSquareMessage;
    }
    return {};
}

} // namespace cb
