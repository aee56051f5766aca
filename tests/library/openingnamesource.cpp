/*
 * Turns a file of named draughts positions into the program's data file of openings.
 * readLookupFile decodes each line, checkOpenings looks for a way from the start to each position,
 * first in a map of generated positions and then in the replayed games of an archive, and
 * dataFileText writes the entries whose leftOut stayed empty. Position is the key that joins these
 * stages, so men, kings and side to move must all come out alike from decoding, generating and
 * replaying.
 */
#include "openingnamesource.h"

#include "fen.h"
#include "movegen.h"
#include "notation.h"
#include "pdnimport.h"
#include "pdnimportprogress.h"
#include "recordingsink.h"
#include "squares.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <unordered_map>

namespace cb::test {
namespace {

struct PositionHash {
    std::size_t operator()(const Position& p) const
    {
        std::size_t h = p.black;
        // The multiplication binds tighter than ^, so h is scaled before the next field is mixed
        // in; a bare xor would give a position and its colour-swapped twin the same value.
        h = h * 1000003u ^ p.white;
        h = h * 1000003u ^ p.kings;
        return h * 31u + static_cast<std::size_t>(p.side);
    }
};

// Passes on the two end squares alone. The text must hold no space, because checkOpenings counts
// plies by the spaces between moves.
std::string moveText(int from, int to)
{
    return MoveString(libraryFromStandard(from), libraryFromStandard(to), NotationMode::Standard);
}

// Every position up to `plies` plies from the start with the first shortest way to it, the
// moves in the order the generator gives them.
std::unordered_map<Position, std::string, PositionHash> generated(int plies)
{
    std::unordered_map<Position, std::string, PositionHash> ways;
    std::vector<Position> level{Position::standardStart()};
    ways.emplace(level.front(), std::string());
    // Going level by level makes the first way found to a position a shortest one: whatever fewer
    // plies reach is in the map already.
    for (int ply = 1; ply <= plies; ++ply) {
        std::vector<Position> next;
        for (const Position& p : level) {
            const std::string way = ways.at(p);
            MoveList moves;
            generateMoves(p, moves);
            for (const Move& m : moves) {
                Position after = p;
                makeMove(after, m);
                // Met at an earlier ply or earlier in this one: the first way stays, and the
                // position is not expanded a second time.
                if (ways.count(after) > 0) continue;
                ways.emplace(after, (way.empty() ? std::string() : way + ' ') + moveText(m.from, m.to));
                next.push_back(after);
            }
        }
        level = std::move(next);
    }
    return ways;
}

class QuietProgress : public PdnImportProgress {
public:
    void setStatus(const std::string&) override {}
    bool stopRequested() override { return false; }
    void reportError(const std::string&) override {}
};

} // namespace

int boardStringSquare(int i)
{
    // Squares 0, 3, 4 and 31 give 4, 1, 8 and 29.
    return 4 * (i / 4) + 4 - i % 4;
}

std::optional<Position> decodeBoardString(const std::string& board)
{
    if (board.size() < 2 || (board[0] != 'r' && board[0] != 'w')) return std::nullopt;
    Position p;
    p.side = board[0] == 'r' ? SideBlack : SideWhite;
    int square = 0;
    for (std::size_t at = 1; at < board.size(); ++at) {
        const char c = board[at];
        if (c >= '0' && c <= '9') {
            // A count may run past 32 here; the test before the next piece or the one after the
            // loop refuses it.
            square += c - '0';
            continue;
        }
        // Has to come before the shift: square 32 would give number 36 and a shift by 35, too wide
        // for 32 bits.
        if (square >= 32) return std::nullopt;
        // Standard number n is bit n - 1, so the string's first square, number 4, is bit 3.
        const std::uint32_t bit = 1u << (boardStringSquare(square) - 1);
        switch (c) {
        case 'P': p.black |= bit; break;
        case 'p': p.white |= bit; break;
        case 'K': p.black |= bit; p.kings |= bit; break;
        case 'k': p.white |= bit; p.kings |= bit; break;
        default: return std::nullopt;
        }
        ++square;
    }
    if (square != 32) return std::nullopt;
    return p;
}

std::optional<std::vector<SourceOpening>> readLookupFile(const std::string& path)
{
    std::ifstream in(path);
    if (!in) return std::nullopt;
    std::vector<SourceOpening> entries;
    std::string line;
    while (std::getline(in, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        // The first tab splits the line; a second one would land in the board string and fail its
        // decoding, which refuses the whole file.
        const std::size_t tab = line.find('\t');
        if (tab == std::string::npos) return std::nullopt;
        SourceOpening entry{line.substr(0, tab), line.substr(tab + 1), {}};
        const std::optional<Position> position = decodeBoardString(entry.board);
        if (!position) return std::nullopt;
        entry.position = *position;
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::vector<CheckedOpening> checkOpenings(const std::vector<SourceOpening>& source, const std::string& archivePdn)
{
    const auto ways = generated(GeneratedPlies);
    // From a position to its index in checked, which also serves for source, since each source
    // entry pushes exactly one element.
    std::unordered_map<Position, std::size_t, PositionHash> wanted;
    std::vector<CheckedOpening> checked;
    for (const SourceOpening& s : source) {
        CheckedOpening c{s, std::nullopt, {}, 0, {}, s.name == "26-17 Single Corner" ? "Single Corner" : s.name};
        if (const auto way = ways.find(s.position); way != ways.end()) {
            // Two moves hold one space, so 1 + 1 = 2 plies; the start's empty way counts 0.
            c.generatedPlies = static_cast<int>(std::count(way->second.begin(), way->second.end(), ' ')) +
                               (way->second.empty() ? 0 : 1);
            c.moves = way->second;
        }
        if (s.position == Position::standardStart())
            c.leftOut = "the start position, which names no game";
        else if (wanted.count(s.position) > 0)
            c.leftOut = "the position of " + source[wanted.at(s.position)].name;
        else
            wanted.emplace(s.position, checked.size());
        checked.push_back(std::move(c));
    }

    // The archive: each game's main line from the start, each named position counted once a game.
    RecordingSink sink;
    sink.logCalls = false;
    QuietProgress progress;
    PdnImport(sink, progress, PdnImportMode::KeepGoing).runFile(archivePdn);
    for (const RecordedGame& game : sink.games) {
        if (!game.saved || game.start) continue;
        Position p = Position::standardStart();
        std::string line;
        std::vector<std::size_t> met;
        for (const RecordedMove& m : game.moves) {
            if (m.level != 1) continue;
            // A move that cannot be played ends this game's replay, but the positions it reached
            // before still count.
            if (!playMove(p, m.from, m.to)) break;
            line += (line.empty() ? "" : " ") + moveText(m.from, m.to);
            const auto found = wanted.find(p);
            if (found == wanted.end() || std::find(met.begin(), met.end(), found->second) != met.end()) continue;
            met.push_back(found->second);
            CheckedOpening& c = checked[found->second];
            // The count is tested before it rises, so only the first game to arrive can lend its
            // line, and a generated way is not replaced.
            if (c.archiveGames++ == 0 && c.moves.empty()) c.moves = line;
        }
    }
    // Runs after the archive, when the counts are final; an entry left out earlier keeps its first
    // reason.
    for (CheckedOpening& c : checked)
        if (c.leftOut.empty() && !c.generatedPlies && c.archiveGames == 0)
            c.leftOut = "no opening reaches it: not within " + std::to_string(GeneratedPlies) +
                        " plies, nor in a game of the archive";
    return checked;
}

std::string dataFileText(const std::vector<CheckedOpening>& checked)
{
    std::ostringstream out;
    out << "# The named openings of English draughts: one named position a line, as\n"
           "#   number<TAB>name<TAB>position<TAB>a way to it from the start\n"
           "# The number names the opening in a library (\"Openings\".\"OpeningID\") and never\n"
           "# changes; the position is written in PDN FEN (side to move first); the moves, in\n"
           "# standard numbers, are one line of play that reaches it. README.md beside this\n"
           "# file gives the source, its licence and how the entries were checked.\n";
    int number = 0;
    for (const CheckedOpening& c : checked) {
        if (!c.leftOut.empty()) continue;
        out << ++number << '\t' << c.name << '\t' << toFen(c.source.position) << '\t' << c.moves << '\n';
    }
    return out.str();
}

} // namespace cb::test
