#pragma once

#include "notation.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cb {

// One move of a game. Entry 0 of a move list is the root (the start position, never a move,
// Level 1); the entry after the last move is the end entry (From 255, Level 0).
struct MoveEntry {
    static constexpr std::uint8_t EndFrom = 255;

    std::uint8_t from = EndFrom; // library square the move starts on
    std::uint8_t to = 0;         // library square the move ends on
    // 1 for the trunk; each nested variation adds 1; 0 in the end entry. Wider than a record's
    // six bits: nesting is only limited when the game is written as a record.
    std::uint16_t level = 0;
    std::string text;    // MoveString(from, to) in the notation of the last rebuild
    std::string marker;  // marker characters; empty when none
    std::string comment; // empty when none

    bool isEnd() const { return from == EndFrom; }
};

// Where an entry's part of the move text lies: [start, end).
struct TextSpan {
    int start = 0;
    int end = 0;
    bool operator==(const TextSpan&) const = default;
};

// The move text of a game with every entry's span (index = entry number, the end entry included
// with an empty span at the end of the text).
struct MoveText {
    std::string text;
    std::vector<TextSpan> spans;
};

// A game's moves with their variations, as a flat list in move-text order in which variations
// nest by level. The alternatives to a move X of level L follow X directly, each one level
// deeper than the one before (the first at L + 1 right after X, the second at L + 2 right after
// the first move of the first, ...); each alternative's line continues after the alternatives
// nested in it, and X's line continues with the next entry of level L.
//
// The list holds the root, at most MaxMoves moves and the end entry. Levels step up by at
// most one from one entry to the next and entry 1 is on the trunk; every operation keeps that.
class GameTree {
public:
    static constexpr int MaxMoves = 498;

    GameTree();

    // Only the root and the end entry remain.
    void clear();

    int moveCount() const { return static_cast<int>(m_entries.size()) - 2; }
    int endEntry() const { return moveCount() + 1; }
    bool isFull() const { return moveCount() >= MaxMoves; }
    // 0 = root, 1..moveCount() = moves, endEntry() = end entry.
    const MoveEntry& entry(int i) const { return m_entries[static_cast<std::size_t>(i)]; }
    int level(int i) const { return m_entries[static_cast<std::size_t>(i)].level; }
    // Number of trunk moves (level 1) and the deepest level of any move (0 without moves).
    int trunkCount() const;
    int deepestLevel() const;

    // The first entry after e whose level is not above e's: e's continuation when it has e's
    // level, otherwise e ends its line. The end entry when nothing follows.
    int nextAtOrAbove(int e) const;

    // Where a move from..to entered after entry c goes.
    struct Placement {
        int entry = 0;         // the entry that becomes current
        bool inserted = false; // false: the move already continues c's line and is followed
        int level = 0;         // the new entry's level when inserted
    };
    // A move that continues c's line with the move already there is followed; any other move
    // becomes c's continuation when c ends its line, or else a new alternative to the
    // continuation, one level deeper than the deepest first move of its existing alternatives.
    Placement placeMove(int c, int from, int to) const;
    // Inserts a move where placeMove put it; every entry from there on moves up one place.
    // Requires !isFull().
    void insert(const Placement& placement, int from, int to, NotationMode mode);

    // Exchanges the variation holding entry e (level L > 1) with the line it branches from:
    // the variation's first move takes its parent's place, and the parent with the rest of its
    // line becomes an alternative one level deeper. Every move keeps the position it is played
    // from, so alternatives nested after the variation's first move stay directly after the new
    // alternative. Returns false (nothing changed) for a trunk move or the root.
    bool promote(int e);

    // Removes entry e (1..moveCount()), the rest of its line and everything nested in it.
    // Returns the number of entries removed; the entries removed are e .. e + count - 1.
    int deleteRemainder(int e);

    // The entries a replay to entry t plays, in order (empty for the root). Alternatives that do
    // not lead to t are skipped, so a move an alternative replaces is never played.
    std::vector<int> pathTo(int t) const;
    // The entry of `other` that the moves leading to entry e of this list reach there (the same
    // moves from the same start, through the continuation or any alternative): 0 for the root,
    // -1 when `other` does not hold that line.
    int sameEntryIn(int e, const GameTree& other) const;

    // The texts offered when the next move after the current entry is entry n and n has
    // alternatives: n's text, then the first move of each alternative, deepest last.
    std::vector<std::string> choicesAt(int n) const;

    // Rewrites every entry's text in the given notation.
    void rebuildTexts(NotationMode mode);
    void setAnnotation(int e, std::string marker, std::string comment);

    // The move text: the information text (entry 0), then every move with its marker and
    // comment, variations in the bracket pair of (level mod 3): 0 "[]", 1 "<>", 2 "()".
    MoveText buildMoveText(std::string_view information) const;

    // Appends a move read from a record without any check (the reader checks the structure).
    void appendUnchecked(int from, int to, int level, NotationMode mode);

private:
    std::vector<MoveEntry> m_entries;
};

// The entry under a cursor offset in the move text: the first whose span ends after it, or the
// last move when the offset lies beyond the text.
int entryAtOffset(const MoveText& text, int offset);

// The highlighted part of an entry's span: for a move, the span without the blanks and
// variation brackets at its ends, so the move with its marker and comment stands out.
TextSpan highlightOf(const MoveText& text, int entry);

} // namespace cb
