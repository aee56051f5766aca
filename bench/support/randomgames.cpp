/*
 * Plays random legal moves, drawn from a seed, into a game document through its board clicks.
 * makeRandomGame plays the trunk, steps back into it to branch variations off, and annotates last;
 * playRandom picks a move with chooseRandomMove and enters it with enterMove. One generator serves
 * the whole game, so adding or reordering draws changes the game a seed gives.
 */
#include "randomgames.h"

#include "gamedocument.h"
#include "movegen.h"
#include "sessionflags.h"
#include "squares.h"

#include <vector>

namespace cb::bench {
namespace {

bool playRandom(GameDocument& doc, SessionFlags& flags, Lcg& rng, int avoidFrom = 0, int avoidTo = 0)
{
    Move m;
    return chooseRandomMove(doc.position(), rng, avoidFrom, avoidTo, m) && enterMove(doc, flags, m.from, m.to);
}

} // namespace

bool chooseRandomMove(const Position& position, Lcg& rng, int avoidFrom, int avoidTo, Move& move)
{
    MoveList legal;
    generateMoves(position, legal);
    std::vector<Move> choices;
    for (const Move& m : legal)
        if (m.from != avoidFrom || m.to != avoidTo) choices.push_back(m);
    if (choices.empty()) return false;
    move = choices[static_cast<std::size_t>(rng.next(static_cast<int>(choices.size())))];
    return true;
}

bool enterMove(GameDocument& doc, SessionFlags& flags, int from, int to)
{
    // Cleared before the clicks, since a value left by the previous move would pass for success.
    flags.moveMade = 0;
    doc.clickBoardSquare(indexFromStandard(from));
    doc.clickBoardSquare(indexFromStandard(to));
    return flags.moveMade != 0;
}

bool makeRandomGame(GameDocument& doc, SessionFlags& flags, std::uint64_t seed)
{
    Lcg rng{seed};
    doc.ClearGameRecord();
    const int plies = 60 + rng.next(41);
    for (int p = 0; p < plies; ++p)
        if (!playRandom(doc, flags, rng)) return false;
    for (int v = 0; v < 3; ++v) {
        // With 60 plies this gives 10 to 49, so a variation starts neither in the opening moves
        // nor at the very end.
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

} // namespace cb::bench
