/*
 * Reads a PostgreSQL connection address into its parts, writes the parts back as one address, and
 * hands them to a Qt database connection. parse() cuts the text at its separators first and
 * percent-decodes each part afterwards, and text() encodes the parts again, so a separator inside
 * an account or database name survives the way there and back. A refusal leaves its reason in the
 * caller's optional problem text. configure() only fills in settings, so it has to run before the
 * connection is opened.
 */
#include "serveraddress.h"

#include <QSqlDatabase>
#include <QStringList>
#include <QUrl>

namespace cb {
namespace {

// Neither scheme begins with the other (they part after "postgres"), so at most one matches a text
// and their order does not matter.
const QString Schemes[] = {QStringLiteral("postgresql://"), QStringLiteral("postgres://")};

QString decoded(const QString& part)
{
    return QUrl::fromPercentEncoding(part.toUtf8());
}

QString encoded(const QString& part)
{
    return QString::fromUtf8(QUrl::toPercentEncoding(part));
}

// Not the address itself: it would show the password.
const QString PasswordRefused = QStringLiteral(
    "A server address never holds a password: it is kept in the settings file and shown in messages. Give the "
    "password in the environment variable PGPASSWORD or in the file ~/.pgpass instead.");

bool refuse(QString* problem, const QString& why)
{
    // problem may be null, for a caller who only wants to know whether the text can be used.
    if (problem) *problem = why;
    return false;
}

// Whether the address after its scheme holds a password: in the user part before "@", or as
// the option "password". Every other refusal shows the address, so this one is made first.
bool holdsPassword(const QString& rest)
{
    const qsizetype question = rest.indexOf(QLatin1Char('?'));
    if (question >= 0) {
        // The option's name is decoded before it is compared, so "pass%77ord" counts as "password"
        // too.
        for (const QString& option : rest.mid(question + 1).split(QLatin1Char('&'), Qt::SkipEmptyParts))
            if (decoded(option.section(QLatin1Char('='), 0, 0)) == QLatin1String("password")) return true;
    }
    // Without a "?" question is -1, and left(-1) gives the whole text. In
    // "user:pw@host:5433/games" the ":" before the "@" marks a password; the one before the port
    // comes after the "@" and does not count.
    const QString authority = rest.left(question).section(QLatin1Char('/'), 0, 0);
    const qsizetype at = authority.lastIndexOf(QLatin1Char('@'));
    return at >= 0 && authority.left(at).contains(QLatin1Char(':'));
}

} // namespace

bool ServerAddress::isServerAddress(const QString& text)
{
    for (const QString& scheme : Schemes)
        if (text.trimmed().startsWith(scheme, Qt::CaseInsensitive)) return true;
    return false;
}

std::optional<ServerAddress> ServerAddress::parse(const QString& text, QString* problem)
{
    const QString trimmed = text.trimmed();
    const QString shown = QStringLiteral("The server address \"%1\"").arg(trimmed);
    QString rest;
    for (const QString& scheme : Schemes)
        if (trimmed.startsWith(scheme, Qt::CaseInsensitive)) rest = trimmed.mid(scheme.size());
    if (!isServerAddress(trimmed)) {
        refuse(problem, shown + QStringLiteral(" does not start with postgresql://."));
        return std::nullopt;
    }
    if (holdsPassword(rest)) {
        refuse(problem, PasswordRefused);
        return std::nullopt;
    }

    ServerAddress address;
    const qsizetype question = rest.indexOf(QLatin1Char('?'));
    if (question >= 0) {
        for (const QString& option : rest.mid(question + 1).split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
            const QString name = decoded(option.section(QLatin1Char('='), 0, 0));
            // Everything after the first "=" is the value: "sslmode=a=b" gives "a=b", which is
            // refused.
            const QString value = decoded(option.section(QLatin1Char('='), 1));
            static const QStringList sslModes{"disable", "allow", "prefer", "require", "verify-ca", "verify-full"};
            // Only these six lower-case words get through, so text() can write the mode unencoded
            // and configure() can append it to a list separated by ";". When the option is given
            // twice, the last one counts.
            if (name == QLatin1String("sslmode") && sslModes.contains(value)) {
                address.sslMode = value;
                continue;
            }
            refuse(problem, shown + QStringLiteral(" has the option \"%1\"; the only option is sslmode.").arg(option));
            return std::nullopt;
        }
        // The options go before the "/" is looked for; otherwise they would end up in the database
        // name.
        rest.truncate(question);
    }

    // The first "/" ends the authority, and later ones belong to the database name. "%2Ftmp/games"
    // gives the authority "%2Ftmp" and the database "games"; the host becomes "/tmp" only at the
    // end, as decoding it earlier would move this cut.
    const qsizetype slash = rest.indexOf(QLatin1Char('/'));
    const QString authority = slash < 0 ? rest : rest.left(slash);
    address.database = slash < 0 ? QString() : decoded(rest.mid(slash + 1));
    if (address.database.isEmpty()) {
        refuse(problem, shown + QStringLiteral(" names no database (postgresql://user@host:port/database)."));
        return std::nullopt;
    }

    QString hostPort = authority;
    const qsizetype at = authority.lastIndexOf(QLatin1Char('@'));
    if (at >= 0) {
        address.user = decoded(authority.left(at));
        hostPort = authority.mid(at + 1);
    }
    // A port follows the last ":" outside the brackets of an IPv6 host.
    const qsizetype colon = hostPort.lastIndexOf(QLatin1Char(':'));
    // In "[::1]:5433" the last ":" is at 5 and the "]" at 4, so a port follows; in "[::1]" the
    // last ":" is at 2, before the "]", and the port stays -1.
    const qsizetype bracket = hostPort.lastIndexOf(QLatin1Char(']'));
    QString host = hostPort;
    if (colon >= 0 && colon > bracket) {
        bool ok = false;
        const int port = hostPort.mid(colon + 1).toInt(&ok);
        if (!ok || port < 1 || port > 65535) {
            refuse(problem, shown + QStringLiteral(" has no valid port number after \":\"."));
            return std::nullopt;
        }
        address.port = port;
        host = hostPort.left(colon);
    }
    // The host is kept without its brackets; text() puts them back.
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']'))) host = host.mid(1, host.size() - 2);
    address.host = decoded(host);
    return address;
}

