/*
 * Takes files named from outside the program, turning command-line arguments into absolute paths
 * and offering a single file for import. The offer reads the start of the file, picks a question
 * and an import by its kind, and runs that import only after a yes. The importing itself is left
 * to the functions the caller passes in.
 */
#include "offeredfiles.h"

#include "appcontext.h"
#include "database.h"
#include "gamefilekind.h"
#include "prompter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace cb {

namespace {

std::string quoted(const QString& path)
{
    return "\"" + QDir::toNativeSeparators(path).toStdString() + "\"";
}

} // namespace

void importOfferedFile(AppContext& context, const QString& path, const FileImports& imports)
{
    Prompter& prompter = context.prompter;
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        // A folder fails isFile, so open is never tried on it and the reason has to be given here.
        const QString reason =
            QFileInfo(path).isDir() ? QStringLiteral("it is a folder") : file.errorString();
        prompter.error("The file " + quoted(path) + " cannot be read: " + reason.toStdString());
        return;
    }
    // A shorter file yields fewer bytes, so the view below takes its length from what was read. It
    // points into head, which must stay alive during the call.
    const QByteArray head = file.read(static_cast<qint64>(GameFileHeadSize));
    file.close();
    const GameFileKind kind = gameFileKind(QFileInfo(path).fileName().toStdString(),
                                           std::string_view(head.constData(), head.size()));

    const std::string library = quoted(context.database.path());
    std::string question;
    // Points at the chosen member of imports instead of copying it, so imports must last until the
    // call at the end.
    const std::function<void(const QString&)>* import = nullptr;
    switch (kind) {
    case GameFileKind::Pdn:
        question = "Import the games of the PDN file " + quoted(path) + " into the library " + library + "?";
        import = &imports.pdn;
        break;
    case GameFileKind::Library:
        question = "Import the games of the library " + quoted(path) + " into the library " + library + "?";
        import = &imports.library;
        break;
    case GameFileKind::Voltaris:
    case GameFileKind::Text:
        question = std::string("Import the game of the ") +
                   (kind == GameFileKind::Voltaris ? "Voltaris game file " : "text game file ") +
                   quoted(path) + "? It opens in a new game window; saving it stores it in the library " +
                   library + ".";
        import = kind == GameFileKind::Voltaris ? &imports.voltaris : &imports.text;
        break;
    case GameFileKind::Unknown:
        prompter.error(
            "The file " + quoted(path) +
            " holds no games that can be imported: it is no PDN file, Voltaris game file, text game "
            "file or library.");
        return;
    }
    // A kind whose import was left empty ends here without a question, since the test for it comes
    // first.
    if (!*import || !prompter.confirm(question)) return;
    (*import)(path);
}

QStringList commandLineFiles(const QStringList& arguments)
{
    QStringList files;
    for (const QString& argument : arguments) {
        if (argument.isEmpty()) continue;
        const QUrl url(argument);
        const QString path = url.isLocalFile() ? url.toLocalFile() : argument;
        files << QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    }
    return files;
}

} // namespace cb
