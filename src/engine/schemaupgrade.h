#pragma once

#include <QString>

#include <optional>

class QSqlDatabase;

namespace cb {

// Brings the schema of a library just opened (a file or a server library, through db) up to the
// program's, in one transaction: a library of schema version 1 gains the table "Openings", the
// column "Games"."Opening" (Null in every game: not worked out yet) with its index, and the
// stored query qryGamesList with the opening's columns, each statement taken from the schema
// script; a file's header then says version 2. Nothing is done to a library that has the
// column, nor to one that another program brings up to date while this one waits for its lock.
// The problem, naming the library as shown, when it cannot be changed (a read-only file, an
// account that may not alter the tables, a library another program keeps busy): nothing is
// changed then.
std::optional<QString> bringSchemaUpToDate(QSqlDatabase& db, bool onServer, const QString& shown);

// Whether the library behind db has the column "Games"."Opening"; nothing on an engine error.
std::optional<bool> hasOpeningColumn(QSqlDatabase& db, bool onServer);

} // namespace cb
