#include "sqltext.h"

#include <QStringList>

namespace cb {

QString quotedName(const QString& name)
{
    QString inner = name;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

// A server's message as the driver gives it: "ERROR:  text", then lines of detail, hint,
// context and the statement's position, then "(SQLSTATE)". The text with its detail and hint
// lines is what a user can act on.
QString serverMessageText(const QString& message)
{
    QStringList kept;
    for (const QString& line : message.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        QString text = line.trimmed();
        for (const char* severity : {"ERROR:", "FATAL:", "PANIC:"}) {
            if (text.startsWith(QLatin1String(severity))) text = text.mid(qstrlen(severity)).trimmed();
        }
        if (kept.isEmpty() || text.startsWith(QLatin1String("DETAIL:")) || text.startsWith(QLatin1String("HINT:")))
            kept << text;
    }
    return kept.join(QLatin1Char(' '));
}

} // namespace cb
