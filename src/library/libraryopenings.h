#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace cb {

class Database;

// The named openings of a library (made in openingnames.cpp with the names themselves): the rows
// of "Openings" (the program's names by their
// numbers) and each game's "Opening", which sorting and filtering by opening read.
//
// A game saved by this program gets its opening as it is saved (GameWriter). A library that
// was made before the named openings gains the column when it is opened (schemaupgrade.h), with
// Null in every game: "not worked out yet", as in a game that a program without opening names
// saves later. bringUpToDate() adds the names the library lacks and works out the openings of
// those games from their records; the program runs it when it opens a library.
class LibraryOpenings {
public:
    // Games worked out and written in one transaction.
    static constexpr int BatchGames = 2048;

    // Called after each batch with the games done and the games there were to do; false stops
    // between two batches (the openings written so far stay).
    using Progress = std::function<bool(std::int64_t done, std::int64_t total)>;

    // db must outlive the object.
    explicit LibraryOpenings(Database& db) : m_db(db) {}

    // The program's names that "Openings" lacks (by number), added; nothing else is changed.
    std::optional<QString> addMissingNames();
    // The games whose opening is not worked out yet.
    std::optional<std::int64_t> gamesToWorkOut();
    // Works out the opening of every game that has none yet: the deepest named position of its
    // main line, 0 for none (and for a record that cannot be played). The engine's message on a
    // failure; the batch it happened in is rolled back.
    std::optional<QString> workOut(const Progress& progress = {});
    // Both of the above: the names, then the games.
    std::optional<QString> bringUpToDate(const Progress& progress = {});

private:
    Database& m_db;
};

// Makes the template at path: the schema script's tables and rows (createTemplate()) and the
// program's opening names. Fails, leaving nothing behind, as createTemplate() does.
std::optional<QString> createLibraryTemplate(const QString& path);

} // namespace cb
