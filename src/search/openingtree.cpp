#include "openingtree.h"

#include "indexrow.h"
#include "mainlines.h"
#include "notation.h"
#include "positioncodes.h"
#include "squares.h"

#include <algorithm>
#include <array>

namespace cb {
namespace {

constexpr std::uint16_t NoMove = 0xFFFF;

int levelOf(std::uint16_t word)
{
    return word >> 10;
}

// The move of a word without its level: from-square − 1 + 32 × (to-square − 1).
std::uint16_t moveOf(std::uint16_t word)
{
    return word & 1023;
}

// The first main-line word after `after` entries of the game (0 when its main line ends there).
std::uint16_t nextTrunkWord(const MainLines::Game& game, const std::uint16_t* words, std::size_t after)
{
    for (std::size_t i = after; i < game.count; ++i) {
        const std::uint16_t w = words[game.offset + i];
        if (levelOf(w) == 1) return w;
        if (levelOf(w) == 0) break;
    }
    return 0;
}

} // namespace

QString TreeMove::text() const
{
    return QString::fromStdString(
        MoveString(libraryFromStandard(from), libraryFromStandard(to), NotationMode::Standard));
}

std::optional<double> TreeMove::scoreFor(int side) const
{
    const int decided = blackWins + draws + whiteWins;
    if (decided == 0) return std::nullopt;
    const int wins = side == SideBlack ? blackWins : whiteWins;
    return (wins + draws / 2.0) * 100.0 / decided;
}

OpeningTree::OpeningTree(Database& db) : m_db(db), m_lines(MainLines::of(db)) {}

template <typename Visit> bool OpeningTree::visits(const Position& position, bool refresh, Visit visit)
{
    m_error.reset();
    if (refresh) {
        if (std::optional<QString> error = m_lines.refresh()) {
            m_error = error;
            return false;
        }
    } else if (!m_lines.isLoaded()) {
        m_error = QStringLiteral("The games of the library are not read yet");
        return false;
    }
    const std::vector<MainLines::Game>& games = m_lines.games();
    const std::uint16_t* words = m_lines.words();

    // The games that start there: the standard start, which the index does not hold, and the
    // set-up starts (a game's own start is not indexed either).
    const bool standardStart = position == Position::standardStart();
    if (standardStart) {
        for (std::uint32_t place = 0; place < games.size(); ++place) {
            const MainLines::Game& g = games[place];
            if (g.id != 0 && g.startSide < 0) visit(place, 0, g.first);
        }
    }
    for (const MainLines::SetUpStart& s : m_lines.setUpStarts())
        if (s.start == position && games[s.place].id != 0) visit(s.place, 0, games[s.place].first);
    // No move leads to the standard start.
    if (standardStart) return true;

    RowReader reader(m_db);
    QByteArray bytes;
    if (!reader.read(encode(position).position, bytes)) {
        m_error = reader.error();
        return false;
    }
    // A popular position's row names a large share of the games, each at a place of its own in
    // memory: the games and their words are fetched ahead of their turn.
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData());
    const std::size_t entries = static_cast<std::size_t>(bytes.size()) / 4;
    const auto entryAt = [&](std::size_t i) {
        return IndexEntry{b[4 * i] | (b[4 * i + 1] << 8) | (b[4 * i + 2] << 16), b[4 * i + 3]};
    };
    constexpr std::size_t Ahead = 16;
    for (std::size_t i = 0; i < entries; ++i) {
        if (i + Ahead < entries) {
            if (const std::optional<std::uint32_t> p = m_lines.placeOf(entryAt(i + Ahead).game))
                __builtin_prefetch(&games[*p]);
        }
        if (i + Ahead / 2 < entries) {
            const IndexEntry soon = entryAt(i + Ahead / 2);
            if (const std::optional<std::uint32_t> p = m_lines.placeOf(soon.game))
                __builtin_prefetch(words + games[*p].offset + std::max(soon.entry, 1) - 1);
        }
        const IndexEntry e = entryAt(i);
        const std::optional<std::uint32_t> place = m_lines.placeOf(e.game);
        if (!place) continue; // a game saved again, deleted, or newer than the games held
        const MainLines::Game& g = games[*place];
        const auto entry = static_cast<std::size_t>(e.entry);
        if (entry < 1 || entry > g.count) continue;
        // The entry must be a main-line move, and the position after it the one asked for: its
        // colour-reversed twin, which shares the codes, has the other side to move.
        if (levelOf(words[g.offset + entry - 1]) != 1) continue;
        int plies = 0;
        for (std::size_t w = 0; w < entry; ++w)
            if (levelOf(words[g.offset + w]) == 1) ++plies;
        const int side = ((g.startSide < 0 ? SideBlack : g.startSide) + plies) % 2;
        if (side != position.side) continue;
        visit(*place, static_cast<int>(entry), nextTrunkWord(g, words, entry));
    }
    return true;
}

