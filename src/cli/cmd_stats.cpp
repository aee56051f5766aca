/*
 * Prints one kind of statistics of a library per run. runStats settles the kind and its options
 * before it opens the library, so a wrong call is refused without any gathering. Apart from the
 * plain counts, each kind has a function that builds its statistics object, lets walk() run it
 * over the library, and prints the texts the object then offers. Failures go to standard error and
 * give status 1.
 */
#include "commands.h"

#include "clilibrary.h"
#include "gamelengthstatistics.h"
#include "librarycounts.h"
#include "openingstatistics.h"
#include "placementstatistics.h"
#include "playerstatistics.h"
#include "resultstatistics.h"
#include "terminaltext.h"

#include <QStringList>

#include <cstdio>
#include <string>

namespace cb::cli {
namespace {

const char* const Usage =
    "stats LIBRARY [games | openings [N] [--by-strength] | results | players [--by-percentage] | placement]";

// Names come from game files: a control character among them is written visibly.
void print(const QString& line)
{
    printLine(stdout, line.toStdString());
}

// The non-empty texts, one a line.
void printTexts(const QStringList& texts)
{
    for (const QString& t : texts)
        if (!t.isEmpty()) print(t);
}

// Returns the exit status, so that a caller can report and leave in one statement.
int walkFailed(const QString& message)
{
    std::fprintf(stderr, "crownbook-cli: %s\n", message.toUtf8().constData());
    return 1;
}

// Runs the walk to its end over the library; false (the message printed) when it failed.
bool walk(StatisticsWalk& statistics, Database& db)
{
    // runToEnd is tried only after a successful start. When the object gives no error text, the
    // fixed one below is printed instead.
    if (statistics.start(db) && statistics.runToEnd()) return true;
    walkFailed(statistics.error().value_or(QStringLiteral("the statistics could not be gathered")));
    return false;
}

int games(Database& db)
{
    GameLengthStatistics lengths;
    if (!walk(lengths, db)) return 1;
    const GameLengthTexts t = lengths.texts();
    printTexts({t.shortest, t.shortestGames, t.longest, t.longestGames, t.average});
    return 0;
}

int results(Database& db)
{
    ResultStatistics results;
    if (!walk(results, db)) return 1;
    const ResultTexts t = results.texts();
    printTexts({t.draws, t.whiteWins, t.blackWins, t.others, t.decisive});
    return 0;
}

int openings(Database& db, int moves, OpeningOrder order)
{
    // The number of moves is needed before the walk; the order matters only when the lines are
    // made from what was gathered.
    OpeningStatistics openings(moves);
    if (!walk(openings, db)) return 1;
    print(openings.countText());
    printTexts(openings.lines(order));
    return 0;
}

int players(Database& db, PlayerOrder order)
{
    PlayerStatistics players;
    if (!walk(players, db)) return 1;
    // Making the lines can fail even after a good walk. They are fetched before the count is
    // printed, so a failed run leaves nothing on standard output.
    const std::optional<QStringList> lines = players.lines(order);
    if (!lines) return walkFailed(db.lastError());
    print(players.countText());
    printTexts(*lines);
    return 0;
}

// The five groups in the order of the placement window's boxes, each name followed by its 32
// counts in square order, separated by tabs.
int placement(Database& db)
{
    PlacementStatistics placement;
    if (!walk(placement, db)) return 1;
    const std::pair<const char*, PlacementGroup> groups[] = {
        {"Black Men", PlacementGroup::BlackMen},   {"Black Kings", PlacementGroup::BlackKings},
        {"White Men", PlacementGroup::WhiteMen},   {"White Kings", PlacementGroup::WhiteKings},
        {"Empty", PlacementGroup::Empty}};
    for (const auto& [name, group] : groups) {
        QString line = QString::fromLatin1(name);
        // The tab goes before each count, so the line starts with the name and has no trailing
        // tab.
        for (std::int64_t count : placement.group(group)) line += QLatin1Char('\t') + QString::number(count);
        print(line);
    }
    return 0;
}

} // namespace

int runStats(const Args& args)
{
    // Four arguments are the longest call: LIBRARY openings 5 --by-strength.
    if (args.empty() || args[0].empty() || args[0][0] == '-' || args.size() > 4) return usage(Usage);
    const std::string kind = args.size() > 1 ? args[1] : std::string();
    // With the library alone, min gives 1 and the range is empty; an offset of 2 would point past
    // the end of args.
    const Args options(args.begin() + std::min<std::size_t>(2, args.size()), args.end());

    int moves = OpeningStatistics::DefaultMoves;
    OpeningOrder openingOrder = OpeningOrder::Opening;
    PlayerOrder playerOrder = PlayerOrder::Name;
    if (kind == "openings") {
        bool movesGiven = false;
        for (const std::string& option : options) {
            // The two options may come in either order. Once the order is set, a repeated
            // --by-strength is no longer matched here and is tried as a number of moves.
            if (option == "--by-strength" && openingOrder == OpeningOrder::Opening) {
                openingOrder = OpeningOrder::Strength;
            } else if (const std::optional<int> n = OpeningStatistics::movesFromText(QString::fromStdString(option));
                       n && !movesGiven) {
                // Only the first number is taken: in "openings 5 3" the 3 is refused.
                moves = *n;
                movesGiven = true;
            } else {
                std::fprintf(stderr, "crownbook-cli: openings take 1 to 9 moves, not \"%s\"\n", option.c_str());
                return usage(Usage);
            }
        }
    } else if (kind == "players") {
        if (options.size() > 1 || (options.size() == 1 && options[0] != "--by-percentage")) return usage(Usage);
        if (!options.empty()) playerOrder = PlayerOrder::WinPercentage;
    } else if (!options.empty() ||
               (!kind.empty() && kind != "games" && kind != "results" && kind != "placement")) {
        // The kinds without options end here when given one, as does an unknown kind. A missing
        // kind passes and means the plain counts.
        return usage(Usage);
    }

    CliLibrary library(args[0]);
    if (!library.ok()) return 1;
    Database& db = library.db();
    if (kind.empty()) {
        const std::optional<LibraryCounts> counts = libraryCounts(db);
        if (!counts) return walkFailed(db.lastError());
        print(counts->text());
        return 0;
    }
    if (kind == "games") return games(db);
    if (kind == "results") return results(db);
    if (kind == "openings") return openings(db, moves, openingOrder);
    if (kind == "players") return players(db, playerOrder);
    // No test is needed: unknown kinds were refused above, so only placement is left.
    return placement(db);
}

} // namespace cb::cli
