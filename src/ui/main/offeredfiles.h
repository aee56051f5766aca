#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace cb {

struct AppContext;

// The imports a file handed to the program from outside can go to, one per kind of file; each
// takes the file's path. Filled where the window kinds are registered, with the commands of
// File > "&Import Game(s)", so that one import at a time still holds.
struct FileImports {
    std::function<void(const QString&)> pdn;      // every game of a PDN file, into the library
    std::function<void(const QString&)> voltaris; // the game of a Voltaris game file, into a game window
    std::function<void(const QString&)> text;     // the game of a text game file, into a game window
    std::function<void(const QString&)> library;  // every game of another library, into this one
};

// A file dropped on the main window or named on the command line: its first bytes and its name
// tell its kind (gameFileKind), a question names the file and the open library, and Yes runs the
// import of that kind, as the File > "&Import Game(s)" items run it once their file is chosen:
//   "Import the games of the PDN file "F" into the library "L"?"
//   "Import the games of the library "F" into the library "L"?"
//   "Import the game of the Voltaris game file "F"? It opens in a new game window; saving it
//    stores it in the library "L"." (the same with "text game file")
// No does nothing. A file that cannot be read, or holds none of these, is said under "Error!".
void importOfferedFile(AppContext& context, const QString& path, const FileImports& imports);

// The files named on the program's command line (its arguments after the program's own name),
// as absolute paths: a relative path is taken against the folder that is current when this is
// called (before the start-up makes the program folder current), and a "file:" address stands
// for its local file.
QStringList commandLineFiles(const QStringList& arguments);

} // namespace cb
