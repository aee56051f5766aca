#pragma once

#include "database.h"
#include "storagetestsupport.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace cb::test {

// Libraries filled with games for the upkeep tests, and their contents as comparable lines.

// Stores `count` random games (variations, comments, markers) in one save batch, with information
// from a small cast: players with and without first names, events with rounds, sites, the
// fundamental results and one result of the library's own. Gives the new game numbers.
std::vector<std::int64_t> storeGames(Database& db, Documents& docs, int count, int seed);

// Every game as one line without its number, in number order: the record text, both players'
// names, event, site, result, date, round, notes, then its comment and marker rows.
std::vector<std::string> gameContents(Database& db);

// The same lines, each headed by the game's number.
std::vector<std::string> numberedGameContents(Database& db);

// Every "Positions" row: its three codes and its entry bytes in hexadecimal, in code order.
std::vector<std::string> positionRows(Database& db);

// positionRows as it is once the entries of games not in `games` are dropped, and rows left
// with no entry with them (an empty set keeps every row as it is).
std::vector<std::string> positionRowsOf(Database& db, const std::set<std::int64_t>& games);

// The game numbers of "Games".
std::set<std::int64_t> gameNumbers(Database& db);

// The whole file.
QByteArray fileBytes(const QString& path);

} // namespace cb::test
