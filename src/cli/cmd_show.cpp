#include "commands.h"

#include "clilibrary.h"
#include "datenumber.h"
#include "gamedocument.h"
#include "gamestorage.h"
#include "prompter.h"
#include "sessionflags.h"
#include "silentprompter.h"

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

void printLine(const char* label, const std::string& text)
{
    if (!trimBlanks(text).empty()) std::printf("%s %s\n", label, text.c_str());
}

// The caption, one line per item of information that is given, a blank line and the move text
// as the game window's text box holds it (the bracketed information text first).
void printGame(const GameDocument& doc)
{
    const GameInformation& info = doc.information();
    const int none = doc.notSpecifiedPlayer();
    std::printf("%s\n", doc.captionText().c_str());
    printLine("Event:", info.event);
    printLine("Site:", info.site);
    printLine("Date:", writtenDate(info.date));
    printLine("Round/Game:", info.round);
    printLine("Black:", playerName(info.black, info.blackName, none));
    printLine("White:", playerName(info.white, info.whiteName, none));
    printLine("Result:", info.result);
    printLine("Notes:", info.notes);
    std::printf("\n%s\n", doc.moveText().c_str());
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
        std::fprintf(stderr, "crownbook-cli: %s\n", qPrintable(*error));
        return 1;
    }
    printGame(doc);
    return 0;
}

} // namespace cb::cli
