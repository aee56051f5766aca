// The import's inner loop over the moves of the master archive: every game replayed from the
// start, (a) with the engine's Position, playMove and encode, and (b) through the position
// library (updatemove and encode over a library board). The moves are read into memory
// first; only the replay is timed, best of several rounds.
// Usage: cb_bench_replay [FILE] [ROUNDS]
#include "archivegames.h"
#include "movegen.h"
#include "positioncodes.h"
#include "positionlibrary.h"
#include "squares.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using cb::test::ArchiveGame;

// Returns the number of moves replayed (stops a game at an illegal move) and adds the codes to
// the checksum so that nothing is optimised away.
std::size_t replayWithEngine(const std::vector<ArchiveGame>& games, std::uint32_t& checksum)
{
    std::size_t moves = 0;
    for (const ArchiveGame& game : games) {
        cb::Position p = cb::Position::standardStart();
        for (const auto& [from, to] : game) {
            if (!cb::playMove(p, from, to)) break;
            const cb::PositionCodes codes = cb::encode(p);
            checksum += static_cast<std::uint32_t>(codes.position.c1 ^ codes.position.c2 ^ codes.position.c3 ^
                                                   codes.mask.c1);
            ++moves;
        }
    }
    return moves;
}

// The same through the position library. The squares are turned into library squares while
// loading, as a game window holds them.
std::size_t replayWithLibrary(const std::vector<std::vector<std::pair<std::int16_t, std::int16_t>>>& games,
                              std::uint32_t& checksum)
{
    const cb::LibraryBoard startBoard = [] {
        cb::LibraryBoard b = cb::emptyLibraryBoard();
        cb::toLibraryBoard(cb::standardStartBoard(), b);
        return b;
    }();
    std::size_t moves = 0;
    std::int16_t work[48] = {};
    for (const auto& game : games) {
        cb::LibraryBoard board = startBoard;
        std::int16_t side = cb::SideBlack;
        for (const auto& [from, to] : game) {
            std::int16_t legal = 0;
            std::int16_t workValue = 0;
            std::int32_t p1 = 0, p2 = 0, p3 = 0, m1 = 0, m2 = 0, m3 = 0;
            cb::poslib::updatemove(side, from, to, board.data(), work, legal, workValue, p1, p2, p3);
            if (legal == 0) break;
            side = static_cast<std::int16_t>(1 - side);
            cb::poslib::encode(side, board.data(), p1, p2, p3, m1, m2, m3);
            checksum += static_cast<std::uint32_t>(p1 ^ p2 ^ p3 ^ m1);
            ++moves;
        }
    }
    return moves;
}

template <class Replay> void measure(const char* name, int rounds, Replay replay)
{
    double best = 1e300;
    std::size_t moves = 0;
    std::uint32_t checksum = 0;
    for (int r = 0; r < rounds; ++r) {
        const auto start = std::chrono::steady_clock::now();
        moves = replay(checksum);
        best =
            std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::printf("%-42s %9zu moves %8.3f s %12.0f moves/s (checksum %08x)\n", name, moves, best,
                static_cast<double>(moves) / best, checksum);
}

} // namespace

int main(int argc, char* argv[])
{
    const std::string path = argc > 1 ? argv[1] : std::string(CB_SHARED_DATA_DIR) + "/pdn/oca_2.0.pdn";
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const auto games = cb::test::readArchiveGames(path);
    if (!games) {
        std::fprintf(stderr, "cb_bench_replay: cannot read %s\n", path.c_str());
        return 1;
    }
    std::vector<std::vector<std::pair<std::int16_t, std::int16_t>>> libraryGames;
    std::size_t total = 0;
    for (const ArchiveGame& game : *games) {
        auto& moves = libraryGames.emplace_back();
        for (const auto& [from, to] : game) {
            const bool onBoard = from >= 1 && from <= 32 && to >= 1 && to <= 32;
            moves.emplace_back(static_cast<std::int16_t>(onBoard ? cb::libraryFromStandard(from) : 0),
                               static_cast<std::int16_t>(onBoard ? cb::libraryFromStandard(to) : 0));
        }
        total += game.size();
    }
    std::printf("%s: %zu games, %zu moves\n", path.c_str(), games->size(), total);
    measure("(a) Position + playMove + encode", rounds,
            [&](std::uint32_t& checksum) { return replayWithEngine(*games, checksum); });
    measure("(b) poslib::updatemove + poslib::encode", rounds,
            [&](std::uint32_t& checksum) { return replayWithLibrary(libraryGames, checksum); });
    return 0;
}
