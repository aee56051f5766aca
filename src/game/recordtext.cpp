/*
 * Converts a game tree to and from its compact byte record: an optional start position, two bytes
 * per move, and a final byte with the trunk count. Writing checks the limits of the format first,
 * then packs the entries in list order. Reading goes in two stages: parseRecordText checks the
 * layout and the levels, and readRecordText then builds the tree and plays every move to check
 * that it is legal. That order matters, since the tree and the position walk rely on levels that
 * have already been checked. Errors come back as message text, and an empty optional means
 * success.
 */
#include "recordtext.h"

#include "fen.h"
#include "gametree.h"
#include "positioncodes.h"
#include "positionwalk.h"
#include "squares.h"

namespace cb {

namespace {

const std::string Damaged = "The game record is damaged: ";

// Writes the lowest byte first, whatever the byte order of the machine: 258 becomes 2, 1, 0, 0.
// The unsigned copy makes negative codes shift as plain bit patterns, and codeAt reverses this by
// starting at the highest byte.
void appendCode(std::string& out, std::int32_t code)
{
    const auto u = static_cast<std::uint32_t>(code);
    for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((u >> shift) & 0xFF);
}

std::uint8_t byteAt(std::string_view bytes, std::size_t i)
{
    return static_cast<std::uint8_t>(bytes[i]);
}

std::int32_t codeAt(std::string_view bytes, std::size_t i)
{
    std::uint32_t u = 0;
    for (int k = 3; k >= 0; --k) u = (u << 8) | byteAt(bytes, i + static_cast<std::size_t>(k));
    return static_cast<std::int32_t>(u);
}

std::string moveName(int number, const RecordMove& m)
{
    return "move " + std::to_string(number) + " (" + MoveString(m.from, m.to, NotationMode::Standard) + ")";
}

} // namespace

std::optional<std::string> writeRecordText(const GameTree& moves, int startSide, const Position& start,
                                           std::string& out)
{
    const int trunk = moves.trunkCount();
    // Both limits are tested before out is touched, so a refused game leaves the caller's text as
    // it was. The trunk count must fit the single byte at the end, and the level its bits in the
    // move word.
    if (trunk > RecordMaxTrunkMoves) {
        return "This game cannot be saved: its main line has " + std::to_string(trunk) +
               " moves and a game record holds at most " + std::to_string(RecordMaxTrunkMoves) + ".";
    }
    const int deepest = moves.deepestLevel();
    if (deepest > RecordMaxLevel) {
        return "This game cannot be saved: its variations are nested " + std::to_string(deepest) +
               " levels deep and a game record holds at most " + std::to_string(RecordMaxLevel) + ".";
    }

    out.clear();
    out.reserve(RecordHeaderSize + 2 * static_cast<std::size_t>(moves.moveCount()) + 1);
    // The standard start is implied by leaving the header out. Otherwise the side and three codes
    // of four bytes each come first, 13 bytes in all.
    if (startSide != StandardStartSide) {
        const Codes codes = encode(start).position;
        out += static_cast<char>(startSide);
        appendCode(out, codes.c1);
        appendCode(out, codes.c2);
        appendCode(out, codes.c3);
    }
    for (int i = 1; i <= moves.moveCount(); ++i) {
        const MoveEntry& e = moves.entry(i);
        // The squares take five bits each, counted from 0, and the level takes the bits above
        // them. Standard squares 9 to 13 at level 1 give 8 + 32 * 12 + 1024 = 1416, stored as the
        // bytes 136 and 5.
        const int word =
            (standardFromLibrary(e.from) - 1) + 32 * (standardFromLibrary(e.to) - 1) + 1024 * e.level;
        out += static_cast<char>(word & 0xFF);
        out += static_cast<char>(word >> 8);
    }
    out += static_cast<char>(trunk);
    return std::nullopt;
}

std::optional<std::string> parseRecordText(std::string_view bytes, RecordParts& out)
{
    out = RecordParts{};
    // An empty record is accepted and leaves the parts at their defaults.
    if (bytes.empty()) return std::nullopt;

    const std::uint8_t first = byteAt(bytes, 0);
    // A lone byte is the trunk count of a game without moves, not a side, which is why the size is
    // tested too.
    if ((first == 0 || first == 1) && bytes.size() > 1) {
        if (bytes.size() < RecordHeaderSize + 1) return Damaged + "its start position is cut short.";
        out.startSide = first;
        out.startCodes = {codeAt(bytes, 1), codeAt(bytes, 5), codeAt(bytes, 9)};
        bytes.remove_prefix(RecordHeaderSize);
    }
    // Moves take two bytes each and the trunk count one, so what remains after the header must
    // have an odd length.
    if (bytes.size() % 2 == 0) return Damaged + "it ends in the middle of a move.";

    const std::size_t count = bytes.size() / 2;
    if (count > static_cast<std::size_t>(GameTree::MaxMoves)) {
        return "The game record holds " + std::to_string(count) + " moves; a game holds at most " +
               std::to_string(GameTree::MaxMoves) + ".";
    }
    out.moves.reserve(count);
    int previousLevel = 1;
    for (std::size_t i = 0; i < count; ++i) {
        // Undoes the packing: 136 and 5 give 1416, whose low five bits are 8 for square 9, the
        // next five 12 for square 13, and the rest level 1.
        const int word = byteAt(bytes, 2 * i) | (byteAt(bytes, 2 * i + 1) << 8);
        RecordMove m{libraryFromStandard((word & 31) + 1), libraryFromStandard(((word >> 5) & 31) + 1),
                     word >> 10};
        const int number = static_cast<int>(i) + 1;
        // The level bits can also hold 0, which in a tree belongs to the end entry alone and would
        // stop its walks early.
        if (m.level < 1 || m.level > RecordMaxLevel) {
            return Damaged + moveName(number, m) + " has the level " + std::to_string(m.level) + ".";
        }
        // The first move is on the trunk (the root counts as level 1), and an alternative is
        // only ever one level deeper than the move before it.
        if (m.level > previousLevel + 1 || (i == 0 && m.level != 1)) {
            return Damaged + moveName(number, m) + " has the level " + std::to_string(m.level) +
                   " after a move of level " + std::to_string(previousLevel) + ".";
        }
        previousLevel = m.level;
        out.moves.push_back(m);
    }
    out.trunkCount = byteAt(bytes, bytes.size() - 1);
    return std::nullopt;
}

// A layout error returns before moves or game is changed. Later errors leave them partly filled,
// so the caller can use them only after success.
std::optional<std::string> readRecordText(std::string_view bytes, NotationMode mode, GameTree& moves,
                                          RecordGame& game)
{
    RecordParts parts;
    if (auto error = parseRecordText(bytes, parts)) return error;

    game.startSide = parts.startSide;
    if (parts.startSide == StandardStartSide) {
        game.start = Position::standardStart();
    } else {
        game.start = decode(parts.startCodes, parts.startSide);
        // Codes whose squares hold no valid piece value do not come back from encode.
        if (encode(game.start).position != parts.startCodes || positionLimitsError(game.start)) {
            return Damaged + "its start position is not a valid position.";
        }
    }

    moves.clear();
    // Appending without checks relies on parseRecordText having verified the number of moves and
    // the steps between levels.
    for (const RecordMove& m : parts.moves) moves.appendUnchecked(m.from, m.to, m.level, mode);
    // The walk also fills game.after with the position after each entry. The entry number it
    // returns counts from 1, hence the - 1 when indexing parts.moves.
    if (auto bad = positionsAfterEntries(moves, game.start, game.after)) {
        return Damaged + moveName(*bad, parts.moves[static_cast<std::size_t>(*bad - 1)]) +
               " is not legal in its position.";
    }
    return std::nullopt;
}

} // namespace cb
