/*
 * Converts text between UTF-8 and Windows-1252 and tells which of the two a byte string can be
 * read as. Both directions share one 32-entry table: decoding indexes it by byte, encoding
 * searches it by code point. UTF-8 is read through sequenceAt, which decodes one sequence at the
 * front of a view; its callers drop the bytes it used and repeat until the view is empty.
 */
#include "eightbittext.h"

#include <cstdint>

namespace cb {
namespace {

// Windows-1252 at 0x80..0x9F; the five bytes it leaves undefined keep their C1 control.
constexpr char16_t Windows1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                          0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                          0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                          0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char32_t windows1252Character(unsigned char byte)
{
    return byte >= 0x80 && byte < 0xA0 ? Windows1252High[byte - 0x80] : char32_t(byte);
}

void appendUtf8(std::string& out, char32_t code)
{
    // Three bytes are enough, since no character of the table lies above U+FFFF. Byte 0x80 becomes
    // U+20AC and is written as E2 82 AC.
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

void appendWindows1252AsUtf8(std::string_view text, std::string& out)
{
    for (char c : text) appendUtf8(out, windows1252Character(static_cast<unsigned char>(c)));
}

// The length of the well-formed UTF-8 sequence at the start of a text that is not empty, and
// its code point; 0 when the text does not start with one.
int sequenceAt(std::string_view text, std::uint32_t& code)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const unsigned char c = p[0];
    int length = 0;
    if (c < 0x80) {
        code = c;
        return 1;
    }
    // C0 and C1 could only begin overlong forms, so two-byte sequences need no range check
    // afterwards.
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
        code = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        code = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        code = c & 0x07;
    } else {
        return 0;
    }
    // Tested before the loop reads p[i], so a sequence cut off by the end of the text gives 0.
    if (text.size() < static_cast<std::size_t>(length)) return 0;
    for (int i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80) return 0;
        code = (code << 6) | (p[i] & 0x3F);
    }
    // Lead bytes alone can't exclude these: E0 80 80 decodes to 0, which is overlong, and F4 90 80
    // 80 to 0x110000.
    if ((length == 3 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) ||
        (length == 4 && (code < 0x10000 || code > 0x10FFFF)))
        return 0;
    return length;
}

// The byte of a character in Windows-1252; '?' for a character it does not have.
char windows1252Byte(std::uint32_t code)
{
    // Codes 0x80..0x9F must go through the table: U+0081 is found there, U+0080 is not and becomes
    // "?".
    if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) return static_cast<char>(code);
    for (unsigned i = 0; i < 32; ++i)
        if (Windows1252High[i] == code) return static_cast<char>(0x80 + i);
    return '?';
}

} // namespace

bool isAscii(std::string_view text)
{
    // Where char is signed, a byte such as 0xE9 is negative and would pass for ASCII without the
    // cast.
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

bool isValidUtf8(std::string_view text)
{
    std::uint32_t code = 0;
    while (!text.empty()) {
        const int length = sequenceAt(text, code);
        if (length == 0) return false;
        text.remove_prefix(static_cast<std::size_t>(length));
    }
    return true;
}

std::string windows1252ToUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    appendWindows1252AsUtf8(text, out);
    return out;
}

std::string_view utf8OrWindows1252(std::string_view text, std::string& buffer)
{
    // The result views either text or buffer, so both must outlive it. Text must not view buffer,
    // which is cleared before text is read.
    if (isAscii(text) || isValidUtf8(text)) return text;
    buffer.clear();
    appendWindows1252AsUtf8(text, buffer);
    return buffer;
}

std::string utf8ToWindows1252(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    std::uint32_t code = 0;
    while (!text.empty()) {
        const int length = sequenceAt(text, code);
        out += length != 0 ? windows1252Byte(code) : '?';
        text.remove_prefix(length == 0 ? 1 : static_cast<std::size_t>(length));
    }
    return out;
}

} // namespace cb
