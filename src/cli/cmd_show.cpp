#include "commands.h"

#include "clilibrary.h"
#include "datenumber.h"
#include "gamedocument.h"
#include "gamestorage.h"
#include "openingnames.h"
#include "prompter.h"
#include "sessionflags.h"
#include "silentprompter.h"
#include "terminaltext.h"

#include <cstdio>
#include <string>

namespace cb::cli {
namespace {

// The tool asks nothing: a game is only read.
// A game number as typed: digits only, 1 or more.
std::optional<std::int64_t> gameNumber(const std::string& text)
{
    if (text.empty() || text.size() > 12 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const std::int64_t n = std::stoll(text);
    if (n < 1) return std::nullopt;
    return n;
}

// Notes of several lines keep their line breaks, as comments do in the move text.
void printItem(const char* label, const std::string& text)
{
    if (!trimBlanks(text).empty()) std::printf("%s %s\n", label, visibleLines(text).c_str());
}

// The caption, one line per item of information that is given, the game's opening when it has
// one, a blank line and the move text as the game window's text box holds it (the bracketed
// information text first).
void printGame(const GameDocument& doc)
{
    const GameInformation& info = doc.information();
    const int none = doc.notSpecifiedPlayer();
    printLine(stdout, doc.captionText());
    printItem("Event:", info.event);
    printItem("Site:", info.site);
    printItem("Date:", writtenDate(info.date));
    printItem("Round/Game:", info.round);
    printItem("Black:", playerName(info.black, info.blackName, none));
    printItem("White:", playerName(info.white, info.whiteName, none));
    printItem("Result:", info.result);
    printItem("Notes:", info.notes);
    if (const NamedOpening* opening = openingOfGame(doc)) printItem("Opening:", opening->name.toStdString());
    std::printf("\n");
    // A comment spread over two lines of its file holds a line break, which is printed as one.
    printLines(stdout, doc.moveText());
}

} // namespace

int runShow(const Args& args)
{
    if (args.size() != 2 || args[0].empty() || args[0][0] == '-') return usage("show LIBRARY GAME");
    const std::optional<std::int64_t> number = gameNumber(args[1]);
    if (!number) {
        std::fprintf(stderr, "crownbook-cli: bad game number \"%s\"\n", args[1].c_str());
        return usage("show LIBRARY GAME");
    }

    CliLibrary library(args[0]);
    if (!library.ok()) return 1;
    SilentPrompter prompter;
    SessionFlags flags;
    flags.interactive = false;
    GameDocument doc(prompter, flags);
    if (const std::optional<QString> error = GameStorage(library.db()).load(doc, *number)) {
        printLine(stderr, "crownbook-cli: " + error->toStdString());
        return 1;
    }
    printGame(doc);
    return 0;
}

} // namespace cb::cli
