#pragma once

#include <QString>

#include <optional>

namespace cb {

// Where the program's files are: two folders, one and the same except in an installation.
//  - The program folder holds what the program writes: the settings file crownb2.ini, the
//    default library crownb2.db, export/; file choices start there.
//  - The installation folder holds what it only reads: the template crownb2t.db, the board
//    pictures, the help file, vlt95def.gam, the checker font.
// CROWNBOOK_HOME names one folder for both (tests point it at a fresh temporary folder).
// Otherwise the executable's folder is both when it holds the template: the program folder the
// build lays out. An installed executable stands in <prefix>/bin, without the template, which
// is in <prefix>/share/crownbook, a folder the user cannot write: the program folder is then
// the user's own, <data home>/Crownbook (~/.local/share/Crownbook, as the XDG data home has it).
struct ProgramFolders {
    QString program;
    QString installation;
    bool installed = false;
};

// The folders for the value of CROWNBOOK_HOME (empty when unset), the executable's folder and
// the user's data home; the rules above, without looking at the environment.
ProgramFolders programFoldersFor(const QString& home, const QString& executableFolder, const QString& dataHome);

// The folders of this run: CROWNBOOK_HOME, the executable and the user's data home.
ProgramFolders programFolders();

QString programFolder();
// programFolder() + "/" + name.
QString programFile(const QString& name);

QString installationFolder();
// installationFolder() + "/" + name.
QString installationFile(const QString& name);

// Makes the program folder ready for a start: export/ in it, and for an installation, on the
// first start, the folder itself with the installation's settings file and a copy of the
// template as the default library, each only when it is absent (the user's files are never
// replaced). Returns what could not be made; the start goes on, and a missing library or
// settings file then tells its own error.
std::optional<QString> prepareProgramFolder(const ProgramFolders& folders);

} // namespace cb
