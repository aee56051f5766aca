/*
 * Swaps, creates and compacts the library behind the one Database that the whole program shares.
 * The menu commands first settle on a file path or server address; opening, creating and choosing
 * a recent library then all end in changeTo(), which closes the windows and reopens the shared
 * handle. Compaction closes the windows itself and works on that handle in place. Windows have to
 * go first because they read through the handle, and a refusal to close ends the command before
 * the library is touched.
 */
#include "librarycommands.h"


#include "appcontext.h"
#include "busycursor.h"
#include "database.h"
#include "filepicker.h"
#include "libraryfile.h"
#include "librarymaintenance.h"
#include "libraryupdate.h"
#include "programfolder.h"
#include "prompter.h"
#include "recentlibraries.h"
#include "serveraddress.h"
#include "windowhost.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QWidget>

namespace cb {
namespace {

// Each text is the first line of a message; the reason follows after a line break.
const char* const OpenFailure = "The following error occurred whilst trying to open new database:-";
const char* const MakeFailure = "The following error occurred whilst trying to make the new library:-";

std::string text(const QString& s)
{
    return s.toStdString();
}

} // namespace

// Either callback may be empty and is tested before use; without closeWindows a command goes ahead
// with the windows left open.
LibraryCommands::LibraryCommands(AppContext& context, CloseWindows closeWindows, Opened opened)
    : m_context(context), m_closeWindows(std::move(closeWindows)), m_opened(std::move(opened))
{
}

void LibraryCommands::setStatus(const QString& status)
{
    // Without a host there is no status line, and the text is dropped.
    if (m_context.host) m_context.host->SetStatus(status);
}

// A child window that refuses ends the call before any other top-level window is touched. Among
// those, one refusal does not spare the rest: all are asked, and the result is false.
bool LibraryCommands::closeOtherWindows(QWidget* main, const std::function<bool()>& closeChildren)
{
    if (closeChildren && !closeChildren()) return false;
    // The windows are collected before any is closed, since closing changes the set being walked.
    // Closing one may also delete another; its QPointer then turns null and is skipped.
    QList<QPointer<QWidget>> others;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // Only plain windows and dialogs count, so popups and tooltips are left alone.
        const Qt::WindowType type = window->windowType();
        if (window != main && window->isVisible() && (type == Qt::Window || type == Qt::Dialog))
            others << window;
    }
    bool allClosed = true;
    for (const QPointer<QWidget>& window : others) {
        if (window && !window->close()) allClosed = false;
    }
    // Closed windows are deleted later; their queries on the library must be gone before the
    // library is closed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return allClosed;
}

void LibraryCommands::changeDatabase()
{
    FileRequest request;
    request.title = "Change Database";
    request.filter = "Crownbook Libraries (*.db);;All Files (*)";
    request.fileName = "*.db";
    request.otherButton = "Server...";
    // The path of a server library is an address and has no folder to start in, so the dialog then
    // gets no initial folder.
    if (m_context.database.isOpen() && !m_context.database.onServer())
        request.initialFolder = text(QFileInfo(m_context.database.path()).absolutePath());
    const std::optional<FileChoice> chosen = m_context.filePicker.openFileOrOther(request);
    if (!chosen) return;
    if (chosen->other) {
        if (const std::optional<QString> address = askServerAddress("Server Library", OpenFailure))
            changeTo(*address);
        return;
    }
    // A name still beginning with the pattern is the dialog left without a choice.
    if (chosen->path.empty() || chosen->path.front() == '*') return;
    changeTo(QString::fromStdString(chosen->path));
}

std::optional<QString> LibraryCommands::askServerAddress(const char* title, const std::string& failure)
{
    ServerRequest request;
    request.title = title;
    if (m_context.database.onServer()) {
        // The dialog starts from the open server library. A port of -1 means that the address
        // names none, and is shown as an empty field.
        if (const std::optional<ServerAddress> open = ServerAddress::parse(m_context.database.path())) {
            request.host = open->host.toStdString();
            request.port = open->port == -1 ? std::string() : std::to_string(open->port);
            request.database = open->database.toStdString();
            request.user = open->user.toStdString();
        }
    }
    const std::optional<ServerRequest> answer = m_context.filePicker.serverLibrary(request);
    if (!answer) return std::nullopt;
    ServerAddress address;
    address.host = QString::fromStdString(answer->host);
    address.database = QString::fromStdString(answer->database);
    address.user = QString::fromStdString(answer->user);
    bool portOk = true;
    // An empty field leaves the port at its default. "54x" fails the conversion, while "0"
    // converts and so needs its own test below; "70000" also converts and is left for parse() to
    // judge.
    if (!answer->port.empty()) address.port = QString::fromStdString(answer->port).toInt(&portOk);
    QString problem;
    if (!portOk || address.port == 0)
        problem = QStringLiteral("The port \"%1\" is not a number from 1 to 65535.").arg(QString::fromStdString(answer->port));
    else
        ServerAddress::parse(address.text(), &problem);
    // parse() is run on the composed text only for its complaint, so typed fields meet the same
    // rules as an address read from elsewhere.
    if (!problem.isEmpty()) {
        m_context.prompter.error(failure + "\r\n" + text(problem));
        return std::nullopt;
    }
    return address.text();
}

