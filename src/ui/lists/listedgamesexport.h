#pragma once

#include "frmprintlist.h"
#include "publishedgame.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QPagedPaintDevice;
class QProgressDialog;

namespace cb {

struct AppContext;

// A games list's ways out for its games, each over the listed games in list order:
// - "&Export Listed Games...": one PDN file in the standard export form of crownbook-cli
//   export-pdn (exportLibraryPdn). The save dialog "Export Listed Games" (PDN files, all files)
//   starts in the folder of the last export with the name "games.pdn".
// - "Export Listed Games as &Web Page...": one web page of the games with a chooser of games
//   (WebPageWriter), each shown at its entry of the list (a search's hit) or at the end of its
//   main line. The save dialog "Export Web Page" (web pages, all files) starts with "games.html".
// - File > "&Print..." and "Print Pre&view..." of the list: first "Print Listed Games"
//   (frmPrintList: each game on pages of its own, or the list as a table; the choice is kept for
//   the next print), then Qt's print dialog or preview over the pages.
//
// An existing file is replaced only when an export ends, so a failed export leaves it as it was.
// While one runs, an application-modal progress dialog shows "Exporting game N of M" (or
// "Printing game N of M") over a bar of the games done, and the status line the same text (both
// refreshed at most every 40 ms), with a "Stop" button that ends it between two games: the games
// written before it are kept in the file or on the pages. At the end the status line says
// "Ready"; games that could not be written (deleted meanwhile, or unreadable) are listed under
// "PDN Export Error!" (or "Web Page Export Error!", "Print Error!"), a failure of the engine or of
// the file is shown under "Error!" (and nothing is written), and an export's count under
// "Export Complete": "N games exported to PATH.", with " Stopped after game N of M." when
// stopped.
//
// One run at a time: a second start while one runs does nothing.
class ListedGamesExport {
public:
    // context must outlive the command.
    explicit ListedGamesExport(AppContext& context);
    ~ListedGamesExport();
    ListedGamesExport(const ListedGamesExport&) = delete;
    ListedGamesExport& operator=(const ListedGamesExport&) = delete;

    // The PDN menu command over the games of a list: the save dialog, then exportTo. Nothing
    // when cancelled or when the list is empty.
    void run(const std::vector<std::int64_t>& games);
    // Writes the games to path as a PDN file.
    void exportTo(const std::vector<std::int64_t>& games, const QString& path);

    // The web page menu command: the save dialog, then exportWebPageTo; nothing when cancelled
    // or when the list is empty. title heads the page.
    void runWebPage(const std::vector<ListedGame>& games, const QString& title);
    void exportWebPageTo(const std::vector<ListedGame>& games, const QString& path, const QString& title);

    // The print commands: "Print Listed Games", then the print dialog (or the preview) over
    // printTo. Nothing when either is cancelled or when the list is empty.
    void print(const std::vector<ListedGame>& games, const QString& title, bool preview);
    // Paints the pages of the games on device in the form chosen, with the progress dialog.
    void printTo(QPagedPaintDevice& device, const std::vector<ListedGame>& games, const QString& title,
                 frmPrintList::Form form);
    frmPrintList::Form printForm() const { return m_printForm; }

    bool isRunning() const { return m_running; }
    // The progress dialog of the running export; nullptr while none runs.
    QProgressDialog* progressDialog() const { return m_dialog; }

    // Called after each game with the games handled so far, after the window events have run;
    // a test can stop the export there through the progress dialog.
    void setAfterGame(std::function<void(int handled)> hook) { m_afterGame = std::move(hook); }

private:
    // What a run reports at its end.
    struct Outcome {
        int written = 0;
        QStringList problems;
        bool stopped = false;
        std::optional<QString> failure;
    };
    using KeepGoing = std::function<bool(int handled)>;
    // Runs work under the progress dialog (caption, "<verb> game N of M") and reports its
    // outcome; done is the completion message ("N games exported to PATH.") or empty for none.
    void runWithProgress(const QString& caption, const QString& verb, int total, const char* problemTitle,
                         const std::function<Outcome(const KeepGoing&)>& work, const QString& donePath);
    std::optional<QString> chooseFile(const char* title, const char* filter, const char* name);

    AppContext& m_context;
    bool m_running = false;
    QProgressDialog* m_dialog = nullptr; // lives inside a run
    QString m_lastFolder;
    frmPrintList::Form m_printForm = frmPrintList::Form::EachGame;
    std::function<void(int)> m_afterGame;
};

} // namespace cb
