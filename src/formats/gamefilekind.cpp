/*
 * Sorts a file into a kind by a chain of tests on its name and first bytes, where the first match
 * wins. Signatures come before the extension, so a database named games.pdn is still a library,
 * and the extension comes before the zero byte test, so a .pdn file holding zero bytes stays PDN.
 * Only what is left is searched line by line for a sign of PDN.
 */
#include "gamefilekind.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace cb {

namespace {

bool startsWith(std::string_view text, std::string_view start)
{
    return text.substr(0, start.size()) == start;
}

std::string lowerExtension(std::string_view fileName)
{
    // Only the last part of the path counts: "a.b/game" has no extension.
    const std::size_t slash = fileName.find_last_of("/\\");
    const std::string_view base = slash == std::string_view::npos ? fileName : fileName.substr(slash + 1);
    const std::size_t dot = base.find_last_of('.');
    std::string extension(dot == std::string_view::npos ? std::string_view() : base.substr(dot));
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// A line that begins (after blanks) a tag pair, "[Name", or a move number, "12." or "12 .".
bool beginsPdn(std::string_view line)
{
    std::size_t i = 0;
    while (i < line.size() && isBlank(line[i])) ++i;
    if (i + 1 < line.size() && line[i] == '[') return isLetter(line[i + 1]);
    const std::size_t digits = i;
    while (i < line.size() && isDigit(line[i])) ++i;
    if (i == digits) return false;
    while (i < line.size() && isBlank(line[i])) ++i;
    // Square numbers such as "12-16" stop at the '-' and are not taken for a move number.
    return i < line.size() && line[i] == '.';
}

} // namespace

GameFileKind gameFileKind(std::string_view fileName, std::string_view head)
{
    using namespace std::string_view_literals;
    // The sv literal keeps the closing zero byte in the comparison, which a plain C string would
    // lose.
    if (startsWith(head, "SQLite format 3\0"sv)) return GameFileKind::Library;
    if (startsWith(head, "VOLTARIS")) return GameFileKind::Voltaris;
    const std::string extension = lowerExtension(fileName);
    if (extension == ".gam") return GameFileKind::Voltaris;
    if (extension == ".pdn" || extension == ".pgn") return GameFileKind::Pdn;
    if (head.find('\0') != std::string_view::npos) return GameFileKind::Unknown;
    // A byte order mark before the first line is no text of the game.
    if (startsWith(head, "\xEF\xBB\xBF")) head.remove_prefix(3);
    std::size_t start = 0;
    while (start < head.size()) {
        // On a last line without a newline find gives npos; unclamped, end + 1 would wrap to 0 and
        // the loop would never end.
        const std::size_t end = std::min(head.find('\n', start), head.size());
        if (beginsPdn(head.substr(start, end - start))) return GameFileKind::Pdn;
        start = end + 1;
    }
    return GameFileKind::Text;
}

} // namespace cb
