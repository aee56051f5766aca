#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class QProgressDialog;

namespace cb {

struct AppContext;

// A games list's "&Export Listed Games...": writes the listed games, in list order, to one PDN
// file in the standard export form of crownbook-cli export-pdn (exportLibraryPdn).
//
// The save dialog "Export Listed Games" (PDN files, all files) starts in the folder of the last
// export with the name "games.pdn"; an existing file is replaced only when the export ends, so a
// failed export leaves it as it was. While the export runs, an application-modal progress
// dialog shows "Exporting game N of M" over a bar of the games done, and the status line the
// same text (both refreshed at most every 40 ms), with a "Stop" button that ends the export
// between two games: the games written before it are kept in the file. At the end the status
// line says "Ready"; games that could not be written (deleted meanwhile, or unreadable) are
// listed under "PDN Export Error!", a failure of the engine or of the file is shown under
// "Error!" (and nothing is written), and the count under "Export Complete": "N games exported
// to PATH.", with " Stopped after game N of M." when stopped.
//
// One export at a time: a second start while one runs does nothing.
class ListedGamesExport {
public:
    // context must outlive the command.
    explicit ListedGamesExport(AppContext& context);
    ~ListedGamesExport();
    ListedGamesExport(const ListedGamesExport&) = delete;
    ListedGamesExport& operator=(const ListedGamesExport&) = delete;

    // The menu command over the games of a list: the save dialog, then exportTo. Nothing when
    // cancelled or when the list is empty.
    void run(const std::vector<std::int64_t>& games);
    // Writes the games to path as described above.
    void exportTo(const std::vector<std::int64_t>& games, const QString& path);

    bool isRunning() const { return m_running; }
    // The progress dialog of the running export; nullptr while none runs.
    QProgressDialog* progressDialog() const { return m_dialog; }

    // Called after each game with the games handled so far, after the window events have run;
    // a test can stop the export there through the progress dialog.
    void setAfterGame(std::function<void(int handled)> hook) { m_afterGame = std::move(hook); }

private:
    AppContext& m_context;
    bool m_running = false;
    QProgressDialog* m_dialog = nullptr; // lives inside exportTo
    QString m_lastFolder;
    std::function<void(int)> m_afterGame;
};

} // namespace cb
