#pragma once

#include <string>
#include <string_view>

// Texts of game files written one byte per character. The program's own texts are UTF-8; a
// file's bytes are read as UTF-8 when the whole text is valid UTF-8, and as Latin-1 (ISO 8859-1)
// otherwise, so that one file never mixes the two.
namespace cb {

// Well-formed UTF-8: no stray continuation bytes, no overlong forms, no surrogates, nothing
// above U+10FFFF.
bool isValidUtf8(std::string_view text);
bool isAscii(std::string_view text);

// Each byte as the Latin-1 character of that code; the second form appends to out.
std::string latin1ToUtf8(std::string_view text);
void appendLatin1AsUtf8(std::string_view text, std::string& out);

// A UTF-8 text as one byte per character: the characters of Latin-1 as their code, every other
// character (and any byte that is not valid UTF-8) as "?".
std::string utf8ToLatin1(std::string_view text);

} // namespace cb
