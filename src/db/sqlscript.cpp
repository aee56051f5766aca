/*
 * Turns the schema script built into the program into single statements for one kind of database.
 * schemaScript() fills the dialect's words into the marks of the script, and sqlStatements() cuts
 * a text at its semicolons, so that each statement can be run by itself.
 */
#include "sqlscript.h"

#include <QFile>

namespace cb {

SchemaDialect sqliteDialect()
{
    return {QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT"), QStringLiteral("BLOB"),
            QStringLiteral("WITHOUT ROWID")};
}

QString schemaScript(const SchemaDialect& dialect)
{
    QFile file(QStringLiteral(":/db/schema.sql"));
    // A script that cannot be opened gives an empty text, which sqlStatements() turns into an
    // empty list.
    if (!file.open(QIODevice::ReadOnly)) return {};
    QString script = QString::fromUtf8(file.readAll());
    script.replace(QStringLiteral("@KEY@"), dialect.counterKey);
    script.replace(QStringLiteral("@BYTES@"), dialect.byteString);
    script.replace(QStringLiteral("@KEYORDERED@"), dialect.keyOrdered);
    return script;
}

QStringList sqlStatements(const QString& script)
{
    QStringList statements;
    QString current;
    bool hasCode = false; // the current statement holds more than blanks and comments
    auto finish = [&] {
        if (hasCode) statements << current.trimmed();
        current.clear();
        hasCode = false;
    };

    const qsizetype n = script.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = script[i];
        const QChar next = i + 1 < n ? script[i + 1] : QChar();
        if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
            while (i < n && script[i] != QLatin1Char('\n')) ++i;
            // The line break stands in for the comment, so the words around it stay apart; the
            // loop's own ++i steps over the original one.
            current += QLatin1Char('\n');
            continue;
        }
        if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            const qsizetype end = script.indexOf(QStringLiteral("*/"), i + 2);
            // Leaves i on the closing slash, or at the end of the text when the comment is never
            // closed.
            i = end < 0 ? n : end + 1;
            current += QLatin1Char(' ');
            continue;
        }
        if (c == QLatin1Char(';')) {
            finish();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // A quoted text or name runs to the next lone quote of its kind; a doubled quote
            // stands for itself inside it.
            const qsizetype start = i;
            for (++i; i < n; ++i) {
                if (script[i] != c) continue;
                if (i + 1 < n && script[i + 1] == c) {
                    ++i;
                    continue;
                }
                break;
            }
            // For 'it''s' the loop passes the doubled quote and stops at index 6, giving all 7
            // characters. An unclosed quote leaves i at n, and std::min keeps the slice inside the
            // text.
            current += QStringView(script).mid(start, std::min(i, n - 1) - start + 1);
            hasCode = true;
            continue;
        }
        current += c;
        if (!c.isSpace()) hasCode = true;
    }
    // The last statement may lack its semicolon.
    finish();
    return statements;
}

} // namespace cb
