#pragma once

#include <QString>

#include <optional>

class QSqlDatabase;

namespace cb {

// Where a library on a PostgreSQL server lives, written as a connection address:
//   postgresql://user@host:port/database
// (postgres:// as well). The account, the host and the port may be left out, as libpq leaves
// them: the local account, the server's Unix socket, port 5432. A host starting with "/" is the
// folder of a Unix socket, written with each "/" as %2F. The only option after "?" is sslmode.
//
// A password never appears in an address: the address is kept in the settings file and shown in
// messages. The driver finds the password as libpq does, in the environment (PGPASSWORD) or in
// the user's ~/.pgpass, so an address with one is refused.
struct ServerAddress {
    QString user;
    QString host;
    int port = -1; // -1: the default
    QString database;
    QString sslMode;

    // Whether text is written as a server address (by its scheme), good or not.
    static bool isServerAddress(const QString& text);
    // The address text names; nothing, and problem set to why, when it is no usable address.
    static std::optional<ServerAddress> parse(const QString& text, QString* problem = nullptr);

    // The address written out again (the form parse reads).
    QString text() const;
    // The same address naming another database on the same server.
    ServerAddress withDatabase(const QString& name) const;
    // Points db (a QPSQL connection, not yet open) at the address.
    void configure(QSqlDatabase& db) const;
};

// The message for a server library that cannot be used because Qt's driver is missing; nothing
// when the driver is there.
std::optional<QString> serverDriverProblem();

} // namespace cb
