// The searches against a brute-force walk of every stored game: the small real game files of
// ../shared/data/pdn (set-up starts, variations) with random games, some deleted and some saved
// again, and the library compacted. For boards taken from the games, each search's games and
// entries are worked out from the games' own positions, not from the index. Skipped when the
// shared files are absent.
#include "positionsearch.h"

#include "codecolumns.h"
#include "fen.h"
#include "fromtoposition.h"
#include "gamestorage.h"
#include "gametree.h"
#include "libraryimportsink.h"
#include "librarymaintenance.h"
#include "librarytest.h"
#include "positioncodes.h"
#include "positionindex.h"
#include "recordingprogress.h"
#include "recordtext.h"
#include "squares.h"
#include "storagetestsupport.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <tuple>

namespace cb::test {
namespace {

const std::filesystem::path PdnFolder = std::filesystem::path(CB_SHARED_DATA_DIR) / "pdn";

// A stored game as the walk sees it: its tree and the codes after each entry (index 0 the start).
struct WalkedGame {
    std::int64_t id = 0;
    GameTree tree;
    RecordGame game;
    std::vector<Codes> codes;
};

auto key(const Codes& c)
{
    return std::tie(c.c1, c.c2, c.c3);
}

// The entries the index holds: 1 to the last move, at most PositionIndex::MaxEntry.
int indexedEntries(const WalkedGame& g)
{
    return std::min(g.tree.moveCount(), PositionIndex::MaxEntry);
}

bool maskMatches(const Codes& c, const PositionCodes& board)
{
    const auto off = [](std::int32_t code, std::int32_t mask, std::int32_t want) {
        return (static_cast<std::uint32_t>(code) & static_cast<std::uint32_t>(mask)) !=
               static_cast<std::uint32_t>(want);
    };
    return !off(c.c1, board.mask.c1, board.position.c1) && !off(c.c2, board.mask.c2, board.position.c2) &&
           !off(c.c3, board.mask.c3, board.position.c3);
}

class SearchCrossCheck : public LibraryTest {
protected:
    void SetUp() override
    {
        if (!std::filesystem::is_directory(PdnFolder))
            GTEST_SKIP() << "the shared game files are absent (" << PdnFolder.string() << ")";
        LibraryTest::SetUp();
    }

    void importSmallFiles()
    {
        for (const auto& file : std::filesystem::directory_iterator(PdnFolder)) {
            if (file.path().extension() != ".pdn" || file.file_size() > 1'000'000) continue;
            ScriptedPrompter prompter;
            SessionFlags flags;
            RecordingProgress progress;
            importPdnFile(db(), prompter, flags, progress, file.path().string(), PdnImportMode::KeepGoing);
        }
    }

    // Random games with variations, every third from a set-up start; then every seventh game
    // deleted and some loaded, played on and saved again (under new numbers).
    void changeLibrary()
    {
        GameStorage storage(db());
        Documents docs(false);
        for (int g = 0; g < 60; ++g) {
            GameDocument& doc = docs.make();
            doc.setNotSpecifiedPlayer(*storage.notSpecifiedPlayer());
            if (g % 3 == 0) {
                Position start;
                ASSERT_FALSE(
                    parseFen(g % 2 ? "W:W21,22,23,K30:B5,6,K10" : "B:W18,22,25,29,30:B1,2,3,7,K20", start));
                ASSERT_FALSE(doc.setStartPosition(start));
            }
            addRandomGame(doc, 1000 + static_cast<std::uint64_t>(g), 30, 3);
            ASSERT_FALSE(storage.save(doc, docs.prompter, docs.flags));
        }
        const std::vector<std::int64_t> ids = gameIds();
        for (std::size_t i = 0; i < ids.size(); i += 7) ASSERT_FALSE(storage.deleteGame(ids[i]));
        for (std::size_t i = 3; i < ids.size(); i += 97) {
            if (i % 7 == 0) continue;
            GameDocument& doc = docs.make();
            ASSERT_FALSE(storage.load(doc, ids[i], 0));
            addRandomGame(doc, i, 6, 1);
            ASSERT_FALSE(storage.save(doc, docs.prompter, docs.flags));
        }
    }

