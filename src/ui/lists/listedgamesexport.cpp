/*
 * Asks for a file and writes the listed games to it while a progress dialog stays responsive. The
 * work runs synchronously on the calling thread: exportLibraryPdn calls back through the target's
 * three functions to write text, collect problems, and show progress or stop. Window events are
 * processed inside that callback, so other commands can arrive in mid-export, and m_running turns
 * a second start away. The outcome is reported after the progress dialog is hidden.
 */
#include "listedgamesexport.h"

#include "appcontext.h"
#include "filepicker.h"
#include "pdnlibraryexport.h"
#include "prompter.h"
#include "stopdialog.h"
#include "windowhost.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProgressDialog>
#include <QSaveFile>

namespace cb {
namespace {

constexpr int RefreshMs = 40;
// Games that could not be written listed in the message; a longer list ends with how many more.
constexpr int ProblemsShown = 20;

} // namespace

ListedGamesExport::ListedGamesExport(AppContext& context) : m_context(context) {}

ListedGamesExport::~ListedGamesExport() = default;

void ListedGamesExport::run(const std::vector<std::int64_t>& games)
{
    // Checked here as well as in exportTo(), so that no save dialog opens during an export.
    if (m_running) return;
    if (games.empty()) {
        m_context.prompter.information("The list holds no games to export.");
        return;
    }
    FileRequest request;
    request.title = "Export Listed Games";
    request.filter = "PDN Files (*.pdn);;All Files (*)";
    request.initialFolder = m_lastFolder.toStdString();
    request.fileName = "games.pdn";
    const std::optional<std::string> chosen = m_context.filePicker.saveFile(request);
    if (!chosen || chosen->empty()) return;
    const QString path = QString::fromStdString(*chosen);
    // Remembered before the export starts, so a failed one still sets the folder offered next
    // time.
    m_lastFolder = QFileInfo(path).absolutePath();
    exportTo(games, path);
}

void ListedGamesExport::exportTo(const std::vector<std::int64_t>& games, const QString& path)
{
    if (m_running) return;
    m_running = true;
    WindowHost* host = m_context.host;
    Prompter& prompter = m_context.prompter;
    const int total = static_cast<int>(games.size());

    // QSaveFile writes to a temporary file and replaces the target only on commit(). Leaving this
    // function without a commit discards what was written.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        prompter.error(QStringLiteral("%1 cannot be written: %2")
                           .arg(QDir::toNativeSeparators(path), file.errorString())
                           .toStdString());
        // Each way out must clear the flag, or later exports would be ignored.
        m_running = false;
        return;
    }

    QProgressDialog dialog(host ? host->mainWidget() : nullptr);
    showStopDialog(dialog, QStringLiteral("Export Listed Games"),
                   QStringLiteral("Exporting game 1 of %1").arg(total));
    dialog.setRange(0, total);
    m_dialog = &dialog;

    QStringList problems;
    QElapsedTimer shown;
    PdnExportTarget target;
    // A short write counts as a failure, so a full disk is noticed here.
    target.write = [&file](std::string_view text) {
        return file.write(text.data(), static_cast<qint64>(text.size())) == static_cast<qint64>(text.size());
    };
    target.report = [&problems](const std::string& text) { problems << QString::fromStdString(text); };
    target.keepGoing = [&](int handled) {
        // The first call finds the timer invalid and always refreshes. After the last game there
        // is no next one to name, so nothing is drawn: with 10 games, handled 10 would read "game
        // 11 of 10".
        if (handled < total && (!shown.isValid() || shown.elapsed() >= RefreshMs)) {
            const QString text = QStringLiteral("Exporting game %1 of %2").arg(handled + 1).arg(total);
            dialog.setValue(handled);
            dialog.setLabelText(text);
            if (host) host->SetStatus(text);
            QCoreApplication::processEvents();
            // Restarted after the events have run, so the time they took is not part of the 40 ms.
            shown.start();
        }
        if (m_afterGame) m_afterGame(handled);
        // Read after the events and the hook, so a stop made in either takes effect before the
        // next game.
        return !dialog.wasCanceled();
    };
    const PdnExportSummary summary = exportLibraryPdn(m_context.database, &games, target);
    // Cleared before the messages below, so progressDialog() does not offer a finished dialog
    // while they are open.
    m_dialog = nullptr;
    dialog.hide();
    if (host) host->SetStatus(QStringLiteral("Ready"));

    std::optional<QString> failure = summary.error;
    // A stopped export without an error is committed too, which keeps the games written so far.
    if (!failure && !file.commit())
        failure = QStringLiteral("%1 cannot be written: %2")
                      .arg(QDir::toNativeSeparators(path), file.errorString());
    // Shown before the outcome and independent of it, so a failed export still lists its problem
    // games.
    if (!problems.isEmpty()) {
        prompter.titled("PDN Export Error!", MessageIcon::Exclamation,
                        problemLines(problems, ProblemsShown).toStdString());
    }
    if (failure) {
        // The save file was never committed: an existing file is as it was.
        prompter.error(failure->toStdString());
    } else {
        QString message = QStringLiteral("%1 games exported to %2.")
                              .arg(summary.written)
                              .arg(QDir::toNativeSeparators(path));
        // Failed games count as handled: 7 written and 1 failed gives "after game 8".
        if (summary.stopped)
            message += QStringLiteral(" Stopped after game %1 of %2.")
                           .arg(summary.written + summary.failed)
                           .arg(total);
        prompter.titled("Export Complete", MessageIcon::Information, message.toStdString());
    }
    // Cleared only after the messages have closed, so no new export starts behind them.
    m_running = false;
}

} // namespace cb
