/*
 * Sends games to printed pages, a PDF file or a web page and reports the outcome in a
 * PublishSummary. Lists of full games go through eachGame, which reads one game at a time and
 * hands it to the target, while the table export fetches bare rows in blocks. The file exports
 * share one sequence: check the path and open the output, write the content, finish it, and only
 * then commit. A problem with a single game is noted and passed over; an error of the file or the
 * engine ends up in the summary's error.
 */
#include "publishfiles.h"

#include "database.h"
#include "gamesquery.h"
#include "outputfile.h"
#include "printedpages.h"
#include "webpage.h"

#include <QDir>
#include <QFileDevice>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>

#include <span>

namespace cb {

namespace {

// Rows of the table read at a time.
constexpr std::size_t TableBlock = 256;

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

QString cannotWrite(const QString& path, const QString& reason)
{
    return QStringLiteral("%1 cannot be written: %2").arg(shown(path), reason);
}

PublishSummary failed(const QString& error)
{
    PublishSummary summary;
    summary.error = error;
    return summary;
}

bool keepGoing(const PublishProgress& progress, int handled, int total)
{
    // An empty function, the default of the exports, counts as a yes; calling it would throw.
    return !progress || progress(handled, total);
}

// Reads the listed games in turn and hands each to `add`; what could not be read goes into the
// summary.
template <typename Add>
PublishSummary eachGame(Database& db, const std::vector<ListedGame>& games, const PublishProgress& progress,
                        Add add)
{
    PublishSummary summary;
    PublishedGameReader reader(db);
    const int total = static_cast<int>(games.size());
    for (int i = 0; i < total; ++i) {
        // The index counts games tried, including those that could not be read, so progress
        // reaches the total even when written does not: five games with one unreadable give
        // written 4 and one problem.
        if (!keepGoing(progress, i, total)) {
            summary.stopped = true;
            break;
        }
        PublishedGame game;
        if (std::optional<QString> error = reader.read(games[static_cast<std::size_t>(i)], game)) {
            summary.problems.push_back(*error);
            continue;
        }
        add(game);
        ++summary.written;
    }
    return summary;
}

// Opens the output file for path (a temporary file that takes its place on commit, or a FIFO or
// device written through), unless path is the library's own file.
std::optional<QString> openOutput(OutputFile& file, const QString& path, const Database* library)
{
    // The check comes before the open, so that a path naming the library is refused before
    // anything is done to it. A null library skips the check.
    if (library)
        if (std::optional<QString> problem = outputFileProblem(path, *library)) return problem;
    if (std::optional<QString> why = file.open()) return cannotWrite(path, *why);
    return std::nullopt;
}

// The end of a file export: nothing written when no game was; else the file committed with the
// games written, also when stopped.
void commitOutput(OutputFile& file, const QString& path, PublishSummary& summary, bool written)
{
    // An error met while the games were read is kept, and the file stays uncommitted.
    if (summary.error) return;
    if (summary.written == 0) {
        // A stop before the first written game is the user's choice and no error: the summary
        // comes back with stopped set and no file committed.
        if (summary.stopped) return;
        summary.error = summary.problems.empty() ? QStringLiteral("There are no games to export.")
                                                 : QStringLiteral("No game could be exported.");
        return;
    }
    // The content did not reach the device whole, so the commit is skipped and the incomplete
    // output does not replace an existing file.
    if (!written) {
        summary.error = cannotWrite(path, file.device()->errorString());
        return;
    }
    if (std::optional<QString> why = file.commit()) summary.error = cannotWrite(path, *why);
}

} // namespace

PublishSummary printListedGames(PrintedPages& pages, Database& db, const std::vector<ListedGame>& games,
                                const PublishProgress& progress)
{
    return eachGame(db, games, progress, [&pages](const PublishedGame& game) { pages.addGame(game); });
}

PublishSummary printGamesTable(PrintedPages& pages, Database& db, const std::vector<std::int64_t>& games,
                               const QString& title, const PublishProgress& progress)
{
    PublishSummary summary;
    GamesQuery query(db);
    // The table's columns up to the moves: a page has room for them in full, and not for the
    // opening's name beside them.
    const qsizetype printedColumns = GamesQuery::tableColumns().indexOf(QStringLiteral("Moves")) + 1;
    const QStringList headings = GamesQuery::tableColumns().first(printedColumns);
    const int total = static_cast<int>(games.size());
    bool begun = false;
    for (std::size_t start = 0; start < games.size(); start += TableBlock) {
        // Progress is asked once per block here, not per game: 600 games ask at 0, 256 and 512.
        if (!keepGoing(progress, static_cast<int>(start), total)) {
            summary.stopped = true;
            break;
        }
        // The last block takes what is left: 600 games are read as 256, 256 and 88.
        const std::size_t count = std::min(TableBlock, games.size() - start);
        const std::vector<qint64> ids(games.begin() + static_cast<std::ptrdiff_t>(start),
                                      games.begin() + static_cast<std::ptrdiff_t>(start + count));
        const std::optional<QHash<qint64, GameRow>> rows = query.gameRows(std::span<const qint64>(ids));
        if (!rows) {
            // Rows of earlier blocks are already on the pages and stay counted in written; only
            // the rest of the table is given up.
            summary.error = db.lastError();
            break;
        }
        std::vector<QStringList> block;
        block.reserve(count);
        // The rows come back in a hash, which has no order, so the walk over ids restores the
        // order asked for and finds the games that have no row.
        for (qint64 id : ids) {
            const auto it = rows->find(id);
            if (it == rows->end())
                summary.problems.push_back(QStringLiteral("Game #%1 is not in this library.").arg(id));
            else
                block.push_back(it->columns.first(printedColumns));
        }
        // The table is begun with the first block in hand because beginTable takes rows as well as
        // headings. Those rows are still added by the loop below, like the rows of later blocks.
        if (!begun) {
            pages.beginTable(title, headings, block);
            begun = true;
        }
        for (const QStringList& row : block) pages.addTableRow(row);
        summary.written += static_cast<int>(block.size());
    }
    // An empty list, or a stop before the first block, still gives a table with its title and
    // headings.
    if (!begun && !summary.error) pages.beginTable(title, headings, {});
    return summary;
}

std::optional<QString> outputFileProblem(const QString& path, const Database& db)
{
    // A library on a server is not compared with the path at all; the check concerns library
    // files.
    if (db.onServer()) return std::nullopt;
    return libraryOverwriteProblem(path, db.path());
}

PublishSummary writeGamesPdf(Database& db, const std::vector<ListedGame>& games, const QString& path,
                             const QString& title, const PublishProgress& progress)
{
    OutputFile file(path);
    if (std::optional<QString> problem = openOutput(file, path, &db)) return failed(*problem);
    PublishSummary summary;
    // Declared outside the block because the result of finish is needed after the writer is gone.
    bool finished = false;
    {
        // The writer ends before the file is committed.
        QPdfWriter writer(file.device());
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Crownbook 2"));
        // The resolution is in dots per inch, so 25.4 mm on the page are 600 units. It is set,
        // like the page layout, before PrintedPages takes the writer.
        writer.setResolution(600);
        writer.setPageLayout(
            QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                        QMarginsF(PrintedPages::MinimumMarginMm, PrintedPages::MinimumMarginMm,
                                  PrintedPages::MinimumMarginMm, PrintedPages::MinimumMarginMm),
                        QPageLayout::Millimeter));
        PrintedPages pages(writer);
        // Returning here leaves the file uncommitted, as for a failed open.
        if (!pages.isActive()) return failed(cannotWrite(path, file.device()->errorString()));
        summary = printListedGames(pages, db, games, progress);
        finished = pages.finish();
    }
    commitOutput(file, path, summary, finished);
    return summary;
}

PublishSummary writeGamesWebPage(Database& db, const std::vector<ListedGame>& games, const QString& path,
                                 const QString& title, const PublishProgress& progress)
{
    OutputFile file(path);
    if (std::optional<QString> problem = openOutput(file, path, &db)) return failed(*problem);
    WebPageWriter page(*file.device(), title);
    PublishSummary summary =
        eachGame(db, games, progress, [&page](const PublishedGame& game) { page.addGame(game); });
    // The page is closed even after a stop, so the games written so far make a complete document.
    // Failed writes during the games also show up only in this result.
    const bool finished = page.finish();
    commitOutput(file, path, summary, finished);
    return summary;
}

std::optional<QString> writeGameWebPage(const PublishedGame& game, const QString& path,
                                        const Database* library)
{
    OutputFile file(path);
    if (std::optional<QString> problem = openOutput(file, path, library)) return problem;
    WebPageWriter page(*file.device(), QString::fromStdString(game.title));
    page.addGame(game);
    // The device's message is read before the file goes out of scope, and a failed finish returns
    // without a commit.
    if (!page.finish()) return cannotWrite(path, file.device()->errorString());
    if (std::optional<QString> why = file.commit()) return cannotWrite(path, *why);
    return std::nullopt;
}

} // namespace cb
