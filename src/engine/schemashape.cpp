#include "schemashape.h"

#include "database.h"
#include "sqlscript.h"
#include "sqltext.h"

#include <QAtomicInt>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace cb {
namespace {

const QRegularExpression& createStatement()
{
    static const QRegularExpression pattern(QStringLiteral(R"re(^CREATE\s+(?:UNIQUE\s+)?(TABLE|INDEX|VIEW)\s+"([^"]+)")re"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

QString kindWord(SchemaObject::Kind kind)
{
    switch (kind) {
    case SchemaObject::Kind::Table:
        return QStringLiteral("table");
    case SchemaObject::Kind::Index:
        return QStringLiteral("index");
    case SchemaObject::Kind::View:
        break;
    }
    return QStringLiteral("stored query");
}

QStringList firstColumn(QSqlQuery& query)
{
    QStringList values;
    while (query.next()) values << query.value(0).toString();
    return values;
}

// The schema of an SQLite connection, from its catalogue and the pragmas over it.
std::optional<std::vector<SchemaObject>> sqliteSchema(const QSqlDatabase& db, QString& problem)
{
    QSqlQuery objects(db);
    if (!objects.exec(QStringLiteral("SELECT type, name, tbl_name FROM sqlite_master WHERE type IN "
                                     "('table', 'index', 'view') AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
                                     "ORDER BY name"))) {
        problem = objects.lastError().databaseText();
        return std::nullopt;
    }
    std::vector<SchemaObject> found;
    while (objects.next()) {
        SchemaObject o;
        const QString type = objects.value(0).toString();
        o.kind = type == QLatin1String("table")   ? SchemaObject::Kind::Table
                 : type == QLatin1String("index") ? SchemaObject::Kind::Index
                                                  : SchemaObject::Kind::View;
        o.name = objects.value(1).toString();
        found.push_back(o);
        if (o.kind == SchemaObject::Kind::Index) found.back().table = objects.value(2).toString();
    }
    for (SchemaObject& o : found) {
        QSqlQuery q(db);
        if (o.kind == SchemaObject::Kind::Index) {
            q.prepare(QStringLiteral(R"(SELECT "unique" FROM pragma_index_list(?) WHERE name = ?)"));
            q.addBindValue(o.table);
            q.addBindValue(o.name);
            if (!q.exec()) {
                problem = q.lastError().databaseText();
                return std::nullopt;
            }
            o.unique = q.next() && q.value(0).toInt() == 1;
            q.finish();
            q.prepare(QStringLiteral("SELECT name FROM pragma_index_info(?) ORDER BY seqno"));
        } else {
            q.prepare(QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"));
        }
        q.addBindValue(o.name);
        if (!q.exec()) {
            problem = q.lastError().databaseText();
            return std::nullopt;
        }
        o.columns = firstColumn(q);
    }
    return found;
}

// The schema of a server library's current schema, from the server's catalogues.
std::optional<std::vector<SchemaObject>> serverSchema(Database& db)
{
    std::vector<SchemaObject> found;
    std::optional<QSqlQuery> relations = db.select(QStringLiteral(
        "SELECT t.table_name, t.table_type, c.column_name FROM information_schema.tables t "
        "JOIN information_schema.columns c ON c.table_schema = t.table_schema AND c.table_name = t.table_name "
        "WHERE t.table_schema = current_schema() ORDER BY t.table_name, c.ordinal_position"));
    if (!relations) return std::nullopt;
    while (relations->next()) {
        const QString name = relations->value(0).toString();
        if (found.empty() || found.back().name != name) {
            SchemaObject o;
            o.kind = relations->value(1).toString() == QLatin1String("VIEW") ? SchemaObject::Kind::View
                                                                             : SchemaObject::Kind::Table;
            o.name = name;
            found.push_back(o);
        }
        found.back().columns << relations->value(2).toString();
    }
    std::optional<QSqlQuery> indexes = db.select(QStringLiteral(
        "SELECT i.relname, t.relname, x.indisunique, a.attname FROM pg_index x "
        "JOIN pg_class i ON i.oid = x.indexrelid JOIN pg_class t ON t.oid = x.indrelid "
        "JOIN pg_namespace n ON n.oid = t.relnamespace "
        "CROSS JOIN LATERAL unnest(x.indkey) WITH ORDINALITY AS k(attnum, place) "
        "JOIN pg_attribute a ON a.attrelid = t.oid AND a.attnum = k.attnum "
        "WHERE n.nspname = current_schema() AND NOT x.indisprimary ORDER BY i.relname, k.place"));
    if (!indexes) return std::nullopt;
    std::vector<SchemaObject> found2;
    while (indexes->next()) {
        const QString name = indexes->value(0).toString();
        if (found2.empty() || found2.back().name != name) {
            SchemaObject o;
            o.kind = SchemaObject::Kind::Index;
            o.name = name;
            o.table = indexes->value(1).toString();
            o.unique = indexes->value(2).toBool();
            found2.push_back(o);
        }
        found2.back().columns << indexes->value(3).toString();
    }
    found.insert(found.end(), found2.begin(), found2.end());
    return found;
}

std::vector<SchemaObject> makeScriptSchema()
{
    const QStringList statements = sqlStatements(schemaScript(sqliteDialect()));
    if (statements.isEmpty()) return {};
    static QAtomicInt counter;
    const QString connection = QStringLiteral("crownbook-script-%1").arg(counter.fetchAndAddRelaxed(1));
    std::vector<SchemaObject> schema;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(QStringLiteral(":memory:"));
        if (db.open()) {
            QSqlQuery query(db);
            bool made = true;
            for (const QString& statement : statements)
                if (!writesRows(statement)) made = query.exec(statement) && made;
            QString problem;
            if (made) schema = sqliteSchema(db, problem).value_or(std::vector<SchemaObject>{});
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return schema;
}

} // namespace

QString describedObject(const SchemaObject& object)
{
    return kindWord(object.kind) + QStringLiteral(" \"") + object.name + QLatin1Char('"');
}

const std::vector<SchemaObject>& scriptSchema()
{
    static const std::vector<SchemaObject> schema = makeScriptSchema();
    return schema;
}

std::optional<std::vector<SchemaObject>> librarySchema(Database& db)
{
    if (db.onServer()) return serverSchema(db);
    QString problem;
    std::optional<std::vector<SchemaObject>> schema = sqliteSchema(db.connection(), problem);
    if (!schema) db.noteFailure(problem, QStringLiteral("sqlite_master"));
    return schema;
}

std::vector<SchemaDifference> schemaDifferences(const std::vector<SchemaObject>& library)
{
    std::vector<SchemaDifference> differences;
    for (const SchemaObject& expected : scriptSchema()) {
        const auto found = std::find_if(library.begin(), library.end(), [&](const SchemaObject& o) {
            return o.name == expected.name;
        });
        const QString what = describedObject(expected);
        if (found == library.end()) {
            differences.push_back({expected, true, QStringLiteral("the %1 is missing").arg(what)});
            continue;
        }
        QString shape;
        if (found->kind != expected.kind)
            shape = QStringLiteral("it is a %1").arg(kindWord(found->kind));
        else if (found->columns != expected.columns)
            shape = QStringLiteral("its columns are %1, not %2")
                        .arg(found->columns.join(QStringLiteral(", ")), expected.columns.join(QStringLiteral(", ")));
        else if (found->table != expected.table)
            shape = QStringLiteral("it is on the table \"%1\"").arg(found->table);
        else if (found->unique != expected.unique)
            shape = expected.unique ? QStringLiteral("it is not unique") : QStringLiteral("it is unique");
        if (!shape.isEmpty())
            differences.push_back({expected, false, QStringLiteral("the %1 differs from the program's: %2").arg(what, shape)});
    }
    return differences;
}

std::optional<QString> scriptStatement(const QString& name, const SchemaDialect& dialect)
{
    for (const QString& statement : sqlStatements(schemaScript(dialect))) {
        const QRegularExpressionMatch m = createStatement().match(statement);
        if (m.hasMatch() && m.captured(2) == name) return statement;
    }
    return std::nullopt;
}

} // namespace cb