OpeningTreeResult OpeningTree::at(const Position& position, bool refresh)
{
    OpeningTreeResult result;
    std::array<int, 1024> lineOfMove;
    lineOfMove.fill(-1);
    MainLines::Scratch& scratch = m_lines.scratch();
    std::uint32_t serial = 0;
    std::vector<std::pair<std::uint32_t, std::uint16_t>> further; // moves of games met again
    const auto count = [&](const MainLines::Game& g, std::uint16_t move) {
        int& line = lineOfMove[move];
        if (line < 0) {
            line = static_cast<int>(result.moves.size());
            result.moves.push_back(TreeMove{move % 32 + 1, move / 32 + 1});
        }
        TreeMove& m = result.moves[static_cast<std::size_t>(line)];
        ++m.games;
        switch (m_lines.scoreOf(g)) {
        case 2: ++m.blackWins; break;
        case 3: ++m.draws; break;
        case 4: ++m.whiteWins; break;
        default: break;
        }
    };
    bool begun = false;
    const bool read = visits(position, refresh, [&](std::uint32_t place, int, std::uint16_t word) {
        if (!begun) {
            serial = scratch.begin(m_lines.games().size());
            begun = true;
        }
        const MainLines::Game& g = m_lines.games()[place];
        const std::uint16_t move = word == 0 ? NoMove : moveOf(word);
        if (scratch.mark[place] != serial) {
            scratch.mark[place] = serial;
            scratch.word[place] = move;
            ++result.games;
            if (move != NoMove) count(g, move);
            return;
        }
        // The game comes to the position again: another move of it counts too, once.
        if (move == NoMove || move == scratch.word[place]) return;
        const std::pair<std::uint32_t, std::uint16_t> seen{place, move};
        if (std::find(further.begin(), further.end(), seen) != further.end()) return;
        further.push_back(seen);
        count(g, move);
    });
    if (!read) {
        result.error = m_error;
        result.moves.clear();
        result.games = 0;
        return result;
    }
    std::sort(result.moves.begin(), result.moves.end(), [](const TreeMove& a, const TreeMove& b) {
        if (a.games != b.games) return a.games > b.games;
        if (a.from != b.from) return a.from < b.from;
        return a.to < b.to;
    });
    return result;
}

std::vector<SearchHit> OpeningTree::gamesOf(const Position& position, int from, int to, bool refresh)
{
    std::vector<SearchHit> hits;
    if (from < 1 || from > 32 || to < 1 || to > 32) return hits;
    const auto wanted = static_cast<std::uint16_t>(from - 1 + 32 * (to - 1));
    MainLines::Scratch& scratch = m_lines.scratch();
    std::uint32_t serial = 0;
    bool begun = false;
    visits(position, refresh, [&](std::uint32_t place, int entry, std::uint16_t word) {
        if (!begun) {
            serial = scratch.begin(m_lines.games().size());
            begun = true;
        }
        if (word == 0 || moveOf(word) != wanted || scratch.mark[place] == serial) return;
        scratch.mark[place] = serial;
        hits.push_back({m_lines.games()[place].id, entry});
    });
    std::stable_sort(hits.begin(), hits.end(), [](const SearchHit& a, const SearchHit& b) { return a.game < b.game; });
    return hits;
}

} // namespace cb
