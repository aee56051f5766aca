#pragma once

#include <string>
#include <string_view>

// Texts of game files written one byte per character. The program's own texts are UTF-8; the
// 8-bit texts of the files are Windows-1252, the character set of the programs that wrote them
// (Latin-1 with printable characters at 0x80..0x9F; the five bytes there that Windows-1252
// leaves undefined stand for the C1 controls of the same code, so every byte has a character).
namespace cb {

bool isAscii(std::string_view text);
// Well-formed UTF-8: no stray continuation bytes, no overlong forms, no surrogates, nothing
// above U+10FFFF.
bool isValidUtf8(std::string_view text);

// Each byte as its Windows-1252 character, in UTF-8.
std::string windows1252ToUtf8(std::string_view text);
// A text that is valid UTF-8 as it stands, anything else read as Windows-1252 (into buffer,
// which the result then views).
std::string_view utf8OrWindows1252(std::string_view text, std::string& buffer);

// A UTF-8 text as one byte per character: each character of Windows-1252 as its byte, every
// other character (and any byte that is not valid UTF-8) as "?". The inverse of
// windows1252ToUtf8.
std::string utf8ToWindows1252(std::string_view text);

} // namespace cb
