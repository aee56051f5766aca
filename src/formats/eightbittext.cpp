#include "eightbittext.h"

#include <cstdint>

namespace cb {
namespace {

// The length of the well-formed UTF-8 sequence at the start of text and its code point; 0 when
// the text does not start with one.
int sequenceAt(std::string_view text, std::uint32_t& code)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const unsigned char c = p[0];
    int length = 0;
    if (c < 0x80) {
        code = c;
        return 1;
    }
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
    if (text.size() < static_cast<std::size_t>(length)) return 0;
    for (int i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80) return 0;
        code = (code << 6) | (p[i] & 0x3F);
    }
    if ((length == 3 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) ||
        (length == 4 && (code < 0x10000 || code > 0x10FFFF)))
        return 0;
    return length;
}

} // namespace

bool isAscii(std::string_view text)
{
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

std::string latin1ToUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    appendLatin1AsUtf8(text, out);
    return out;
}

void appendLatin1AsUtf8(std::string_view text, std::string& out)
{
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            out += c;
        } else {
            out += static_cast<char>(0xC0 | (byte >> 6));
            out += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
}

std::string utf8ToLatin1(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    std::uint32_t code = 0;
    while (!text.empty()) {
        const int length = sequenceAt(text, code);
        out += length != 0 && code <= 0xFF ? static_cast<char>(code) : '?';
        text.remove_prefix(length == 0 ? 1 : static_cast<std::size_t>(length));
    }
    return out;
}

} // namespace cb
