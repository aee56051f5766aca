/*
 * Converts between game files and lists of moves with their information lines. The reader takes
 * the six text lines if the signature is there, finds the length of the from list, and uses that
 * one length to step through the from, to and flag lists together. The writer gives all three
 * lists the same length, which that stepping depends on, and appends the settings block, which the
 * reader never reaches.
 */
#include "voltarisgame.h"

#include "eightbittext.h"

#include <array>
#include <cassert>

namespace cb {
namespace {

constexpr std::array<const char*, 6> LineNames = {"header", "Black", "White", "result", "date", "event"};

unsigned char byteAt(std::string_view bytes, std::size_t p)
{
    // Where char is signed, a byte of 255 would be -1 and never equal ListEnd without this cast.
    return static_cast<unsigned char>(bytes[p]);
}

// One text line as the file holds it: 8-bit characters, no line breaks inside.
std::string lineBytes(const std::string& text)
{
    std::string line = utf8ToWindows1252(text);
    // The reader ends a line at its first carriage return, so one left inside a text would shift
    // every later field.
    for (char& c : line)
        if (c == '\r' || c == '\n') c = ' ';
    return line;
}

} // namespace

std::string VoltarisGame::missingPart() const
{
    switch (end) {
    case VoltarisEnd::Complete:
    case VoltarisEnd::TooManyMoves:
        return {};
    case VoltarisEnd::HeaderLine:
        return std::string("the carriage return of its ") + LineNames.at(static_cast<std::size_t>(line - 1)) +
               " line";
    case VoltarisEnd::EndOfText:
        return "its end-of-text byte";
    case VoltarisEnd::FromList:
        return "the 255 that ends its from list";
    case VoltarisEnd::ToList:
        return "the 255 that ends its to list";
    case VoltarisEnd::FlagList:
        return "the 255 that ends its flag list";
    }
    return {};
}

VoltarisGame readVoltarisGame(std::string_view bytes)
{
    VoltarisGame game;
    std::size_t p = 0;
    std::size_t k = voltaris::HeaderlessListLength;
    game.headed = bytes.substr(0, voltaris::Signature.size()) == voltaris::Signature;

    if (game.headed) {
        std::array<std::string, 6> lines;
        for (std::size_t n = 0; n < lines.size(); ++n) {
            // p may lie one past the end when the file stops right after a carriage return, so it
            // is tested before the search.
            const std::size_t cr = p < bytes.size() ? bytes.find('\r', p) : std::string_view::npos;
            if (cr == std::string_view::npos) {
                game.end = VoltarisEnd::HeaderLine;
                game.line = static_cast<int>(n) + 1;
                return game;
            }
            lines[n] = windows1252ToUtf8(bytes.substr(p, cr - p));
            // Past the carriage return and the line feed that follows it.
            p = cr + 2;
        }
        game.information = VoltarisInformation{lines[1], lines[2], lines[3], lines[4], lines[5]};

        if (p >= bytes.size()) {
            game.end = VoltarisEnd::EndOfText;
            return game;
        }
        ++p;
        const std::size_t listEnd =
            p < bytes.size() ? bytes.find(static_cast<char>(voltaris::ListEnd), p) : std::string_view::npos;
        if (listEnd == std::string_view::npos) {
            game.end = VoltarisEnd::FromList;
            return game;
        }
        // The list's length with its 255, which is also the distance from a move's from byte to
        // its to byte, and from there to its flag byte. With two moves and p at 100, the 255 is at
        // 102 and k is 3: the to list starts at 103 and the flag list at 106.
        k = listEnd - p + 1;
    }

    // The to list ends with the byte before the flag list's first, p + 2k - 1 at the start.
    const std::size_t flagListStart = p + 2 * k;
    for (;; ++p) {
        // The flag byte lies furthest on, so this test also covers the from and to bytes read
        // below.
        if (p + 2 * k >= bytes.size()) {
            game.end = bytes.size() < flagListStart ? VoltarisEnd::ToList : VoltarisEnd::FlagList;
            break;
        }
        if (byteAt(bytes, p + 2 * k) == voltaris::ListEnd) break;
        // Tested after the 255, so a list of exactly MaxMoves moves still ends as Complete.
        if (game.moves.size() == voltaris::MaxMoves) {
            game.end = VoltarisEnd::TooManyMoves;
            break;
        }
        game.moves.push_back({byteAt(bytes, p), byteAt(bytes, p + k)});
    }
    return game;
}

std::optional<std::string> writeVoltarisGame(const VoltarisInformation& information,
                                             std::span<const VoltarisMove> moves, std::string_view defaultFile)
{
    if (defaultFile.size() < voltaris::DefaultFileSize) return std::nullopt;

    std::string out;
    out.reserve(64 + 3 * (moves.size() + 1) + voltaris::SettingsSize);
    for (const std::string& text :
         {std::string(voltaris::HeaderLine), information.black, information.white, information.result,
          information.date, information.eventAndRound}) {
        out += lineBytes(text);
        out += "\r\n";
    }
    out += voltaris::EndOfText;

    const auto list = [&](auto byteOf) {
        for (const VoltarisMove& move : moves) {
            const int b = byteOf(move);
            // A 255 among the squares would be read back as the end of the list.
            assert(b >= 0 && b < voltaris::ListEnd);
            out += static_cast<char>(b);
        }
        out += static_cast<char>(voltaris::ListEnd);
    };
    list([](const VoltarisMove& m) { return m.from; });
    list([](const VoltarisMove& m) { return m.to; });
    list([](const VoltarisMove&) { return int{voltaris::MoveFlag}; });

    out += defaultFile.substr(voltaris::SettingsOffset, voltaris::SettingsSize);
    return out;
}

} // namespace cb
