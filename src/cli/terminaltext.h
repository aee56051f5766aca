#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace cb::cli {

// Text taken from files (tags, comments, names) reaches the terminal in a visible form: a
// control character other than tab and a line end (LF, or CR LF) is written as \xHH (the escape that starts a
// terminal command among them), and so are the C1 controls U+0080 to U+009F. The stored text
// is not changed.
std::string visibleText(std::string_view text);

// Text in which a line break is part of the text (a comment that a PDN file spreads over two
// lines, notes, a message of several lines): every line break, CR LF, LF or a CR alone (as the
// PDN reading keeps the line ends of a comment), becomes a line end (LF); every other control
// character is written as visibleText writes it.
std::string visibleLines(std::string_view text);

// Writes visibleText(text) and a line end.
void printLine(std::FILE* to, std::string_view text);
// Writes visibleLines(text) and a line end.
void printLines(std::FILE* to, std::string_view text);

} // namespace cb::cli
