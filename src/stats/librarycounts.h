#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace cb {

class Database;

// The two counts the Statistics window shows and the statistics windows measure their
// progress by: the games and the distinct positions of the library.
struct LibraryCounts {
    std::int64_t games = 0;
    std::int64_t positions = 0;

    // "Database contains N games and M unique positions."
    QString text() const;
};

// Counts the rows of "Games" and "Positions"; nothing on an engine error (db.lastError()).
std::optional<LibraryCounts> libraryCounts(Database& db);

} // namespace cb
