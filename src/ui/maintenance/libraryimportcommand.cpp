#include "libraryimportcommand.h"

#include "appcontext.h"
#include "filepicker.h"
#include "frmgameslist.h"
#include "libraryimport.h"
#include "prompter.h"
#include "savebatch.h"
#include "stopdialog.h"
#include "windowhost.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProgressDialog>

#include <utility>

namespace cb {
namespace {

constexpr int RefreshMs = 40;
// Failed games listed in the message; a longer list ends with how many more there were.
constexpr int ProblemsShown = 20;

// The import's view of itself in the program: the dialog's bar and text, the status line, and
// the window events let through between games so that Stop can be pressed.
class DialogProgress : public LibraryImportProgress {
public:
    DialogProgress(WindowHost* host, QProgressDialog& dialog, const std::function<void(int)>& beforeGame,
                   const QString& fileName)
        : m_host(host), m_dialog(dialog), m_beforeGame(beforeGame), m_from(QStringLiteral("from ") + fileName)
    {
    }

    bool stopRequested(int done, int total) override
    {
        m_writing = false;
        if (!m_shown.isValid() || m_shown.elapsed() >= RefreshMs) {
            const QString text = QStringLiteral("Importing game %1 of %2").arg(done + 1).arg(total);
            m_dialog.setMaximum(total);
            m_dialog.setValue(done);
            m_dialog.setLabelText(text + QLatin1Char('\n') + m_from);
            if (m_host) m_host->SetStatus(text);
            QCoreApplication::processEvents();
            m_shown.start();
        }
        if (m_beforeGame) m_beforeGame(done);
        return m_dialog.wasCanceled();
    }

    // The window stays alive while a commit writes the index of many games, and says so at once.
    void whileWriting() override
    {
        if (std::exchange(m_writing, true) && m_shown.isValid() && m_shown.elapsed() < RefreshMs) return;
        const QString text = QString::fromLatin1(SaveBatch::WritingIndexStatus);
        m_dialog.setLabelText(text);
        if (m_host) m_host->SetStatus(text);
        QCoreApplication::processEvents();
        m_shown.start();
    }

private:
    WindowHost* m_host;
    QProgressDialog& m_dialog;
    const std::function<void(int)>& m_beforeGame;
    bool m_writing = false; // a commit's writing has been shown since the last game
    QElapsedTimer m_shown;
    QString m_from; // the second line of the dialog: which library the games come from
};

} // namespace

LibraryImportCommand::LibraryImportCommand(AppContext& context) : m_context(context) {}

LibraryImportCommand::~LibraryImportCommand() = default;

void LibraryImportCommand::run()
{
    if (m_running) return;
    FileRequest request;
    request.title = "Select library to import...";
    request.filter = "Crownbook Libraries (*.db);;All Files (*)";
    request.initialFolder = m_lastFolder.toStdString();
    const std::optional<std::string> chosen = m_context.filePicker.openFile(request);
    if (!chosen || chosen->empty()) return;
    const QString path = QString::fromStdString(*chosen);
    m_lastFolder = QFileInfo(path).absolutePath();
    importFrom(path);
}

void LibraryImportCommand::importFrom(const QString& path)
{
    if (m_running) return;
    m_running = true;
    WindowHost* host = m_context.host;

    QProgressDialog dialog(host ? host->mainWidget() : nullptr);
    showStopDialog(dialog, QStringLiteral("Library Import"),
                   QStringLiteral("Opening %1").arg(QFileInfo(path).fileName()));
    m_dialog = &dialog;

    DialogProgress progress(host, dialog, m_beforeGame, QFileInfo(path).fileName());
    const LibraryImportSummary summary =
        importLibrary(m_context.database, path, m_context.prompter, m_context.flags, progress);
    m_dialog = nullptr;
    dialog.hide();
    if (host) host->SetStatus(QStringLiteral("Ready"));

    // Every open games list shows the games now in the library, also those of a stopped or
    // failed import.
    if (summary.imported > 0) frmGamesList::refreshAll(m_context);
    Prompter& prompter = m_context.prompter;
    if (summary.refusal) {
        prompter.error(summary.refusal->toStdString());
    } else {
        if (!summary.problems.isEmpty()) {
            prompter.titled("Library Import Error!", MessageIcon::Exclamation,
                            problemLines(summary.problems, ProblemsShown).toStdString());
        }
        if (summary.error)
            prompter.error(summary.message.toStdString());
        else
            prompter.titled("Import Complete", MessageIcon::Information, summary.message.toStdString());
    }
    m_running = false;
}

} // namespace cb
