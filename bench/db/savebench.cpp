// Saving runs of games into a new library through SaveBatch, as an import does: typical games of
// 60 to 100 plies with a few variations and comments, made by the rules engine from a fixed
// seed. Prints the games saved per second for each block of 1,000 games, then the first and
// the last block compared. Only the saving is timed, not the making of the games.
//
//   cb_bench_save [GAMES [FLUSH [FOLDER]]]
//     GAMES  games saved, default 50000
//     FLUSH  games per flush (one batch transaction), default 1000
//     FOLDER where the library is made, default a temporary folder
#include "database.h"
#include "gamedocument.h"
#include "gamestorage.h"
#include "libraryfile.h"
#include "movegen.h"
#include "prompter.h"
#include "savebatch.h"
#include "sessionflags.h"
#include "squares.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

using namespace cb;
using Clock = std::chrono::steady_clock;

constexpr int Block = 1000;

struct SilentPrompter : Prompter {
    Answer show(const Message&) override { return Answer::Ok; }
};

struct Lcg {
    std::uint64_t state;
    int next(int bound)
    {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<int>((state >> 33) % static_cast<std::uint64_t>(bound));
    }
};

// Enters a random legal move other than avoid (from/to as standard numbers, 0 for none).
bool playRandom(GameDocument& doc, SessionFlags& flags, Lcg& rng, int avoidFrom = 0, int avoidTo = 0)
{
    MoveList legal;
    generateMoves(doc.position(), legal);
    std::vector<Move> choices;
    for (const Move& m : legal)
        if (m.from != avoidFrom || m.to != avoidTo) choices.push_back(m);
    if (choices.empty()) return false;
    const Move& m = choices[static_cast<std::size_t>(rng.next(static_cast<int>(choices.size())))];
    flags.moveMade = 0;
    doc.clickBoardSquare(indexFromStandard(m.from));
    doc.clickBoardSquare(indexFromStandard(m.to));
    return flags.moveMade != 0;
}

// A game of 60 to 100 trunk plies with three variations of four to eight plies and a comment
// on every tenth entry; false when the random game ends too early (try another seed).
bool makeGame(GameDocument& doc, SessionFlags& flags, std::uint64_t seed)
{
    Lcg rng{seed};
    doc.ClearGameRecord();
    const int plies = 60 + rng.next(41);
    for (int p = 0; p < plies; ++p)
        if (!playRandom(doc, flags, rng)) return false;
    for (int v = 0; v < 3; ++v) {
        const int at = 10 + rng.next(plies - 20);
        doc.positionAtEntry(at);
        const int continuation = doc.moves().nextAtOrAbove(at);
        const MoveEntry& replaced = doc.moves().entry(continuation);
        if (!playRandom(doc, flags, rng, standardFromLibrary(replaced.from), standardFromLibrary(replaced.to)))
            continue;
        for (int k = 4 + rng.next(5); k > 1; --k)
            if (!playRandom(doc, flags, rng)) break;
    }
    for (int e = 10; e <= doc.moveCount(); e += 10) {
        doc.positionAtEntry(e);
        doc.Annotate(e % 20 == 0 ? "!" : "", "a comment on the move");
    }
    return true;
}

double seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int games = argc > 1 ? std::atoi(argv[1]) : 50000;
    QTemporaryDir temporary;
    const int flushEvery = argc > 2 ? std::max(1, std::atoi(argv[2])) : Block;
    const QString folder = argc > 3 ? QString::fromLocal8Bit(argv[3]) : temporary.path();
    const QString templatePath = folder + QStringLiteral("/bench-template.db");
    const QString libraryPath = folder + QStringLiteral("/bench-library.db");
    QFile::remove(templatePath);
    QFile::remove(libraryPath);
    if (auto problem = createTemplate(templatePath)) return std::printf("%s\n", qPrintable(*problem)), 1;
    if (auto problem = createLibrary(templatePath, libraryPath)) return std::printf("%s\n", qPrintable(*problem)), 1;
    Database db;
    if (!db.open(libraryPath)) return std::printf("%s\n", qPrintable(db.lastError())), 1;

    SilentPrompter prompter;
    SessionFlags flags;
    flags.interactive = false;
    GameDocument doc(prompter, flags);
    doc.setNotSpecifiedPlayer(GameStorage(db).notSpecifiedPlayer().value_or(0));

    std::printf("Saving %d games, a flush every %d games, into %s\n", games, flushEvery, qPrintable(libraryPath));
    // The bench calls the flushes itself, so that they can be timed apart.
    SaveBatch batch(db, games + 1);
    if (auto error = batch.begin()) return std::printf("%s\n", qPrintable(*error)), 1;

    std::vector<double> blockSeconds;
    Clock::duration blockTime{};
    Clock::duration flushTime{};
    std::int64_t entries = 0;
    std::uint64_t seed = 1;
    for (int g = 1; g <= games; ++g) {
        while (!makeGame(doc, flags, seed++)) {}
        entries += doc.moveCount();
        doc.setGameNumber(-1);
        const auto start = Clock::now();
        std::optional<SaveFailure> failure = batch.save(doc);
        const auto flushStart = Clock::now();
        if (!failure && (g % flushEvery == 0 || g == games)) {
            const std::optional<QString> error = g == games ? batch.finish() : batch.flush();
            if (error) failure = SaveFailure{SaveFailure::Kind::Engine, *error};
        }
        flushTime += Clock::now() - flushStart;
        blockTime += Clock::now() - start;
        if (failure) return std::printf("game %d: %s\n", g, qPrintable(failure->message)), 1;
        if (g % Block == 0 || g == games) {
            const int inBlock = g % Block == 0 ? Block : g % Block;
            blockSeconds.push_back(seconds(blockTime));
            std::printf("games %6d-%6d  %8.0f games/s   (flush and commit %6.1f ms)\n", g - inBlock + 1, g,
                        inBlock / blockSeconds.back(), 1000 * seconds(flushTime));
            std::fflush(stdout);
            blockTime = {};
            flushTime = {};
        }
    }

    const double positions = db.scalar(R"(SELECT count(*) FROM "Positions")").value_or(0).toDouble();
    double total = 0;
    for (double s : blockSeconds) total += s;
    std::printf("\n%d games, %lld entries (%.1f a game), %.0f index rows, library %.1f MB\n", games,
                static_cast<long long>(entries), static_cast<double>(entries) / games, positions,
                static_cast<double>(QFileInfo(libraryPath).size()) / 1e6);
    std::printf("overall                  %8.0f games/s\n", games / total);

    // The first and the last stretch of `span` games, span being a block or, with flushes rarer
    // than blocks, the games between two flushes.
    const std::size_t perSpan = static_cast<std::size_t>(std::max(1, flushEvery / Block));
    if (games % Block == 0 && blockSeconds.size() >= 2 * perSpan) {
        double first = 0;
        double last = 0;
        for (std::size_t i = 0; i < perSpan; ++i) {
            first += blockSeconds[i];
            last += blockSeconds[blockSeconds.size() - 1 - i];
        }
        const double span = static_cast<double>(perSpan * Block);
        std::printf("first %6.0f games       %8.0f games/s\nlast %6.0f games        %8.0f games/s\n", span,
                    span / first, span, span / last);
        std::printf("the last are slower than the first by a factor of %.2f\n", last / first);
    }

    // One interactive save into the full library: its own transaction and a direct index write.
    GameStorage storage(db);
    while (!makeGame(doc, flags, seed++)) {}
    doc.setGameNumber(-1);
    const auto start = Clock::now();
    if (auto failure = storage.save(doc, prompter, flags)) return std::printf("%s\n", qPrintable(failure->message)), 1;
    std::printf("one interactive save into the full library: %.1f ms\n", 1000 * seconds(Clock::now() - start));
    return 0;
}
