#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <string>

class QWidget;

namespace cb {

struct AppContext;

// The File menu's commands over the library file as a whole: "&Change Database..." (also the
// toolbar button "Change Database") and "&Repair and Compact Database". Both first close every
// other window, since windows read the open library through the shared handle; a game window
// with changes asks "Save game changes?" first, and a window that stays open (its save failed)
// stops the command with nothing changed.
//
// Both work on the one Database of the AppContext, which every window is handed: after a
// change every window opened later reads the new library. A changed library lasts until the
// program ends; the settings file keeps naming the library the next start opens.
class LibraryCommands {
public:
    // Closes every window but the main one, each through its own close step; false when one
    // stayed open.
    using CloseWindows = std::function<bool()>;

    // Told after the open library has been replaced by another (changed, made, or chosen from
    // the recent libraries).
    using Opened = std::function<void()>;

    // context must outlive the commands.
    LibraryCommands(AppContext& context, CloseWindows closeWindows, Opened opened = {});

    // The file dialog "Change Database" ("*.db" in the folder of the open library; library
    // files and all files), then changeTo() with the file chosen. Cancel changes nothing and
    // closes no window. Its button "Server..." asks for a library on a PostgreSQL server in the
    // connection dialog "Server Library" instead (host, port, database, account; the fields of
    // the open library's address when it is on a server) and changes to that address.
    void changeDatabase();
    // Makes the library at path the open one: the template of the program folder is refused
    // (whatever the case of its name) before any window closes; then the other windows close,
    // the file is opened on its own first, and only when that succeeds does it replace the
    // open library. A failure shows "The following error occurred whilst trying to open new
    // database:-" and the engine's text; the library open before stays open and in use. True
    // when the library was changed.
    bool changeTo(const QString& path);

    // File > "New Li&brary...": the save dialog "New Library" ("*.db" in the folder of the open
    // library; a name typed without an extension gets ".db"), then createAndOpen() with the file
    // chosen. Cancel does nothing. Its button "Server..." asks for an empty database on a
    // PostgreSQL server in the connection dialog "New Server Library" and makes the library there.
    void newLibrary();
    // Makes a new library at path (a file, or a server address) from the template of the program
    // folder, as crownbook-cli new-library does, says so in the status line and then opens it as
    // changeTo() does. A library that cannot be made ("exists already", a template that does not
    // check, a server that refuses) is reported with the reason, and the library open before stays
    // in use. True when the new library is open.
    bool createAndOpen(const QString& path);

    // A library chosen from the File menu's recent libraries. One that no longer opens (missing,
    // no library, the template) is taken off the list, and the message says why and that it was;
    // the library open before stays in use. Otherwise changeTo().
    bool openRecent(const QString& library);

    // Closes the other windows, then checks and compacts the open library (compactLibrary),
    // with the status texts "Repairing database..." and "Compacting database...", the busy
    // pointer, and "Ready" at the end. A failure shows "The following error occurred whilst
    // trying to repair/compact the database " with the library's path and what went wrong as
    // soon as it happens; then the library is opened again (in every case) and the status says
    // "Ready". Should the library not open again, that is told after "Ready", and so is what the
    // compaction could not put back as the schema script has it (CompactionReport::unrestored).
    // Otherwise a compaction that succeeded says what it did under "Information"
    // (compactionSummary: the sizes before and after, what it dropped and made again). True when
    // it was compacted with nothing left to put back.
    bool repairAndCompact();

    // Closes every window of the program other than main: the child windows through
    // closeChildren, then any other visible top-level window (a statistics window, the help
    // window), and destroys what was closed, so that nothing still reads the open library.
    // False when a window stayed open.
    static bool closeOtherWindows(QWidget* main, const std::function<bool()>& closeChildren);

private:
    // The connection dialog under the title; the address typed, or nothing when it was
    // cancelled or was no address (the reason has then been shown, after `failure`).
    std::optional<QString> askServerAddress(const char* title, const std::string& failure);
    void setStatus(const QString& text);

    AppContext& m_context;
    CloseWindows m_closeWindows;
    Opened m_opened;
};

} // namespace cb