QString ServerAddress::text() const
{
    QString out = QStringLiteral("postgresql://");
    if (!user.isEmpty()) out += encoded(user) + QLatin1Char('@');
    // A socket folder is encoded even when it has a ":" in it, so that each "/" becomes %2F and
    // does not end the authority.
    out += host.contains(QLatin1Char(':')) && !host.startsWith(QLatin1Char('/'))
               ? QLatin1Char('[') + host + QLatin1Char(']')
               : encoded(host);
    if (port != -1) out += QLatin1Char(':') + QString::number(port);
    out += QLatin1Char('/') + encoded(database);
    if (!sslMode.isEmpty()) out += QStringLiteral("?sslmode=") + sslMode;
    return out;
}

ServerAddress ServerAddress::withDatabase(const QString& name) const
{
    // name is taken plain, not percent-encoded; text() does the encoding.
    ServerAddress other = *this;
    other.database = name;
    return other;
}

void ServerAddress::configure(QSqlDatabase& db) const
{
    db.setHostName(host);
    // A port of -1 is Qt's own mark for "not set".
    db.setPort(port);
    db.setUserName(user);
    db.setDatabaseName(database);
    // No password is set here: libpq reads it from PGPASSWORD or ~/.pgpass itself. A server
    // that cannot be reached is given up after ten seconds rather than waited for.
    QString options = QStringLiteral("connect_timeout=10;application_name=crownbook");
    // setConnectOptions() replaces all earlier options, so they are gathered in one string first.
    if (!sslMode.isEmpty()) options += QStringLiteral(";sslmode=") + sslMode;
    db.setConnectOptions(options);
}

std::optional<QString> serverDriverProblem()
{
    if (QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL"))) return std::nullopt;
    return QStringLiteral("This program cannot reach PostgreSQL servers: Qt's driver QPSQL is not installed "
                          "(on Debian, the package libqt6sql6-psql).");
}

} // namespace cb
