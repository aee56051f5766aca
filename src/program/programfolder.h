#pragma once

#include <QString>

namespace cb {

// The program folder: the folder of the executable, unless the environment variable
// CROWNBOOK_HOME names another folder (tests always point it at a fresh temporary folder).
// Every file of the installation lives there: crownb2.ini, the default library crownb2.db,
// the template crownb2t.db, the board pictures, the help file, export/.
QString programFolder();

// programFolder() + "/" + name.
QString programFile(const QString& name);

} // namespace cb
