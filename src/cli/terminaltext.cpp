/*
 * Turns text of unknown content into bytes that a terminal shows instead of obeying, and writes it
 * with one line end. visibleLines folds the line breaks to LF and hands the result to visibleText,
 * so the escaping rules stand in one place for both print functions.
 */
#include "terminaltext.h"

namespace cb::cli {

std::string visibleText(std::string_view text)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    auto escape = [&](unsigned char c) {
        out += "\\x";
        // The high four bits come first: ESC, 0x1B, is written as \x1B.
        out += hex[c >> 4];
        out += hex[c & 15];
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        const bool lineEnd = c == '\n' || (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n');
        if ((c < 0x20 && c != '\t' && !lineEnd) || c == 0x7F) {
            escape(c);
        } else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            // U+0080..U+009F in UTF-8: C1 controls, which some terminals obey like ESC sequences.
            escape(c);
            // Takes the second byte of the pair along; left to the next round it would pass
            // through raw.
            escape(static_cast<unsigned char>(text[++i]));
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string visibleLines(std::string_view text)
{
    std::string lines;
    lines.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r') {
            lines += text[i];
        } else {
            lines += '\n';
            // Skips the LF of a CR LF, so the pair gives one line end.
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        }
    }
    return visibleText(lines);
}

namespace {

void writeLine(std::FILE* to, const std::string& visible)
{
    std::fwrite(visible.data(), 1, visible.size(), to);
    std::fputc('\n', to);
}

} // namespace

void printLine(std::FILE* to, std::string_view text)
{
    writeLine(to, visibleText(text));
}

void printLines(std::FILE* to, std::string_view text)
{
    writeLine(to, visibleLines(text));
}

} // namespace cb::cli
