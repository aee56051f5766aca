// Figures of the game model: positioning at every entry of a long game with variations (the
// cost a user feels when stepping through a game), building its move text, and driving
// documents without a window as an import does (the cost per move must not grow with the game).
#include "gamedocument.h"
#include "movegen.h"
#include "prompter.h"
#include "randomgames.h"
#include "sessionflags.h"
#include "squares.h"
#include "silentprompter.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace cb;
using Clock = std::chrono::steady_clock;

// One step of a game as an import enters it.
struct Step {
    enum Kind { Move, Open, Close, Comment } kind = Move;
    int from = 0; // standard numbers
    int to = 0;
};

using bench::enterMove;
using bench::Lcg;

// A game of `plies` trunk moves chosen by a seeded generator, with a four-ply variation after
// every eighth trunk move and a comment on every fourth; nothing when the game ends too early.
std::vector<Step> makeGame(int plies, std::uint64_t seed)
{
    SilentPrompter prompter;
    SessionFlags flags;
    flags.interactive = false;
    GameDocument doc(prompter, flags);
    Lcg rng{seed};
    std::vector<Step> steps;
    auto playRandom = [&](int avoidFrom, int avoidTo) {
        Move m;
        if (!bench::chooseRandomMove(doc.position(), rng, avoidFrom, avoidTo, m)) return false;
        if (!enterMove(doc, flags, m.from, m.to)) return false;
        steps.push_back({Step::Move, m.from, m.to});
        return true;
    };
    for (int ply = 0; ply < plies; ++ply) {
        if (!playRandom(0, 0)) return {};
        if (ply % 4 == 3) steps.push_back({Step::Comment});
        if (ply % 8 == 7) {
            const MoveEntry& replaced = doc.moves().entry(doc.currentEntry());
            const int from = standardFromLibrary(replaced.from);
            const int to = standardFromLibrary(replaced.to);
            doc.OpenVariation();
            steps.push_back({Step::Open});
            bool ok = playRandom(from, to);
            for (int k = 0; ok && k < 3; ++k) ok = playRandom(0, 0);
            if (!ok) return {};
            doc.CloseVariation();
            steps.push_back({Step::Close});
        }
    }
    return steps;
}

std::vector<Step> findGame(int plies, std::uint64_t seed)
{
    for (;; ++seed) {
        std::vector<Step> steps = makeGame(plies, seed);
        if (!steps.empty()) return steps;
    }
}

void drive(GameDocument& doc, SessionFlags& flags, const std::vector<Step>& steps)
{
    for (const Step& s : steps) {
        switch (s.kind) {
        case Step::Move:
            enterMove(doc, flags, s.from, s.to);
            break;
        case Step::Open:
            doc.OpenVariation();
            break;
        case Step::Close:
            doc.CloseVariation();
            break;
        case Step::Comment:
            doc.Annotate("", "a comment after the move");
            break;
        }
    }
}

double seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// Positions at every entry in turn, reading what a window shows, until enough time has passed.
void benchPositioning(const char* label, GameDocument& doc)
{
    long positionings = 0;
    long pathPlies = 0;
    std::int64_t sink = 0;
    const auto start = Clock::now();
    while (seconds(start) < 1.0) {
        for (int e = 0; e <= doc.moveCount(); ++e) {
            doc.positionAtEntry(e);
            sink += doc.board()[0] + doc.codes().position.c1 + doc.highlight().start;
            pathPlies += static_cast<long>(doc.path().size());
            ++positionings;
        }
    }
    const double s = seconds(start);
    std::printf("%-64s %12.0f positionings/s  (mean path %.1f plies)%s\n", label, positionings / s,
                static_cast<double>(pathPlies) / static_cast<double>(positionings), sink == 42 ? " " : "");
}

void benchOneEntry(const char* label, GameDocument& doc, int entry)
{
    long positionings = 0;
    std::int64_t sink = 0;
    const auto start = Clock::now();
    while (seconds(start) < 1.0) {
        for (int i = 0; i < 100; ++i) {
            doc.positionAtEntry(entry);
            sink += doc.board()[0] + doc.codes().position.c1;
        }
        positionings += 100;
    }
    const double s = seconds(start);
    std::printf("%-64s %12.0f positionings/s  (path %zu plies)%s\n", label, positionings / s,
                doc.path().size(), sink == 42 ? " " : "");
}

} // namespace

int main()
{
    SilentPrompter prompter;
    SessionFlags flags;
    flags.interactive = false;

    const std::vector<Step> game200 = findGame(200, 1);
    GameDocument built(prompter, flags);
    drive(built, flags, game200);
    std::string record;
    if (auto error = built.recordText(record)) {
        std::printf("%s\n", error->c_str());
        return 1;
    }
    std::printf("Game: %d trunk plies, %d entries with variations, move text %zu characters\n",
                built.moves().trunkCount(), built.moveCount(), built.moveText().size());

    GameDocument onDemand(prompter, flags);
    onDemand.readRecordText(record);
    GameDocument replaying(prompter, flags, GameDocument::Rebuild::AfterEveryChange);
    replaying.readRecordText(record);

    benchPositioning("positioning at every entry (kept positions)", onDemand);
    benchPositioning("positioning at every entry (replay through the library)", replaying);

    // The trunk entry reached after 100 plies.
    int entry100 = 0;
    for (int e = 1, trunk = 0; e <= onDemand.moveCount(); ++e)
        if (onDemand.moves().level(e) == 1 && ++trunk == 100) entry100 = e;
    benchOneEntry("positioning at the 100th trunk ply (kept positions)", onDemand, entry100);
    benchOneEntry("positioning at the 100th trunk ply (replay through the library)", replaying, entry100);

    {
        long builds = 0;
        std::size_t sink = 0;
        const auto start = Clock::now();
        while (seconds(start) < 1.0) {
            for (int i = 0; i < 100; ++i) {
                onDemand.ConstructGameRecord();
                sink += onDemand.moveText().size();
            }
            builds += 100;
        }
        std::printf("%-64s %12.0f builds/s%s\n", "move text of the game", builds / seconds(start),
                    sink == 1 ? " " : "");
    }

    // Import-style drive: clicks, variations, comments, then the record and the codes per
    // entry, as a save needs them. The time per move must stay flat as games grow.
    for (int plies : {50, 100, 250}) {
        const std::vector<Step> steps = findGame(plies, 7);
        int moves = 0;
        for (const Step& s : steps) moves += s.kind == Step::Move;
        long games = 0;
        std::size_t sink = 0;
        const auto start = Clock::now();
        while (seconds(start) < 1.0) {
            GameDocument doc(prompter, flags);
            drive(doc, flags, steps);
            std::string bytes;
            doc.recordText(bytes);
            sink += bytes.size() + doc.codesAfterEntries().size();
            ++games;
        }
        const double s = seconds(start);
        std::printf(
            "import drive, %3d trunk plies (%3d moves with variations)   %9.0f games/s  %6.3f us/move%s\n",
            plies, moves, games / s, s * 1e6 / (static_cast<double>(games) * moves), sink == 1 ? " " : "");
    }
    return 0;
}
