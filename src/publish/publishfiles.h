#pragma once

#include "publishedgame.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace cb {

class Database;
class PrintedPages;

// Adds the listed games to pages, each read in turn (PublishedGameReader) and shown at its
// entry. A game that cannot be read is reported in the summary's problems and left out.
PublishSummary printListedGames(PrintedPages& pages, Database& db, const std::vector<ListedGame>& games,
                                const PublishProgress& progress = {});

// Adds the games to pages as one table with the columns of a games list's table
// (GamesQuery::tableColumns) up to Moves, one row per game in the order given, under title. A game no
// longer in the library is left out; an engine error ends the table with the summary's error.
PublishSummary printGamesTable(PrintedPages& pages, Database& db, const std::vector<std::int64_t>& games,
                               const QString& title, const PublishProgress& progress = {});

// Why path must not be written while db is read: it is the library's own file (by identity, so
// a link to it counts too) or one its engine keeps beside it (libraryOverwriteProblem); nothing
// otherwise.
std::optional<QString> outputFileProblem(const QString& path, const Database& db);

// The printed pages of the listed games as a PDF file at path (A4 pages, the title in the
// file's properties). The file is written beside path under a temporary name and renamed into
// place only when it is whole, so a failure leaves the file that was there, or none. A run
// stopped between two games keeps the games before. Nothing is written when no game could be
// read (the summary's error then says so, unless stopped), or when path is the library's own
// file.
PublishSummary writeGamesPdf(Database& db, const std::vector<ListedGame>& games, const QString& path,
                             const QString& title, const PublishProgress& progress = {});

// The web page (WebPageWriter) of the listed games at path, written as writeGamesPdf writes.
PublishSummary writeGamesWebPage(Database& db, const std::vector<ListedGame>& games, const QString& path,
                                 const QString& title, const PublishProgress& progress = {});

// The web page of one game, as the game window shows it, at path; the message when it cannot be
// written. library, when given, is the library being read, which is never written over.
std::optional<QString> writeGameWebPage(const PublishedGame& game, const QString& path,
                                        const Database* library = nullptr);

} // namespace cb
