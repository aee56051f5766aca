/*
 * Reads game archives and FEN tags into plain values for board tests. readArchiveGames goes
 * through the text once by index: it skips tag lines and comments, cuts the rest into tokens at
 * white space, and turns tokens into number pairs through moveOf. readFenTags searches the same
 * kind of text for one exact tag spelling. Both load the file whole through readFile, and no value
 * from them means that it could not be opened.
 */
#include "archivegames.h"

#include <cctype>
#include <fstream>
#include <sstream>
#include <string_view>

namespace cb::test {

namespace {

std::optional<std::string> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Needed before moveOf, which would take "1-0" for a move from 1 to 0.
bool isResult(std::string_view token)
{
    return token == "1-0" || token == "0-1" || token == "1/2-1/2" || token == "*";
}

// "11-15" or "26x17x10": the first and the last number.
std::optional<ArchiveMove> moveOf(std::string_view token)
{
    int first = -1;
    int last = -1;
    int value = -1;
    for (char c : token) {
        if (std::isdigit(static_cast<unsigned char>(c))) {
            // A value of -1 means no digit since the last separator. For "26x17x10", 26 becomes
            // first, 17 is dropped at the second x, and 10 is left as the last number.
            value = (value < 0 ? 0 : value * 10) + (c - '0');
        } else if (c == '-' || c == 'x') {
            // A separator needs a number before it, so "x10" and "11--15" are no moves.
            if (value < 0) return std::nullopt;
            if (first < 0) first = value;
            value = -1;
        } else {
            return std::nullopt;
        }
    }
    // Refuses "26", which has no separator, and "11-", which ends in one.
    if (first < 0 || value < 0) return std::nullopt;
    last = value;
    return ArchiveMove{first, last};
}

} // namespace

std::optional<std::vector<ArchiveGame>> readArchiveGames(const std::string& path)
{
    const std::optional<std::string> text = readFile(path);
    if (!text) return std::nullopt;
    std::vector<ArchiveGame> games;
    bool inMoves = false;
    std::size_t i = 0;
    const std::string& s = *text;
    while (i < s.size()) {
        const char c = s[i];
        if (c == '[') {
            // Only a tag line ends a game; a result token does not. Several tag lines in a row add
            // no empty games, since a game is made at its first token.
            if (inMoves) inMoves = false;
            i = s.find('\n', i);
            if (i == std::string::npos) break;
            continue;
        }
        if (c == '{') {
            // A comment ends at the first closing brace, and one left open ends the reading with
            // the games found so far.
            i = s.find('}', i);
            if (i == std::string::npos) break;
            ++i;
            continue;
        }
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
            continue;
        }
        std::size_t end = i;
        // Stopping at a brace or bracket separates "11-15{good}" into a move and a comment. The
        // token has at least one character, so the loop moves on.
        while (end < s.size() && !std::isspace(static_cast<unsigned char>(s[end])) && s[end] != '{' &&
               s[end] != '[')
            ++end;
        std::string_view token(s.data() + i, end - i);
        i = end;
        if (!inMoves) {
            games.emplace_back();
            inMoves = true;
        }
        // "12." numbers the next move; it may stand alone or be glued to it ("12.11-15").
        const std::size_t dot = token.find('.');
        if (dot != std::string_view::npos) token.remove_prefix(dot + 1);
        if (token.empty() || isResult(token)) continue;
        // An unreadable token still takes a place, so the moves after it keep their index in the
        // game.
        games.back().push_back(moveOf(token).value_or(ArchiveMove{0, 0}));
    }
    return games;
}

std::optional<std::vector<std::string>> readFenTags(const std::string& path)
{
    const std::optional<std::string> text = readFile(path);
    if (!text) return std::nullopt;
    std::vector<std::string> fens;
    const std::string_view tag = "[FEN \"";
    for (std::size_t at = text->find(tag); at != std::string::npos; at = text->find(tag, at)) {
        at += tag.size();
        const std::size_t close = text->find('"', at);
        // A value without its closing quote ends the search; those already found are returned.
        if (close == std::string::npos) break;
        fens.push_back(text->substr(at, close - at));
    }
    return fens;
}

} // namespace cb::test
