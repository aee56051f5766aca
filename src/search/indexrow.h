#pragma once

#include "boardtypes.h"

#include <QByteArray>
#include <QSqlQuery>
#include <QString>

#include <cstdint>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;

namespace cb {

class Database;

// One 4-byte entry of a "Games" value of the position index: the GameID (24 bits, least
// significant byte first) and the entry number. A trailing part of fewer than four bytes is
// no entry.
struct IndexEntry {
    std::int64_t game;
    int entry;
};

// Visits the entries of a "Games" value in order while visit returns true.
template <typename Visit>
void forEachEntry(const QByteArray& bytes, Visit visit)
{
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData());
    for (qsizetype at = 0; at + 4 <= bytes.size(); at += 4) {
        const std::int64_t game = b[at] | (b[at + 1] << 8) | (b[at + 2] << 16);
        if (!visit(IndexEntry{game, b[at + 3]})) return;
    }
}

// Reads the "Games" bytes of a "Positions" row by its codes, through the engine's own
// interface on SQLite (a scan may read thousands of rows) and through QtSql otherwise. The
// statement is prepared once per reader.
class RowReader {
public:
    explicit RowReader(Database& db);
    ~RowReader();
    RowReader(const RowReader&) = delete;
    RowReader& operator=(const RowReader&) = delete;

    // The row's bytes in out (empty when there is no row); false on an engine error.
    bool read(const Codes& codes, QByteArray& out);

    const QString& error() const { return m_error; }

private:
    bool engineFailed();
    bool readThroughQt(const Codes& codes, QByteArray& out);

    Database& m_db;
    sqlite3* m_engine;
    sqlite3_stmt* m_statement = nullptr;
    std::optional<QSqlQuery> m_query;
    QString m_error;
};

} // namespace cb
