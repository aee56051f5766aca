#include "pdnimportcommand.h"

#include "database.h"

#include "appcontext.h"
#include "filepicker.h"
#include "frmgameslist.h"
#include "libraryimportsink.h"
#include "librarymaintenance.h"
#include "pdnimport.h"
#include "pdnimportprogress.h"
#include "savebatch.h"
#include "prompter.h"
#include "stopdialog.h"
#include "windowhost.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocale>
#include <QProgressDialog>

#include <utility>
#include <vector>

namespace cb {
namespace {

constexpr int RefreshMs = 40;
// The bar counts thousandths of the file, so a file of any size fits its int range.
constexpr int BarSteps = 1000;

// The import's view of itself in the program. Errors are kept and shown once the import has
// finished (its last games committed), before the completion message, so no message box
// stands open while the library holds an open transaction; the question about a failed game
// comes after the import has committed the games before it.
class CommandProgress : public PdnImportProgress {
public:
    CommandProgress(WindowHost* host, Prompter& prompter, QProgressDialog& dialog,
                    const std::function<void(int)>& beforeGame, const QString& fileName)
        : m_host(host), m_prompter(prompter), m_dialog(dialog), m_beforeGame(beforeGame),
          m_fileName(fileName), m_status(dialog.labelText())
    {
    }

    void setBytesRead(std::size_t done, std::size_t total) override
    {
        const int value = total == 0 ? BarSteps
                                     : static_cast<int>(static_cast<double>(done) / static_cast<double>(total) *
                                                        BarSteps);
        if (value != m_dialog.value()) m_dialog.setValue(value);
        // Drawn at most every RefreshMs as well, and at the end of the file.
        if (done < total && m_readShown.isValid() && m_readShown.elapsed() < RefreshMs) return;
        m_readShown.start();
        const QString read = importedBytesText(m_fileName, done, total);
        if (read != m_read) {
            m_read = read;
            showLabel();
        }
    }

    FailedGameChoice askAboutFailedGame(const std::string& text) override
    {
        const Answer answer = m_prompter.show({"PGN Import Error!", MessageIcon::Exclamation,
                                               text + "\r\n\r\n" + PdnImportCommand::SkipQuestion,
                                               MessageButtons::SkipSkipAllStop});
        if (answer == Answer::Skip) return FailedGameChoice::Skip;
        if (answer == Answer::SkipAll) return FailedGameChoice::SkipAll;
        return FailedGameChoice::Stop;
    }

    void setStatus(const std::string& text) override
    {
        const bool final = text == "Ready";
        if (!final && m_shown.isValid() && m_shown.elapsed() < RefreshMs) return;
        m_shown.start();
        const QString status = QString::fromStdString(text);
        if (m_host) m_host->SetStatus(status);
        if (!final) {
            m_status = status;
            showLabel();
        }
    }

    bool stopRequested() override
    {
        ++m_game;
        m_writing = false;
        letEventsRun();
        if (m_beforeGame) m_beforeGame(m_game);
        return m_dialog.wasCanceled();
    }

    // The window stays alive while a commit writes the index of many games, and says so at once.
    void whileWriting() override
    {
        if (!std::exchange(m_writing, true)) {
            m_shown.invalidate();
            m_eventsRun.invalidate();
        }
        setStatus(SaveBatch::WritingIndexStatus);
        letEventsRun();
    }

    void reportError(const std::string& text) override { errors.push_back(text); }
    void reportNote(const std::string& text) override { notes.push_back(text); }

    std::vector<std::string> errors;
    std::vector<std::string> notes;

private:
    // The status above the file's name and the part of it read.
    void showLabel()
    {
        m_dialog.setLabelText(m_read.isEmpty() ? m_status : m_status + QLatin1Char('\n') + m_read);
    }

    void letEventsRun()
    {
        if (!m_eventsRun.isValid() || m_eventsRun.elapsed() >= RefreshMs) {
            QCoreApplication::processEvents();
            m_eventsRun.start();
        }
    }

