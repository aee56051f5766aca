#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cb {

// The game files of the Voltaris playing program, in byte order:
//   six text lines, each ended by CR LF: "VOLTARIS '95 - Game File", Black's player name,
//   White's player name, the result text, the written date (empty for no date), and the event
//   text & " - " & the round text;
//   one byte 26 (end of text);
//   the from list: one byte per move, the library square (11..88) the move starts on, then 255;
//   the to list: the library square each move ends on, in the same order, then 255;
//   the flag list: 128 for each move, then 255;
//   the settings block: 165 bytes belonging to the playing program, copied unread from bytes
//   41 to 205 of its default game file.
// A file that does not begin with "VOLTARIS" is headerless: the three lists stand from its
// first byte, each in exactly 511 bytes, and the file gives no information.
namespace voltaris {
inline constexpr std::string_view HeaderLine = "VOLTARIS '95 - Game File";
inline constexpr std::string_view Signature = "VOLTARIS";
inline constexpr char EndOfText = 26;
inline constexpr unsigned char ListEnd = 255;
inline constexpr unsigned char MoveFlag = 128;
inline constexpr std::size_t HeaderlessListLength = 511;
// The most moves a reading gives: far more than any game (a game record holds 498 moves), so
// that a large file of other data cannot make the reading grow without bound.
inline constexpr std::size_t MaxMoves = 4096;
// The default game file's settings block: bytes 41 to 205, that is offsets 40 to 204.
inline constexpr std::size_t DefaultFileSize = 205;
inline constexpr std::size_t SettingsOffset = 40;
inline constexpr std::size_t SettingsSize = DefaultFileSize - SettingsOffset;
} // namespace voltaris

// One move of a game file as library squares (11..88).
struct VoltarisMove {
    int from = 0;
    int to = 0;
    bool operator==(const VoltarisMove&) const = default;
};

// The information lines of a headed file, in the order ImportInformation takes them. The file
// holds them as 8-bit text, one byte per character, read and written as Windows-1252
// (eightbittext.h); here they are UTF-8.
struct VoltarisInformation {
    std::string black;
    std::string white;
    std::string result;
    std::string date;          // a written date, empty for none
    std::string eventAndRound; // event & " - " & round
    bool operator==(const VoltarisInformation&) const = default;
};

// Where the data of a file ended before the reading was done.
enum class VoltarisEnd {
    Complete,   // the flag list's 255 was reached
    HeaderLine, // a text line without its carriage return (line() says which)
    EndOfText,  // no byte after the six lines
    FromList,   // the from list without its 255
    ToList,     // the data end inside the to list
    FlagList,   // the data end inside the flag list
    TooManyMoves, // voltaris::MaxMoves moves were read without meeting the flag list's 255
};

// What a game file holds. The reading stops where the data end and keeps what it read before:
// a header line cut short gives no information and no moves; a list cut short keeps the
// information and the moves whose flag byte was read.
struct VoltarisGame {
    bool headed = false;
    // The six lines were read (a headed file that got past its header lines).
    std::optional<VoltarisInformation> information;
    std::vector<VoltarisMove> moves;
    VoltarisEnd end = VoltarisEnd::Complete;
    int line = 0; // 1..6 for VoltarisEnd::HeaderLine

    bool complete() const { return end == VoltarisEnd::Complete; }
    // What the data end before, for a message ("the carriage return of its Black line", "the
    // 255 that ends its to list"); empty for a complete file and for TooManyMoves.
    std::string missingPart() const;
};

// Reads a whole game file. The moves are the pairs (from list byte n, to list byte n) for every
// n whose flag list byte is read and is not 255; the bytes are not checked further (a byte that
// is no square of the board is the receiver's to refuse). Never reads outside bytes.
VoltarisGame readVoltarisGame(std::string_view bytes);

// The bytes of a game file holding information and moves (a character outside Windows-1252 is
// written as "?"; a carriage return or line feed inside a text becomes a blank, so that every line stays
// one line), with the settings block taken from defaultFile. Nothing when defaultFile is shorter
// than voltaris::DefaultFileSize.
std::optional<std::string> writeVoltarisGame(const VoltarisInformation& information,
                                             std::span<const VoltarisMove> moves,
                                             std::string_view defaultFile);

} // namespace cb
