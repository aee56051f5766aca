#pragma once

#include <QString>

// The texts an engine's files share: a name written into a statement, and a server's message as
// the program shows it. Below every connection, so that the bulk path and the server library's
// making use them without the connection itself.
namespace cb {

// name as a double-quoted SQL identifier ("Move Comments"), embedded quotes doubled.
QString quotedName(const QString& name);

// A server's message as the program shows it: its first line without the severity word, and
// its DETAIL and HINT lines, in one line.
QString serverMessageText(const QString& message);

} // namespace cb