    WindowHost* m_host;
    Prompter& m_prompter;
    QProgressDialog& m_dialog;
    const std::function<void(int)>& m_beforeGame;
    int m_game = 0;
    bool m_writing = false; // a commit's writing has been shown since the last game
    QElapsedTimer m_shown;
    QElapsedTimer m_eventsRun;
    QElapsedTimer m_readShown;
    QString m_fileName;
    QString m_status;
    QString m_read;
};

// The notes of the games imported all the same, in one message: at most the first twenty
// lines, then how many more there were.
void showImportNotes(Prompter& prompter, const std::vector<std::string>& notes)
{
    if (notes.empty()) return;
    constexpr std::size_t Shown = 20;
    std::string text;
    for (std::size_t i = 0; i < notes.size() && i < Shown; ++i) text += (i == 0 ? "" : "\r\n") + notes[i];
    if (notes.size() > Shown) text += "\r\n(" + std::to_string(notes.size() - Shown) + " more notes)";
    prompter.titled("PGN Import Notes", MessageIcon::Information, text);
}

} // namespace

QString importedBytesText(const QString& fileName, std::size_t done, std::size_t total)
{
    const QLocale locale;
    const auto size = [&locale](std::size_t bytes) {
        return locale.formattedDataSize(static_cast<qint64>(bytes), 1, QLocale::DataSizeTraditionalFormat);
    };
    return QStringLiteral("%1: %2 of %3 read").arg(fileName, size(done), size(total));
}

PdnImportCommand::PdnImportCommand(AppContext& context) : m_context(context) {}

PdnImportCommand::~PdnImportCommand() = default;

void PdnImportCommand::run()
{
    if (m_running) return;
    FileRequest request;
    request.title = "Select PDN game file to import...";
    request.filter = "PDN Files (*.pdn *.pgn *.txt);;All Files (*)";
    request.initialFolder = m_lastFolder.toStdString();
    request.checkBox = SkipDuplicatesCaption;
    const std::optional<FileChoice> chosen = m_context.filePicker.openFileWithCheckBox(request);
    if (!chosen) return;
    m_lastFolder = QFileInfo(QString::fromStdString(chosen->path)).absolutePath();
    importFile(chosen->path, chosen->checked);
}

void PdnImportCommand::importFile(const std::string& path, bool skipDuplicates)
{
    if (m_running) return;
    if (const std::optional<QString> problem = libraryWriteProblem(m_context.database)) {
        m_context.prompter.titled("PGN Import Error!", MessageIcon::Exclamation, problem->toStdString());
        return;
    }
    m_running = true;
    WindowHost* host = m_context.host;
    Prompter& prompter = m_context.prompter;
    QProgressDialog dialog(host ? host->mainWidget() : nullptr);
    showStopDialog(dialog, QStringLiteral("PGN Import"), QStringLiteral("Importing PGN game file #1"));
    dialog.setRange(0, BarSteps);
    dialog.setValue(0);
    m_dialog = &dialog;

    CommandProgress progress(host, prompter, dialog, m_beforeGame,
                             QFileInfo(QString::fromStdString(path)).fileName());
    const PdnImportSummary summary =
        importPdnFile(m_context.database, prompter, m_context.flags, progress, path, PdnImportMode::AskAtError,
                      LibraryImportSink::DefaultFlushEvery, skipDuplicates);
    m_dialog = nullptr;
    dialog.hide();
    if (host) host->SetStatus(QStringLiteral("Ready"));

    for (const std::string& error : progress.errors)
        prompter.titled("PGN Import Error!", MessageIcon::Exclamation, error);
    showImportNotes(prompter, progress.notes);
    if (summary.imported > 0) frmGamesList::refreshAll(m_context);
    prompter.titled("Import Complete", MessageIcon::Information, summary.message);
    m_running = false;
}

} // namespace cb
