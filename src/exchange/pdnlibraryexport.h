#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cb {

class Database;

// What an export of games to a PDN file reports.
struct PdnExportSummary {
    int written = 0;                 // games written
    int failed = 0;                  // games that could not be read (each reported)
    bool stopped = false;            // stopped between two games
    std::optional<QString> error;    // an engine error or a write failure ended the export
};

// Where the export puts its text and its reports.
struct PdnExportTarget {
    // Takes the text of the next game; false when it cannot be written (the export ends).
    std::function<bool(std::string_view text)> write;
    // A game that could not be read ("Game #N is not in this library.", "Game #N cannot be
    // exported. ..."); the export goes on with the next one.
    std::function<void(const std::string& text)> report;
    // Asked after every game with the games handled so far; false stops the export there.
    std::function<bool(int handled)> keepGoing;
};

// Writes games of the library as one PDN file in the standard export form, whatever the export
// settings: every game as exportGameText with GameExportOptions::standardForm (tag pairs with
// the site, move numbers, single blanks, lines of at most 80 characters, every landing square
// of a multiple capture), each followed by an empty line. games lists the games in the order
// wanted; nullptr means every game of the library in the order of its numbers.
//
// Every game is read, written and forgotten before the next: the whole library goes through
// three forward-only queries (the games with their texts, their comments and their markers,
// all in game order) merged as they are read, so memory stays bounded whatever the library
// holds. A listed game is read with one query of each kind.
PdnExportSummary exportLibraryPdn(Database& db, const std::vector<std::int64_t>* games,
                                  const PdnExportTarget& target);

} // namespace cb