    std::vector<std::int64_t> gameIds()
    {
        std::vector<std::int64_t> ids;
        std::optional<QSqlQuery> q = db().select(R"(SELECT "GameID" FROM "Games" ORDER BY "GameID")");
        EXPECT_TRUE(q);
        while (q && q->next()) ids.push_back(q->value(0).toLongLong());
        return ids;
    }

    void walkGames()
    {
        m_games.clear();
        m_stored.clear();
        std::optional<QSqlQuery> q =
            db().select(R"(SELECT "GameID", "Initial Position/Moves" FROM "Games" ORDER BY "GameID")");
        ASSERT_TRUE(q);
        while (q->next()) {
            WalkedGame g;
            g.id = q->value(0).toLongLong();
            const QByteArray bytes = q->value(1).toByteArray();
            ASSERT_FALSE(
                readRecordText(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                               NotationMode::Standard, g.tree, g.game));
            for (const Position& p : g.game.after) g.codes.push_back(encode(p).position);
            m_games.push_back(std::move(g));
        }
        for (const WalkedGame& g : m_games) m_stored.insert(g.id);
    }

    // Every stored game in which the position occurs, with its entries.
    std::map<std::int64_t, std::vector<int>> occurrences(const Codes& codes) const
    {
        std::map<std::int64_t, std::vector<int>> found;
        for (const WalkedGame& g : m_games)
            for (int e = 1; e <= indexedEntries(g); ++e)
                if (g.codes[static_cast<std::size_t>(e)] == codes) found[g.id].push_back(e);
        return found;
    }

    const WalkedGame& game(std::int64_t id) const
    {
        return *std::find_if(m_games.begin(), m_games.end(),
                             [id](const WalkedGame& g) { return g.id == id; });
    }

    // A scan's hits among the stored games against the walk: the same games, in the code order
    // of their first matching position, each with an entry at that position.
    void expectScan(const SearchOutcome& outcome, const std::function<bool(const Codes&)>& matches) const
    {
        ASSERT_FALSE(outcome.error);
        std::map<std::int64_t, Codes> first;
        for (const WalkedGame& g : m_games)
            for (int e = 1; e <= indexedEntries(g); ++e) {
                const Codes& c = g.codes[static_cast<std::size_t>(e)];
                if (!matches(c)) continue;
                const auto it = first.find(g.id);
                if (it == first.end() || key(c) < key(it->second)) first[g.id] = c;
            }
        if (outcome.limitReached) {
            EXPECT_EQ(outcome.hits.size(), static_cast<std::size_t>(MaxSearchHits));
            return;
        }
        std::vector<std::pair<Codes, std::int64_t>> expected;
        for (const auto& [id, c] : first) expected.push_back({c, id});
        std::stable_sort(expected.begin(), expected.end(),
                         [](const auto& a, const auto& b) { return key(a.first) < key(b.first); });
        std::vector<std::int64_t> want, got;
        for (const auto& item : expected) want.push_back(item.second);
        for (const SearchHit& hit : outcome.hits) {
            if (!m_stored.count(hit.game)) continue; // a deleted game: the games list leaves it out
            got.push_back(hit.game);
            EXPECT_TRUE(game(hit.game).codes[static_cast<std::size_t>(hit.entry)] == first[hit.game])
                << "game " << hit.game << " entry " << hit.entry;
        }
        std::sort(want.begin(), want.end());
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, want);
    }

