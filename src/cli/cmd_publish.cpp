#include "commands.h"

#include "clilibrary.h"
#include "publishfiles.h"
#include "terminaltext.h"

#include <QFileInfo>

#include <cstdio>

namespace cb::cli {
namespace {

enum class Form { Pdf, Html };

// The pages (or the page) of the games given, or of every game of the library, to FILE; the
// games that could not be read are reported on standard error and the others written.
int publish(const Args& args, Form form, const char* usageLine)
{
    if (args.size() < 2 || args[0].empty() || args[0][0] == '-' || args[1].empty() || args[1][0] == '-')
        return usage(usageLine);
    std::vector<ListedGame> games;
    for (std::size_t i = 2; i < args.size(); ++i) {
        const std::optional<std::int64_t> number = positiveNumber(args[i]);
        if (!number) {
            std::fprintf(stderr, "crownbook-cli: bad game number \"%s\"\n", args[i].c_str());
            return usage(usageLine);
        }
        games.push_back({*number, -1});
    }

    const std::optional<QString> path = pathArgument(args[1]);
    if (!path) return 1;
    CliLibrary library(args[0], CliLibrary::Use::Read,
                       form == Form::Pdf ? CliLibrary::Application::Gui : CliLibrary::Application::Core);
    if (!library.ok()) return 1;
    Database& db = library.db();
    if (games.empty()) {
        std::vector<std::int64_t> numbers;
        if (const std::optional<QString> error = libraryGameNumbers(db, numbers)) {
            printLine(stderr, "crownbook-cli: " + error->toStdString());
            return 1;
        }
        for (std::int64_t n : numbers) games.push_back({n, -1});
    }

    const QString title =
        games.size() == 1
            ? QStringLiteral("Game #%1").arg(games.front().number)
            : QStringLiteral("%1 games of %2").arg(games.size()).arg(QFileInfo(db.path()).completeBaseName());
    const PublishSummary summary = form == Form::Pdf ? writeGamesPdf(db, games, *path, title)
                                                     : writeGamesWebPage(db, games, *path, title);
    for (const QString& problem : summary.problems)
        printLine(stderr, "crownbook-cli: " + problem.toStdString());
    if (summary.error) {
        printLine(stderr, "crownbook-cli: " + summary.error->toStdString());
        return 1;
    }
    // Output that cannot be written is reported as for every command (main.cpp).
    std::printf("%d %s written to %s.\n", summary.written, summary.written == 1 ? "game" : "games",
                args[1].c_str());
    return summary.problems.empty() ? 0 : 1;
}

} // namespace

// The printed pages of games (as File > Print of a game window lays them out, each at the end of
// its main line) as a PDF file.
int runExportPdf(const Args& args)
{
    return publish(args, Form::Pdf, "export-pdf LIBRARY FILE [GAME...]");
}

// The web page that replays games (as Game > Export > Web page writes it) as an HTML file.
int runExportHtml(const Args& args)
{
    return publish(args, Form::Html, "export-html LIBRARY FILE [GAME...]");
}

} // namespace cb::cli
