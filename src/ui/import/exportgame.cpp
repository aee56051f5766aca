/*
 * Writes one game as a text file and hands that file to the word processor named in the settings.
 * ExportGame only asks for the path; exportGameTo does the work and can be called with a path
 * directly. The text is built in memory before the path is looked at, so a game that cannot be
 * turned into text leads to no overwrite question and touches no file. Programs are started
 * through the ProgramStarter passed in, so a caller can put its own function in place of
 * startDetachedProgram.
 */
#include "exportgame.h"

#include "appcontext.h"
#include "database.h"
#include "filepicker.h"
#include "gamedocument.h"
#include "gameexport.h"
#include "outputfile.h"
#include "programfolder.h"
#include "prompter.h"
#include "windowhost.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace cb {

std::optional<QString> startDetachedProgram(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    // The detached program does not belong to this local QProcess, so it runs on when the object
    // is destroyed at the return.
    if (process.startDetached()) return std::nullopt;
    QString message = QStringLiteral("The program \"%1\" could not be started.").arg(program);
    if (!process.errorString().isEmpty()) message += QLatin1Char(' ') + process.errorString();
    return message;
}

WordProcessorCommand splitWordProcessor(const QString& setting)
{
    const QString text = setting.trimmed();
    // A path chosen with Browse may hold blanks of its own: a file of that name is the program.
    if (text.isEmpty() || QFileInfo(text).isFile()) return {text, {}};
    // For "libreoffice --writer" this gives two words: the first becomes the program and
    // "--writer" stays behind as the only argument.
    QStringList words = QProcess::splitCommand(text);
    if (words.isEmpty()) return {text, {}};
    const QString program = words.takeFirst();
    return {program, words};
}

QString defaultExportPath(const GameDocument& doc)
{
    return QDir(programFolder()).filePath(QStringLiteral("export/%1.txt").arg(doc.gameNumber()));
}

QString ExportGame(AppContext& context, const GameDocument& doc, const ProgramStarter& start)
{
    // The dialog takes folder and name apart: game 12 gives the program folder's export folder and
    // "12.txt".
    const QFileInfo offered(defaultExportPath(doc));
    FileRequest request;
    request.title = "Export Game";
    request.filter = "Text Files (*.txt);;All Files (*)";
    request.initialFolder = QDir::toNativeSeparators(offered.absolutePath()).toStdString();
    request.fileName = offered.fileName().toStdString();
    // The export asks its own question before it replaces a file.
    request.confirmOverwrite = false;
    const std::optional<std::string> chosen = context.filePicker.saveFile(request);
    if (!chosen || chosen->empty()) return {};
    return exportGameTo(context, doc, QString::fromStdString(*chosen), start);
}

QString exportGameTo(AppContext& context, const GameDocument& doc, const QString& path,
                     const ProgramStarter& start)
{
    Prompter& prompter = context.prompter;
    const ExportSettings settings = ExportSettings::read(context.settings);
    std::string text;
    if (const std::optional<QString> error = gameExportFileText(context.database, doc, settings, text)) {
        prompter.error(error->toStdString());
        return {};
    }

    const QString shown = QDir::toNativeSeparators(path);
    // Checked before the overwrite question, so that a Yes there cannot get past this refusal.
    if (const std::optional<QString> problem = libraryOverwriteProblem(path, context.database.path())) {
        prompter.error(problem->toStdString());
        return {};
    }
    if (QFileInfo::exists(path) &&
        !prompter.confirm("The export file " + shown.toStdString() + " already exists! Overwrite?"))
        return {};

    // Written as bytes (the text carries its own CR LF line ends), whole or not at all.
    if (const std::optional<QString> why = writeOutputFile(path, text)) {
        prompter.error(
            QStringLiteral("The export file %1 cannot be written: %2.").arg(shown, *why).toStdString());
        return {};
    }
    if (context.host) context.host->SetStatus(QStringLiteral("Game exported to %1").arg(shown));

    WordProcessorCommand command = splitWordProcessor(settings.wordProcessor);
    // The path is a list element of its own, so blanks in it need no quoting: "libreoffice
    // --writer" ends up with the arguments "--writer" and the path.
    command.arguments << path;
    if (const std::optional<QString> error = start(command.program, command.arguments)) {
        // The file is there all the same: the user can open it by hand.
        prompter.error(error->toStdString() + "\r\nThe game was exported to the file " + shown.toStdString() +
                       ".");
    }
    // Returned even when the word processor did not start, because the result tells whether the
    // file was written.
    return path;
}

} // namespace cb