bool LibraryCommands::changeTo(const QString& path)
{
    // Tested before the windows close, so a refused template costs the user nothing on screen.
    if (isTemplateLibrary(path)) {
        m_context.prompter.information(text(templateRefusal()));
        return false;
    }
    if (m_closeWindows && !m_closeWindows()) return false;

    BusyCursor busy;
    Database& database = m_context.database;
    // Remembered before the handle is reopened, as the way back; empty when there is no earlier
    // library to return to.
    const QString previous = database.path();
    QString problem;
    {
        // The trial lives in its own block, so its destructor has run before the shared handle
        // opens the same library.
        Database trial;
        if (!trial.open(path)) problem = trial.lastError();
    }
    // The shared handle is replaced only by a library that has just opened; should it fail now
    // all the same, the library open before comes back.
    if (problem.isEmpty() && !database.open(path)) {
        // The reason is copied before the earlier library is reopened, because that call works on
        // the same handle and could replace the error text.
        problem = database.lastError();
        if (!previous.isEmpty()) database.open(previous);
    }
    // The pointer is restored before a message can appear and wait for the user.
    busy.restore();
    setStatus(QStringLiteral("Ready"));
    if (!problem.isEmpty()) {
        m_context.prompter.error(OpenFailure + ("\r\n" + text(problem)));
        return false;
    }
    // The update runs before the callback, so whoever is told of the new library finds it already
    // brought up to date.
    bringLibraryUpToDate(m_context);
    if (m_opened) m_opened();
    return true;
}

void LibraryCommands::newLibrary()
{
    FileRequest request;
    request.title = "New Library";
    request.filter = "Crownbook Libraries (*.db);;All Files (*)";
    request.otherButton = "Server...";
    // With no library open, or one on a server, the dialog starts in the program folder.
    request.initialFolder = text(m_context.database.isOpen() && !m_context.database.onServer()
                                     ? QFileInfo(m_context.database.path()).absolutePath()
                                     : programFolder());
    const std::optional<FileChoice> chosen = m_context.filePicker.saveFileOrOther(request);
    if (!chosen) return;
    if (chosen->other) {
        if (const std::optional<QString> address = askServerAddress("New Server Library", MakeFailure))
            createAndOpen(*address);
        return;
    }
    if (chosen->path.empty()) return;
    // "club" becomes "club.db"; "club.v2" has a suffix and "club." ends in a dot, so both stay as
    // typed.
    QString path = QString::fromStdString(chosen->path);
    // "club" means club.db, as the dialog's filter shows; a name with a dot is taken as typed.
    if (QFileInfo(path).suffix().isEmpty() && !path.endsWith(QLatin1Char('.'))) path += QStringLiteral(".db");
    createAndOpen(path);
}

bool LibraryCommands::createAndOpen(const QString& path)
{
    std::optional<QString> problem;
    {
        // The block ends the busy pointer before the error below is shown.
        BusyCursor busy;
        problem = createLibrary(programFile(QStringLiteral("crownb2t.db")), path);
    }
    if (problem) {
        m_context.prompter.error(MakeFailure + ("\r\n" + text(*problem)));
        return false;
    }
    // changeTo() sets the status to "Ready" when it has tried to open the library, so the text
    // about the new library has to be set after it. If opening fails, the library just made still
    // exists, and the status says so.
    const bool opened = changeTo(path);
    setStatus((opened ? QStringLiteral("Created the library %1")
                      : QStringLiteral("Created the library %1; it was not opened"))
                  .arg(QDir::toNativeSeparators(path)));
    return opened;
}

bool LibraryCommands::openRecent(const QString& library)
{
    std::optional<QString> problem;
    // Both checks come before any window closes. A library that fails them leaves the list; one
    // that passes but then fails in changeTo() stays on it.
    if (isTemplateLibrary(library))
        problem = QStringLiteral("%1 is the template, from which new libraries are made.")
                      .arg(QDir::toNativeSeparators(library));
    else
        problem = checkLibrary(library);
    if (problem) {
        RecentLibraries(m_context.settings).remove(library);
        m_context.prompter.error(OpenFailure + ("\r\n" + text(*problem)) +
                                 "\r\nIt has been taken off the list of recent libraries.");
        return false;
    }
    return changeTo(library);
}

bool LibraryCommands::repairAndCompact()
{
    BusyCursor busy;
    if (m_closeWindows && !m_closeWindows()) return false;
    Database& database = m_context.database;
    // Read before the compaction, so the messages can name the library whatever state the handle
    // is in afterwards.
    const QString path = database.path();
    const std::string failure =
        "The following error occurred whilst trying to repair/compact the database " + text(QDir::toNativeSeparators(path));
    const CompactionReport report = compactLibrary(
        database,
        [this](CompactionStage stage) {
            // Any other stage leaves the status text as it is.
            if (stage == CompactionStage::Checking)
                setStatus(QStringLiteral("Repairing database..."));
            else if (stage == CompactionStage::Compacting)
                setStatus(QStringLiteral("Compacting database..."));
        },
        // The error is shown at once, before the library is opened again.
        [&](const QString& error) {
            busy.restore();
            m_context.prompter.error(failure + "\r\n" + text(error));
        });
    setStatus(QStringLiteral("Ready"));
    // After an error the callback has already restored the pointer, so restore() must bear a
    // second call.
    busy.restore();
    // A failed compaction gets no message here, since the callback has told it. A successful one
    // reports either what could not be put back or its summary, never both.
    if (report.ok() && !report.unrestored.isEmpty())
        m_context.prompter.error(failure + "\r\n" +
                                 text(QStringLiteral("The library was compacted, but this could not be put back as the "
                                                     "program's schema has it:\r\n") +
                                      report.unrestored.join(QStringLiteral("\r\n"))));
    else if (report.ok())
        m_context.prompter.information(text(compactionSummary(report).join(QStringLiteral("\r\n"))));
    // Tested on its own, because failing to reopen can follow a compaction of either outcome.
    if (report.reopenError)
        m_context.prompter.error(failure + "\r\n" +
                                 text(QStringLiteral("The library could not be opened again: %1").arg(*report.reopenError)));
    return report.ok() && report.unrestored.isEmpty();
}

} // namespace cb
