/*
 * Searches a library for one position and prints each hit as a game number and an entry. The
 * arguments are checked first, then a GameDocument is brought to the wanted position, by a FEN set
 * as its start or by moves clicked into it, and only then is the library opened. The document's
 * codes feed one of four searches. A search that finds nothing still returns 0, while a library
 * that cannot be opened or a failed search returns 1.
 */
#include "commands.h"

#include "clilibrary.h"
#include "fen.h"
#include "gamedocument.h"
#include "positionsearch.h"
#include "sessionflags.h"
#include "silentprompter.h"
#include "squares.h"

#include <charconv>
#include <cstdio>
#include <sstream>
#include <string>

namespace cb::cli {
namespace {

const char* const FindUsage = "find LIBRARY (--fen FEN | --moves \"11-15 23-19 ...\") [--runup | --mask | --similar N]";

// One move as standard numbers, "11-15" or "15x22".
bool parseMove(const std::string& move, int& from, int& to)
{
    const auto separator = move.find_first_of("-x");
    if (separator == std::string::npos) return false;
    const char* end = move.data() + move.size();
    const auto a = std::from_chars(move.data(), move.data() + separator, from);
    const auto b = std::from_chars(move.data() + separator + 1, end, to);
    // Both end pointers are compared because from_chars succeeds on a leading number: "11-15a"
    // would otherwise pass as 11 to 15.
    return a.ec == std::errc() && a.ptr == move.data() + separator && b.ec == std::errc() && b.ptr == end &&
           from >= 1 && from <= 32 && to >= 1 && to <= 32;
}

// Plays the moves from the standard start into doc as two board clicks each; the bad move
// when one cannot be played.
std::optional<std::string> playMoves(GameDocument& doc, const std::string& moves)
{
    std::istringstream in(moves);
    std::string move;
    while (in >> move) {
        int from = 0, to = 0;
        if (!parseMove(move, from, to)) return move;
        // The first click's result is dropped; the second alone decides, and anything but Moved or
        // Followed makes this the bad move.
        doc.clickBoardSquare(indexFromStandard(from));
        const GameDocument::ClickResult result = doc.clickBoardSquare(indexFromStandard(to));
        if (result != GameDocument::ClickResult::Moved && result != GameDocument::ClickResult::Followed)
            return move;
    }
    return std::nullopt;
}

} // namespace

int runFind(const Args& args)
{
    if (args.empty() || args[0].empty() || args[0][0] == '-') return usage(FindUsage);
    std::optional<std::string> fen, moves;
    std::optional<SearchKind> kind;
    int threshold = 0;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        // The tests for an empty fen, moves or kind send a repeated option, or a second search
        // kind, to the usage message, as a missing value does.
        if (a == "--fen" && hasValue && !fen) {
            fen = args[++i];
        } else if (a == "--moves" && hasValue && !moves) {
            moves = args[++i];
        } else if ((a == "--runup" || a == "--mask") && !kind) {
            kind = a == "--runup" ? SearchKind::RunUp : SearchKind::Mask;
        } else if (a == "--similar" && hasValue && !kind) {
            const std::optional<int> n = thresholdFromText(QString::fromStdString(args[++i]));
            if (!n) {
                // The index already stands on the value here, so the text printed is the threshold
                // and not the option.
                std::fprintf(stderr, "crownbook-cli: bad threshold \"%s\"\n", args[i].c_str());
                return usage(FindUsage);
            }
            kind = SearchKind::Similar;
            threshold = *n;
        } else {
            return usage(FindUsage);
        }
    }
    // Equal means both were given or neither; exactly one is required.
    if (fen.has_value() == moves.has_value()) return usage(FindUsage);
    // The run-up search also takes runUpOf(doc), and a document set from a FEN has had no moves
    // played into it.
    if (kind == SearchKind::RunUp && !moves) {
        std::fprintf(stderr, "crownbook-cli: --runup needs --moves\n");
        return usage(FindUsage);
    }

    SilentPrompter prompter;
    SessionFlags flags;
    flags.interactive = false;
    GameDocument doc(prompter, flags);
    if (fen) {
        Position start;
        if (const std::optional<std::string> problem = parseFen(*fen, start)) {
            std::fprintf(stderr, "crownbook-cli: bad position: %s\n", problem->c_str());
            return usage(FindUsage);
        }
        // A FEN that parses can still be refused here as a start position.
        if (const std::optional<std::string> problem = doc.setStartPosition(start)) {
            std::fprintf(stderr, "crownbook-cli: bad position: %s\n", problem->c_str());
            return usage(FindUsage);
        }
    } else if (const std::optional<std::string> bad = playMoves(doc, *moves)) {
        std::fprintf(stderr, "crownbook-cli: bad move \"%s\"\n", bad->c_str());
        return usage(FindUsage);
    }

    CliLibrary library(args[0]);
    if (!library.ok()) return 1;
    PositionSearch search(library.db());
    // Without a kind option the search is for the position itself.
    const SearchKind chosen = kind.value_or(SearchKind::Position);
    SearchOutcome outcome;
    switch (chosen) {
    case SearchKind::Position:
        outcome = search.findPosition(doc.codes().position);
        break;
    case SearchKind::RunUp:
        outcome = search.findRunUp(doc.codes().position, runUpOf(doc));
        break;
    case SearchKind::Mask:
        // The mask search takes the codes whole, where the other three take only their position
        // part.
        outcome = search.findMask(doc.codes());
        break;
    case SearchKind::Similar:
        outcome = search.findSimilar(doc.codes().position, threshold);
        break;
    }
    if (outcome.error) {
        std::fprintf(stderr, "crownbook-cli: %s\n", qPrintable(*outcome.error));
        return 1;
    }
    if (outcome.hits.empty()) {
        std::printf("%s\n", notFoundMessage(chosen));
        return 0;
    }
    for (const SearchHit& hit : outcome.hits) std::printf("%lld %d\n", static_cast<long long>(hit.game), hit.entry);
    if (outcome.limitReached) std::printf("%s\n", MaxHitsMessage);
    // The total comes from distinctGames() and not from the number of lines, since a hit is a game
    // together with an entry.
    std::printf("%d games found.\n", outcome.distinctGames());
    return 0;
}

} // namespace cb::cli
