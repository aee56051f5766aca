#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace cb {

struct AppContext;
class GameDocument;

// Starts a program with its arguments and does not wait for it; the message when it cannot be
// started.
using ProgramStarter =
    std::function<std::optional<QString>(const QString& program, const QStringList& arguments)>;

// The program's starter: QProcess::startDetached with the program and its argument list, so no
// shell ever reads the path or the settings value.
std::optional<QString> startDetachedProgram(const QString& program, const QStringList& arguments);

// The word processor setting as a program and its arguments: the whole text when it names an
// existing file (a path with blanks), otherwise split into words with shell-style quoting
// ("libreoffice --writer", "\"/opt/My Editor/edit\" -n"), with no shell ever running it.
struct WordProcessorCommand {
    QString program;
    QStringList arguments;
};
WordProcessorCommand splitWordProcessor(const QString& setting);

// The file the export of doc's game is offered first: programFolder()/export/<game number>.txt.
QString defaultExportPath(const GameDocument& doc);

// Game > "&Export" > "&Text" of a game window: a save dialog ("Export Game", text files)
// offers defaultExportPath, and the export goes to the file chosen (exportGameTo). Nothing when
// the dialog is cancelled. Returns the path of the file written, empty when none was.
QString ExportGame(AppContext& context, const GameDocument& doc,
                   const ProgramStarter& start = startDetachedProgram);

// The export of doc's game to path: its export text (style, diagrams and move numbers as the
// settings file says at this moment, ExportSettings) written with CR LF line ends, after the
// question "The export file <path> already exists! Overwrite?" when that file exists (No ends
// the export), then "Game exported to <path>" on the status line and the word processor of the
// settings started through start with the file's path as its last argument
// (splitWordProcessor). Every failure (a fundamental result that cannot be found, a file that
// cannot be written, a word processor that cannot be started) is shown under "Error!" and ends
// the export; what was written stays. A word processor that cannot be started is reported with
// the path of the file written, so the user can still find the export. Returns the path of the
// file written, empty when none was.
QString exportGameTo(AppContext& context, const GameDocument& doc, const QString& path,
                     const ProgramStarter& start = startDetachedProgram);

} // namespace cb
