/*
 * Works on a single position, without a library: counts move sequences to a given depth, prints
 * the position's codes or lists its moves. FEN text from the command line goes through
 * readPosition before it is used. Bad input first prints its reason, then the usage line, and ends
 * with status 2.
 */
#include "commands.h"

#include "fen.h"
#include "movegen.h"
#include "notation.h"
#include "perft.h"
#include "positioncodes.h"
#include "squares.h"

#include <charconv>
#include <cstdio>

namespace cb::cli {

namespace {

// Deeper counts no longer fit 64 bits.
constexpr int MaxDepth = 28;

// Reads a position given on the command line; prints the reason and returns false when it is
// malformed or outside the model's limits.
bool readPosition(const std::string& text, Position& position)
{
    // The limits are checked only when the text was parsed, so a parse error is the one reported.
    auto error = parseFen(text, position);
    if (!error) error = positionLimitsError(position);
    if (!error) return true;
    std::fprintf(stderr, "crownbook-cli: bad position \"%s\": %s\n", text.c_str(), error->c_str());
    return false;
}

// The single argument of codes and moves.
bool readPositionArgument(const Args& args, Position& position)
{
    return args.size() == 1 && readPosition(args[0], position);
}

bool readDepth(const std::string& text, int& depth)
{
    const char* end = text.data() + text.size();
    // from_chars skips no blanks and stops at the first character that does not fit, so "5x"
    // leaves stop short of end and is refused. "-1" and "29" are read in full and fail the range
    // test instead.
    const auto [stop, error] = std::from_chars(text.data(), end, depth);
    if (!text.empty() && error == std::errc() && stop == end && depth >= 0 && depth <= MaxDepth) return true;
    std::fprintf(stderr, "crownbook-cli: bad depth \"%s\": expected a whole number from 0 to %d\n",
                 text.c_str(), MaxDepth);
    return false;
}

} // namespace

int runPerft(const Args& args)
{
    const char* line = "perft DEPTH [--fen FEN]";
    std::string depthText;
    std::string fen;
    bool haveDepth = false;
    bool haveFen = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // A second --fen, or one with no value after it, misses this branch and, because of its
        // two dashes, the next one too, so it ends in the usage text. "-1" has a single dash: it
        // is taken as the depth and refused by readDepth.
        if (args[i] == "--fen" && !haveFen && i + 1 < args.size()) {
            fen = args[++i];
            haveFen = true;
        } else if (!haveDepth && args[i].rfind("--", 0) != 0) {
            depthText = args[i];
            haveDepth = true;
        } else {
            return usage(line);
        }
    }
    if (!haveDepth) return usage(line);
    int depth = 0;
    if (!readDepth(depthText, depth)) return usage(line);
    Position position = Position::standardStart();
    if (haveFen && !readPosition(fen, position)) return usage(line);
    std::printf("%llu\n", static_cast<unsigned long long>(perft(position, depth)));
    return 0;
}

int runCodes(const Args& args)
{
    Position position;
    if (!readPositionArgument(args, position)) return usage("codes FEN");
    const PositionCodes codes = encode(position);
    std::printf("%d %d %d %d %d %d\n", codes.position.c1, codes.position.c2, codes.position.c3, codes.mask.c1,
                codes.mask.c2, codes.mask.c3);
    return 0;
}

int runMoves(const Args& args)
{
    Position position;
    if (!readPositionArgument(args, position)) return usage("moves FEN");
    MoveList list;
    generateMoves(position, list);
    // MoveString is given squares in library numbering, so the standard squares of the generated
    // move are converted first.
    for (const Move& m : list)
        std::printf("%s\n",
                    MoveString(libraryFromStandard(m.from), libraryFromStandard(m.to), NotationMode::Standard)
                        .c_str());
    return 0;
}

} // namespace cb::cli
