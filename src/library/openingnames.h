#pragma once

#include "position.h"

#include <QString>

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace cb {

class GameDocument;

// One named opening: the number a library keeps it under ("Openings"."OpeningID"), its name,
// its position (side to move included) and one line of play that reaches it (standard numbers).
struct NamedOpening {
    int id = 0;
    QString name;
    Position position;
    std::string moves;
};

// The named openings of English draughts the program knows, from its data file
// (data/openingnames.txt, whose README gives the source): positions a game's main line may
// reach, by any order of moves. A game's opening is the deepest of them its main line reaches
// (its start position included); a position is named only with the same side to move.
class OpeningNames {
public:
    // The program's own names, read once from the data file it carries.
    static const OpeningNames& standard();

    // Reads a data file's text: "#" comment lines, then per line "number<TAB>name<TAB>FEN<TAB>
    // moves". Nothing (and the reason in problem) for a line that is not such an entry, a
    // number or a position that comes twice, or a number below 1.
    static std::optional<OpeningNames> fromText(std::string_view text, std::string* problem = nullptr);

    // In the data file's order.
    const std::vector<NamedOpening>& all() const { return m_openings; }
    // The opening whose position this is (with its side to move); nullptr for none.
    const NamedOpening* at(const Position& position) const;
    const NamedOpening* byId(int id) const;

    // The deepest named position of a line of positions in the order played: the last one
    // named; nullptr when none is.
    const NamedOpening* deepest(std::span<const Position> line) const;
    // Whether a line that has come to this position may still reach a named one: pieces are
    // never gained, so not when a side has fewer than every named position gives it.
    bool mayStillReach(const Position& position) const;

private:
    struct PositionHash {
        std::size_t operator()(const Position& p) const;
    };
    std::vector<NamedOpening> m_openings;
    std::unordered_map<Position, std::size_t, PositionHash> m_byPosition;
    std::unordered_map<int, std::size_t> m_byId;
    int m_fewestBlack = 0;
    int m_fewestWhite = 0;
};

// The opening of a game in a document: the deepest named position of its main line, from its
// start position on. nullptr for none.
const NamedOpening* openingOfGame(const GameDocument& doc);
// The opening of the line that leads to the document's current position: the deepest named
// position from the start to the current entry along its path (variations included).
const NamedOpening* openingOfPath(const GameDocument& doc);

// The opening of a stored game from its record text, played along its main line only as far
// as a named position may still come: its number, 0 for none. Nothing when the record is
// malformed or a main-line move is illegal before that (such a game has no opening to tell).
std::optional<int> openingOfRecord(std::string_view record);

} // namespace cb
