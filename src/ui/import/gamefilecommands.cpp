/*
 * Brings a game from a file into a new game window, and writes a window's game out as a Voltaris
 * game file. For an import, run asks for the path, then importFile reads the file, opens the
 * window and feeds the data to its document, in that order, so that an unreadable file leaves no
 * empty window behind. For an export, exportVoltarisGame asks for the path and SaveVoltarisGame
 * writes to it. Both directions put the busy cursor back before they show their final error.
 */
#include "gamefilecommands.h"

#include "appcontext.h"
#include "busycursor.h"
#include "filepicker.h"
#include "frmgame.h"
#include "gamefiles.h"
#include "mappedfile.h"
#include "programfolder.h"
#include "prompter.h"
#include "recordbuffer.h"
#include "textgame.h"
#include "windowhost.h"

#include <QDir>
#include <QFileInfo>

namespace cb {

GameFileImportCommand::GameFileImportCommand(AppContext& context, Kind kind) : m_context(context), m_kind(kind) {}

void GameFileImportCommand::run()
{
    FileRequest request;
    if (m_kind == Kind::Voltaris) {
        request.title = "Select Voltaris game file to import...";
        request.filter = "Voltaris Game Files (*.gam);;All Files (*)";
    } else {
        request.title = "Select text game file to import...";
        request.filter = "Text Files (*.txt);;All Files (*)";
    }
    request.initialFolder = m_lastFolder.toStdString();
    const std::optional<std::string> chosen = m_context.filePicker.openFile(request);
    if (!chosen) return;
    // Remembered before the import starts, so the next dialog opens in this folder even when the
    // file turns out to be unusable.
    m_lastFolder = QFileInfo(QString::fromStdString(*chosen)).absolutePath();
    importFile(*chosen);
}

frmGame* GameFileImportCommand::importFile(const std::string& path)
{
    Prompter& prompter = m_context.prompter;
    const QString fileName = QString::fromStdString(path);
    // A regular file only: a FIFO would block and a device such as /dev/zero never ends.
    MappedFile file;
    if (const std::optional<std::string> problem = file.open(path)) {
        prompter.error("The file \"" + QDir::toNativeSeparators(fileName).toStdString() +
                       "\" cannot be read: " + *problem);
        return nullptr;
    }
    // This is a view into the bytes held by file, which must stay in scope until the import below
    // has finished.
    const std::string_view data = file.bytes();
    // This first reading only finds out whether a game starts at all; its result is dropped, and
    // enterTextGame goes through the same data again once there is a window.
    if (m_kind == Kind::Text && readTextGame(data).end == TextGameEnd::NoStart) {
        prompter.error(textgame::NoStartMessage);
        return nullptr;
    }

    WindowHost* host = m_context.host;
    if (!host) return nullptr;
    m_context.buffer[0] = -1;
    m_context.buffer[1] = QVariant();
    // The cast gives nullptr both when no child was opened and when the child is not a frmGame.
    auto* window = qobject_cast<frmGame*>(host->openChild(ChildKind::Game));
    if (!window) return nullptr;

    BusyCursor busy;
    std::string stop;
    if (m_kind == Kind::Voltaris)
        stop = importVoltarisGame(m_context.database, window->document(), m_context.flags, data, fileName);
    else
        stop = enterTextGame(window->document(), m_context.flags, data);
    busy.restore();
    // An error text here does not change the result: the window stays open and is still returned.
    if (!stop.empty()) prompter.error(stop);
    return window;
}

bool SaveVoltarisGame(AppContext& context, const GameDocument& doc, const QString& path)
{
    BusyCursor busy;
    const std::optional<QString> error = writeVoltarisGameFile(
        context.database, doc, path, installationFile(QString::fromLatin1(VoltarisDefaultFileName)));
    busy.restore();
    if (error) {
        context.prompter.error(error->toStdString());
        return false;
    }
    if (context.host)
        context.host->SetStatus(QStringLiteral("Voltaris game file written: %1")
                                    .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath())));
    return true;
}

bool exportVoltarisGame(AppContext& context, const GameDocument& doc)
{
    // Unlike ExportGame, this leaves confirmOverwrite at its default; SaveVoltarisGame asks no
    // question of its own before it writes.
    FileRequest request;
    request.title = "Export Voltaris Game File";
    request.filter = "Voltaris Game Files (*.gam);;All Files (*)";
    request.initialFolder = QDir::toNativeSeparators(programFile(QStringLiteral("export"))).toStdString();
    request.fileName = QStringLiteral("%1.gam").arg(doc.gameNumber()).toStdString();
    const std::optional<std::string> chosen = context.filePicker.saveFile(request);
    if (!chosen || chosen->empty()) return false;
    return SaveVoltarisGame(context, doc, QString::fromStdString(*chosen));
}

QString voltarisDoubleClickFile()
{
    return programFile(QStringLiteral("xxx"));
}

} // namespace cb
