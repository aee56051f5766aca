#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace cb {

class Database;
struct SchemaDialect;

// One table, index or view of a library's schema, with what the program relies on of it: a
// table's or view's column names in order, an index's table, whether it is unique, and its
// columns in order.
struct SchemaObject {
    enum class Kind { Table, Index, View };
    Kind kind = Kind::Table;
    QString name;
    QString table;
    bool unique = false;
    QStringList columns;
    bool operator==(const SchemaObject&) const = default;
};

// What a user calls the object: table "Games", index "Games Date", stored query "qryEvents".
QString describedObject(const SchemaObject& object);

// The tables, indexes and views the schema script makes, read from the script run once into a
// private database in memory (not a library: nothing is ever written to a library's schema
// here). Empty when the script is missing from the program.
const std::vector<SchemaObject>& scriptSchema();

// The tables, indexes and views of the library open in db (an SQLite file or a server library),
// without the engine's own (the indexes of primary keys); nothing on an engine error, whose
// message db.lastError() then holds.
std::optional<std::vector<SchemaObject>> librarySchema(Database& db);

// How the library's schema differs from the script's: each object of the script that the
// library lacks or has in another shape (other columns, another table, not unique), one line
// each ("the index "Move Comments Move" is missing"). Objects of the library's own beside them
// do not count.
struct SchemaDifference {
    SchemaObject expected;
    bool missing = true; // otherwise present in another shape
    QString text;
};
std::vector<SchemaDifference> schemaDifferences(const std::vector<SchemaObject>& library);

// The statement of the schema script, in dialect's words, that makes the index or view named
// name; nothing when the script has none.
std::optional<QString> scriptStatement(const QString& name, const SchemaDialect& dialect);

} // namespace cb
