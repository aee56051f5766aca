#include "publishgame.h"

#include "appcontext.h"
#include "busycursor.h"
#include "filepicker.h"
#include "gamedocument.h"
#include "printcommand.h"
#include "printedpages.h"
#include "programfolder.h"
#include "prompter.h"
#include "publishfiles.h"
#include "windowhost.h"

#include <QDir>
#include <QFileInfo>
#include <QPrinter>

namespace cb {

namespace {

QWidget* dialogParent(AppContext& context)
{
    return context.host ? context.host->mainWidget() : nullptr;
}

// The folder the last web page went to, for the next save dialog.
QString& lastWebFolder()
{
    static QString folder;
    return folder;
}

} // namespace

void PrintGame(AppContext& context, const GameDocument& doc, bool monochrome, bool preview)
{
    PublishedGame game;
    if (const std::optional<QString> error = publishedGame(context.database, doc, monochrome, game)) {
        context.prompter.error(error->toStdString());
        return;
    }
    const QString name = QString::fromStdString(game.title);
    // A printer that cannot start (a PDF file in a folder that cannot be written, a printer that
    // is gone) paints nothing: the user is told, as a games list's print tells.
    const PagePainter paint = [&context, &game](QPrinter& printer) {
        BusyCursor busy;
        PrintedPages pages(printer);
        bool printed = pages.isActive();
        if (printed) {
            pages.addGame(game);
            printed = pages.finish();
        }
        busy.restore();
        if (!printed) context.prompter.error("The pages cannot be printed.");
    };
    if (preview)
        printPreview(dialogParent(context), name, paint);
    else
        printWithDialog(dialogParent(context), name, paint);
}

QString ExportGameWebPage(AppContext& context, const GameDocument& doc)
{
    PublishedGame game;
    if (const std::optional<QString> error = publishedGame(context.database, doc, false, game)) {
        context.prompter.error(error->toStdString());
        return {};
    }
    FileRequest request;
    request.title = "Export Web Page";
    request.filter = "Web Pages (*.html *.htm);;All Files (*)";
    // The first page goes where the text export writes its files.
    const QString folder = lastWebFolder().isEmpty()
                               ? QDir(programFolder()).filePath(QStringLiteral("export"))
                               : lastWebFolder();
    request.initialFolder = folder.toStdString();
    request.fileName =
        doc.gameNumber() == -1 ? "game.html" : "game" + std::to_string(doc.gameNumber()) + ".html";
    const std::optional<std::string> chosen = context.filePicker.saveFile(request);
    if (!chosen || chosen->empty()) return {};
    const QString path = QString::fromStdString(*chosen);
    lastWebFolder() = QFileInfo(path).absolutePath();

    BusyCursor busy;
    const std::optional<QString> error = writeGameWebPage(game, path, &context.database);
    busy.restore();
    if (error) {
        context.prompter.error(error->toStdString());
        return {};
    }
    if (context.host)
        context.host->SetStatus(QStringLiteral("Web page written: %1").arg(QDir::toNativeSeparators(path)));
    return path;
}

} // namespace cb