    // Every search at the position after entry e of game g against the walk.
    void expectSearchesAt(const WalkedGame& g, int e)
    {
        SCOPED_TRACE(testing::Message() << "game " << g.id << " entry " << e);
        const Position& board = g.game.after[static_cast<std::size_t>(e)];
        const PositionCodes codes = encode(board);
        const auto found = occurrences(codes.position);
        PositionSearch search(db());

        // Position: every occurrence among the stored games.
        const SearchOutcome position = search.findPosition(codes.position);
        if (!position.limitReached) {
            std::map<std::int64_t, std::vector<int>> got;
            for (const SearchHit& hit : position.hits)
                if (m_stored.count(hit.game)) got[hit.game].push_back(hit.entry);
            for (auto& [id, entries] : got) std::sort(entries.begin(), entries.end());
            EXPECT_EQ(got, found);
        }

        // Run-up: the games among them with a line playing the same moves from their start.
        std::vector<RunUpMove> runUp;
        for (int m : g.tree.pathTo(e)) runUp.push_back({g.tree.entry(m).from, g.tree.entry(m).to});
        const SearchOutcome runUpHits = search.findRunUp(codes.position, runUp);
        ASSERT_FALSE(runUpHits.error);
        if (!runUpHits.limitReached) {
            std::set<std::int64_t> want, got;
            for (const auto& [id, entries] : found) {
                const GameTree& tree = game(id).tree;
                for (int n = 1; n <= tree.moveCount() && !want.count(id); ++n) {
                    const std::vector<int> path = tree.pathTo(n);
                    if (path.size() != runUp.size()) continue;
                    bool same = true;
                    for (std::size_t i = 0; i < path.size() && same; ++i)
                        same = RunUpMove{tree.entry(path[i]).from, tree.entry(path[i]).to} == runUp[i];
                    if (same) want.insert(id);
                }
            }
            for (const SearchHit& hit : runUpHits.hits) got.insert(hit.game);
            EXPECT_EQ(got, want);
        }

        // Mask and similarity scans.
        expectScan(search.findMask(codes), [&](const Codes& c) { return maskMatches(c, codes); });
        for (int threshold : {0, 1, 2, 4}) {
            SCOPED_TRACE(threshold);
            expectScan(search.findSimilar(codes.position, threshold),
                       [&](const Codes& c) { return countDifferences(c, codes.position) <= threshold; });
        }

        // From and to this position: one line per occurrence, with the move of its own line.
        const std::optional<PositionRow> row = lookUpPosition(db(), codes.position);
        ASSERT_TRUE(row && row->found);
        for (FromToKind kind : {FromToKind::From, FromToKind::To}) {
            const std::optional<FromToList> list = fromToPosition(db(), kind, board.side, row->games);
            ASSERT_TRUE(list);
            std::multiset<std::tuple<std::int64_t, int, int, int>> want, got;
            for (const FromToLine& line : list->lines)
                got.insert({line.gameId, line.entry, line.fromNumber, line.toNumber});
            for (const auto& [id, entries] : found) {
                const WalkedGame& w = game(id);
                for (int n : entries) {
                    const int next = w.tree.nextAtOrAbove(n);
                    if (kind == FromToKind::From && w.tree.level(next) != w.tree.level(n)) {
                        want.insert({id, n, 29, 29});
                        continue;
                    }
                    const MoveEntry& move = w.tree.entry(kind == FromToKind::From ? next : n);
                    const bool reversed = w.game.after[static_cast<std::size_t>(n)].side != board.side;
                    const int from = reversed ? 99 - move.from : move.from;
                    const int to = reversed ? 99 - move.to : move.to;
                    want.insert({id, n, standardFromLibrary(from), standardFromLibrary(to)});
                }
            }
            EXPECT_EQ(got, want) << (kind == FromToKind::From ? "from" : "to");
        }
    }

    // Boards from random games and entries, a third of them from the newest games.
    void expectSearchesAtRandomBoards(int boards, std::uint64_t seed)
    {
        std::mt19937_64 random(seed);
        for (int b = 0; b < boards; ++b) {
            const std::size_t newest = std::min<std::size_t>(60, m_games.size());
            const WalkedGame& g = b % 3 == 0 ? m_games[m_games.size() - 1 - random() % newest]
                                             : m_games[random() % m_games.size()];
            if (indexedEntries(g) == 0) continue;
            expectSearchesAt(g,
                             1 + static_cast<int>(random() % static_cast<std::uint64_t>(indexedEntries(g))));
        }
    }

    std::vector<WalkedGame> m_games;
    std::set<std::int64_t> m_stored;
};

TEST_F(SearchCrossCheck, SearchesAgreeWithTheGamesThroughChangesAndCompaction)
{
    importSmallFiles();
    walkGames();
    ASSERT_GT(m_games.size(), 2000u);
    // The code columns are in memory before the changes, which reach them as own saves.
    EXPECT_FALSE(PositionSearch(db()).findSimilar(Codes{}, 40).error);
    changeLibrary();
    walkGames();
    expectSearchesAtRandomBoards(40, 5);
    if (onServer()) return;
    // Compaction drops the deleted games' entries and reopens the library.
    ASSERT_TRUE(compactLibrary(db()).ok());
    walkGames();
    expectSearchesAtRandomBoards(20, 6);
}

} // namespace
} // namespace cb::test
