#pragma once

#include <QRect>
#include <QSize>
#include <QString>

#include <functional>

class QWidget;

namespace cb {

struct AppContext;

// What start-up and the first activation call that other windows provide.
struct StartUpHooks {
    std::function<void()> showBanner;    // the About window, modal; start-up waits for it
    std::function<void()> openNewGame;   // File > "&New Game"
    std::function<void()> openGamesList; // File > "Games &List"
};

// The window placement texts of the settings file (twips), as read.
struct PlacementTexts {
    QString left;
    QString top;
    QString width;
    QString height;
};

// The start-up, first activation and shutdown of the main window, apart from the window so
// that each step can be checked on its own. Placement is kept in twips, 15 per pixel.
class StartUp {
public:
    static constexpr int TwipsPerPixel = 15;

    // context is not owned and must outlive the object.
    StartUp(AppContext& context, StartUpHooks hooks);

    // Where the template copy goes (default: the user's application data folder).
    void setTemplateCopyFolder(const QString& folder) { m_templateCopyFolder = folder; }
    // The screen the placement is kept on, in pixels (default: the window's screen).
    void setScreenSize(QSize pixels) { m_screen = pixels; }

    // The load step, in order: program folder made ready (export/; an installed program's
    // first start also makes the folder, its settings file and its default library from the
    // installation) and current, template copy, placement restored, banner, board pictures
    // (of the installation), library opened (the Database setting, else the default library
    // crownb2.db), caption. False when the program must end; the reason has then been shown.
    //
    // While [Settings] OpenLastLibrary is on (its default), the library opened last (the first
    // of the recent libraries) is tried before the Database setting; one that does not open is
    // taken off the recent libraries and the start goes on as without the setting, leaving
    // what happened in note().
    bool load(QWidget& window);
    // What the start has to tell beside the library it opened (a last library that did not
    // open); empty when nothing.
    const QString& note() const { return m_note; }

    // The first activation after load(): the auto-open settings open their windows; later
    // calls do nothing.
    void activate();
    bool activated() const { return m_activated; }

    // The unload step: the placement (normal state only) and Windowstate (always).
    void shutdown(const QWidget& window);

    // "Crownbook - Version 2.1.0", from the program's version number.
    static QString caption();

    // The window rectangle (pixels) for the placement texts: each number replaces the design
    // value, and the window is then kept on the screen (left and top at least 0, right and
    // bottom edges not beyond the screen unless the window is larger than the screen).
    static QRect restoredGeometry(const PlacementTexts& texts, const QRect& design, QSize screen);

private:
    bool openLibrary();
    bool openLastLibrary();
    void restorePlacement(QWidget& window);
    void restoreWindowState(QWidget& window);

    AppContext& m_context;
    StartUpHooks m_hooks;
    QString m_templateCopyFolder;
    QSize m_screen;
    bool m_activated = false;
    QString m_note;
};

} // namespace cb
