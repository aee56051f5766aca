/*
 * Writes the games of a list to a PDN file or a web page, or prints them, behind a progress dialog
 * with a stop button. The entry points turn away an empty list and ask for a path or a print form;
 * each export then wraps its writing in a function that returns an Outcome and hands it to
 * runWithProgress. That one calls the function directly on the calling thread, and the function
 * reports back through KeepGoing, which redraws the dialog and says whether to go on. Because
 * events are processed during the work, m_running keeps a second export from starting inside the
 * first.
 */
#include "listedgamesexport.h"

#include "appcontext.h"
#include "centreform.h"
#include "database.h"
#include "filepicker.h"
#include "modaldialog.h"
#include "outputfile.h"
#include "pdnlibraryexport.h"
#include "printcommand.h"
#include "printedpages.h"
#include "prompter.h"
#include "publishfiles.h"
#include "stopdialog.h"
#include "windowhost.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPrinter>
#include <QProgressDialog>

namespace cb {
namespace {

// Least time in milliseconds between two redraws of the progress dialog, so at most about 25 a
// second however quickly the games go by.
constexpr int RefreshMs = 40;
// Games that could not be written listed in the message; a longer list ends with how many more.
constexpr int ProblemsShown = 20;

QStringList toStringList(const std::vector<QString>& texts)
{
    return QStringList(texts.begin(), texts.end());
}

} // namespace

ListedGamesExport::ListedGamesExport(AppContext& context) : m_context(context) {}

ListedGamesExport::~ListedGamesExport() = default;

// Asks for the file to save to; nothing when the user cancels or the path is empty. The folder is
// remembered as soon as a path is chosen, even if the export then fails, and is shared by the PDN
// and web page exports; a cancel leaves it as it was.
std::optional<QString> ListedGamesExport::chooseFile(const char* title, const char* filter, const char* name)
{
    FileRequest request;
    request.title = title;
    request.filter = filter;
    request.initialFolder = m_lastFolder.toStdString();
    request.fileName = name;
    const std::optional<std::string> chosen = m_context.filePicker.saveFile(request);
    if (!chosen || chosen->empty()) return std::nullopt;
    const QString path = QString::fromStdString(*chosen);
    m_lastFolder = QFileInfo(path).absolutePath();
    return path;
}

void ListedGamesExport::run(const std::vector<std::int64_t>& games)
{
    if (m_running) return;
    if (games.empty()) {
        m_context.prompter.information("The list holds no games to export.");
        return;
    }
    if (const std::optional<QString> path =
            chooseFile("Export Listed Games", "PDN Files (*.pdn);;All Files (*)", "games.pdn"))
        exportTo(games, *path);
}

void ListedGamesExport::exportTo(const std::vector<std::int64_t>& games, const QString& path)
{
    // The references captured here hold because runWithProgress calls the function before it
    // returns.
    const auto work = [this, &games, &path](const KeepGoing& keepGoing) {
        Outcome outcome;
        if (const std::optional<QString> problem = outputFileProblem(path, m_context.database)) {
            outcome.failure = problem;
            return outcome;
        }
        // Written whole or not at all.
        OutputFile file(path);
        if (const std::optional<QString> why = file.open()) {
            // Both texts go in with one arg() call, so a percent sign and digit in the path is not
            // taken for the second placeholder.
            outcome.failure =
                QStringLiteral("%1 cannot be written: %2").arg(QDir::toNativeSeparators(path), *why);
            return outcome;
        }
        PdnExportTarget target;
        target.write = [&file](std::string_view text) { return file.write(text); };
        target.report = [&outcome](const std::string& text) {
            outcome.problems << QString::fromStdString(text);
        };
        // A stop by the user sets stopped, not error, so the commit below still runs and the file
        // keeps the games written up to then.
        target.keepGoing = keepGoing;
        const PdnExportSummary summary = exportLibraryPdn(m_context.database, &games, target);
        outcome.written = summary.written;
        outcome.stopped = summary.stopped;
        outcome.failure = summary.error;
        // The file is committed only when whole: an existing file stays as it was otherwise.
        if (!outcome.failure)
            if (const std::optional<QString> why = file.commit())
                outcome.failure =
                    QStringLiteral("%1 cannot be written: %2").arg(QDir::toNativeSeparators(path), *why);
        return outcome;
    };
    runWithProgress(QStringLiteral("Export Listed Games"), QStringLiteral("Exporting"),
                    static_cast<int>(games.size()), "PDN Export Error!", work, path);
}

void ListedGamesExport::runWebPage(const std::vector<ListedGame>& games, const QString& title)
{
    if (m_running) return;
    if (games.empty()) {
        m_context.prompter.information("The list holds no games to export.");
        return;
    }
    if (const std::optional<QString> path =
            chooseFile("Export Web Page", "Web Pages (*.html *.htm);;All Files (*)", "games.html"))
        exportWebPageTo(games, *path, title);
}

void ListedGamesExport::exportWebPageTo(const std::vector<ListedGame>& games, const QString& path,
                                        const QString& title)
{
    const auto work = [this, &games, &path, &title](const KeepGoing& keepGoing) {
        // The call with nothing handled yet is answered with true here and does not reach
        // keepGoing, so neither a redraw nor the m_afterGame hook runs before the first game is
        // done.
        const PublishSummary summary =
            writeGamesWebPage(m_context.database, games, path, title,
                              [&keepGoing](int handled, int) { return handled == 0 || keepGoing(handled); });
        return Outcome{summary.written, toStringList(summary.problems), summary.stopped, summary.error};
    };
    runWithProgress(QStringLiteral("Export Web Page"), QStringLiteral("Exporting"),
                    static_cast<int>(games.size()), "Web Page Export Error!", work, path);
}

void ListedGamesExport::print(const std::vector<ListedGame>& games, const QString& title, bool preview)
{
    if (m_running) return;
    if (games.empty()) {
        m_context.prompter.information("The list holds no games to print.");
        return;
    }
    QWidget* parent = m_context.host ? m_context.host->mainWidget() : nullptr;
    frmPrintList choice(m_printForm, static_cast<int>(games.size()), parent);
    CentreForm(choice, parent);
    showModal(choice);
    if (choice.result() != QDialog::Accepted) return;
    // Kept only once the dialog is accepted, so that the next print starts from this form; a
    // cancelled choice changes nothing.
    m_printForm = choice.form();
    const frmPrintList::Form form = m_printForm;
    // The painter refers to games and title of this call and must not be used after print()
    // returns; the form is copied.
    const PagePainter paint = [this, &games, &title, form](QPrinter& printer) {
        printTo(printer, games, title, form);
    };
    if (preview)
        printPreview(parent, title, paint);
    else
        printWithDialog(parent, title, paint);
}

void ListedGamesExport::printTo(QPagedPaintDevice& device, const std::vector<ListedGame>& games,
                                const QString& title, frmPrintList::Form form)
{
    const auto work = [this, &device, &games, &title, form](const KeepGoing& keepGoing) {
        Outcome outcome;
        PrintedPages pages(device);
        if (!pages.isActive()) {
            outcome.failure = QStringLiteral("The pages cannot be printed.");
            return outcome;
        }
        PublishSummary summary;
        const PublishProgress progress = [&keepGoing](int handled, int) {
            return handled == 0 || keepGoing(handled);
        };
        if (form == frmPrintList::Form::Table) {
            std::vector<std::int64_t> numbers;
            numbers.reserve(games.size());
            for (const ListedGame& game : games) numbers.push_back(game.number);
            summary = printGamesTable(pages, m_context.database, numbers, title, progress);
        } else {
            summary = printListedGames(pages, m_context.database, games, progress);
        }
        // finish() comes first in the condition so that it runs even after a stop or an error; an
        // error already reported is kept over this general one.
        if (!pages.finish() && !summary.error) summary.error = QStringLiteral("The pages cannot be printed.");
        return Outcome{summary.written, toStringList(summary.problems), summary.stopped, summary.error};
    };
    runWithProgress(QStringLiteral("Print Listed Games"), QStringLiteral("Printing"),
                    static_cast<int>(games.size()), "Print Error!", work, QString());
}

// Runs work to its end and then shows the messages: first the games with problems, then either the
// failure or, when donePath is given, the completion note. Printing passes an empty donePath and
// so ends without a note.
void ListedGamesExport::runWithProgress(const QString& caption, const QString& verb, int total,
                                        const char* problemTitle,
                                        const std::function<Outcome(const KeepGoing&)>& work,
                                        const QString& donePath)
{
    if (m_running) return;
    m_running = true;
    WindowHost* host = m_context.host;
    Prompter& prompter = m_context.prompter;

    QProgressDialog dialog(host ? host->mainWidget() : nullptr);
    showStopDialog(dialog, caption, QStringLiteral("%1 game 1 of %2").arg(verb).arg(total));
    dialog.setRange(0, total);
    m_dialog = &dialog;

    QElapsedTimer shown;
    const KeepGoing keepGoing = [&](int handled) {
        // The first call redraws at once, as the timer has not been started; later ones wait for
        // RefreshMs. With 4 of 10 games handled the text names game 5 of 10, and the last call is
        // left out since it would name game 11.
        if (handled < total && (!shown.isValid() || shown.elapsed() >= RefreshMs)) {
            const QString text = QStringLiteral("%1 game %2 of %3").arg(verb).arg(handled + 1).arg(total);
            dialog.setValue(handled);
            dialog.setLabelText(text);
            if (host) host->SetStatus(text);
            // A click on the stop button arrives here, so wasCanceled() below can turn true only
            // after a redraw.
            QCoreApplication::processEvents();
            shown.start();
        }
        if (m_afterGame) m_afterGame(handled);
        return !dialog.wasCanceled();
    };
    const Outcome outcome = work(keepGoing);
    // The dialog is a local object, so the pointer to it is cleared before it goes.
    m_dialog = nullptr;
    dialog.hide();
    if (host) host->SetStatus(QStringLiteral("Ready"));

    if (!outcome.problems.isEmpty())
        prompter.titled(problemTitle, MessageIcon::Exclamation,
                        problemLines(outcome.problems, ProblemsShown).toStdString());
    if (outcome.failure) {
        // A save file that was never committed leaves an existing file as it was.
        prompter.error(outcome.failure->toStdString());
    } else if (!donePath.isEmpty()) {
        // The path is put in last, so a "%1" within a file name stays as it is.
        QString message = QStringLiteral("%1 games exported to %2.")
                              .arg(outcome.written)
                              .arg(QDir::toNativeSeparators(donePath));
        // Games with problems count as handled too: 7 written and 2 problems out of 20 give
        // "Stopped after game 9 of 20."
        if (outcome.stopped)
            message += QStringLiteral(" Stopped after game %1 of %2.")
                           .arg(outcome.written + static_cast<int>(outcome.problems.size()))
                           .arg(total);
        prompter.titled("Export Complete", MessageIcon::Information, message.toStdString());
    }
    // Released only after the messages, so a new export is refused while one of them is still
    // open.
    m_running = false;
}

} // namespace cb
