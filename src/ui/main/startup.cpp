#include "startup.h"


#include "appcontext.h"
#include "boardpictures.h"
#include "database.h"
#include "librarymaintenance.h"
#include "libraryupdate.h"
#include "programfolder.h"
#include "prompter.h"
#include "recentlibraries.h"
#include "settingsfile.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QScreen>
#include <QStandardPaths>
#include <QWidget>

#include <algorithm>
#include <optional>

namespace cb {
namespace {

Q_LOGGING_CATEGORY(lcStartUp, "crownbook.startup")

const QString section = QStringLiteral("Settings");

// A placement value counts only when the whole text is a number (blanks around it allowed).
// The text reader also takes "nan" and "inf", which are no placement: the range test is
// written so that a NaN fails it too, before it could reach the conversion to int.
std::optional<int> numberIn(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !(value >= -1e9 && value <= 1e9)) return std::nullopt;
    return static_cast<int>(value);
}

int toPixels(int twips)
{
    return twips / StartUp::TwipsPerPixel;
}

QSize screenOf(const QWidget& window)
{
    const QScreen* screen = window.screen();
    return screen ? screen->geometry().size() : QSize(1024, 768);
}

// The part of the window's screen that windows may take (without panels and task bars).
QRect availableOf(const QWidget& window)
{
    const QScreen* screen = window.screen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

} // namespace

StartUp::StartUp(AppContext& context, StartUpHooks hooks)
    : m_context(context), m_hooks(std::move(hooks)),
      m_templateCopyFolder(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
{
}

QString StartUp::caption()
{
    return QStringLiteral("Crownbook - Version %1.%2.%3")
        .arg(CB_VERSION_MAJOR)
        .arg(CB_VERSION_MINOR)
        .arg(CB_VERSION_PATCH);
}

bool StartUp::load(QWidget& window)
{
    // The program folder with export/ in it; an installed program's, on its first start, made
    // from the installation. What cannot be made is reported by the settings file and the
    // library when they are used.
    const ProgramFolders folders = programFolders();
    if (const std::optional<QString> problem = prepareProgramFolder(folders))
        qCWarning(lcStartUp).noquote() << *problem;
    QDir::setCurrent(folders.program);

    // A copy of the empty template in the user's own folder; failures never stop the program.
    if (!m_templateCopyFolder.isEmpty()) {
        const QString copy = QDir(m_templateCopyFolder).filePath(QStringLiteral("crownb2t.db"));
        if (!QFile::exists(copy) && QDir().mkpath(m_templateCopyFolder))
            QFile::copy(QDir(folders.installation).filePath(QStringLiteral("crownb2t.db")), copy);
    }

    restorePlacement(window);
    if (m_hooks.showBanner) m_hooks.showBanner();

    if (const std::optional<QString> problem = m_context.pictures.load(folders.installation)) {
        m_context.prompter.error(problem->toStdString());
        return false;
    }
    if (!openLibrary()) {
        m_context.prompter.error(
            "Unable to open the database specified in the .INI file nor the default database! Aborting!!");
        return false;
    }
    // The board tables are compile-time constants (squares.h): nothing to fill.
    m_activated = false;
    window.setWindowTitle(caption());
    return true;
}

bool StartUp::openLastLibrary()
{
    if (numericValue(m_context.settings.ReadSetting(section, QStringLiteral("OpenLastLibrary"),
                                                    QStringLiteral("1"))) == 0)
        return false;
    RecentLibraries recent(m_context.settings);
    const QStringList entries = recent.entries();
    if (entries.isEmpty()) return false;
    const QString last = entries.front();
    QString why;
    if (isTemplateLibrary(last))
        why = QStringLiteral("it is the template");
    else if (m_context.database.open(last))
        return true;
    else
        why = m_context.database.lastError().simplified();
    recent.remove(last);
    m_note = QStringLiteral(
                 "The library opened last, %1, did not open (%2); it was taken off the recent libraries.")
                 .arg(QDir::toNativeSeparators(last), why);
    qCWarning(lcStartUp).noquote() << m_note;
    return false;
}

bool StartUp::openLibrary()
{
    m_note.clear();
    if (openLastLibrary()) return true;
    const QString fallback = programFile(QStringLiteral("crownb2.db"));
    const QString path = m_context.settings.ReadSetting(section, QStringLiteral("Database"), fallback);
    // The template is copied for new libraries and never used as one: a setting naming it is
    // passed over like one naming a file that does not open.
    if (isTemplateLibrary(path)) {
        qCWarning(lcStartUp).noquote() << "the Database setting names the template; it is not opened";
    } else if (!path.isEmpty()) {
        if (m_context.database.open(path)) return true;
        qCWarning(lcStartUp).noquote()
            << "the Database setting's library did not open:" << m_context.database.lastError();
    }
    if (m_context.database.open(fallback)) return true;
    qCWarning(lcStartUp).noquote() << "the default library did not open:" << m_context.database.lastError();
    return false;
}

QRect StartUp::restoredGeometry(const PlacementTexts& texts, const QRect& design, QSize screen)
{
    const int screenWidth = screen.width() * TwipsPerPixel;
    const int screenHeight = screen.height() * TwipsPerPixel;
    int left = numberIn(texts.left).value_or(design.x() * TwipsPerPixel);
    int top = numberIn(texts.top).value_or(design.y() * TwipsPerPixel);
    // A size must be positive to mean anything.
    int width = design.width() * TwipsPerPixel;
    if (const std::optional<int> w = numberIn(texts.width); w && *w > 0) width = *w;
    int height = design.height() * TwipsPerPixel;
    if (const std::optional<int> h = numberIn(texts.height); h && *h > 0) height = *h;

    left = std::max(0, std::min(left, screenWidth - width));
    top = std::max(0, std::min(top, screenHeight - height));
    return {toPixels(left), toPixels(top), std::max(1, toPixels(width)), std::max(1, toPixels(height))};
}

void StartUp::restorePlacement(QWidget& window)
{
    const QSize screen = m_screen.isValid() ? m_screen : screenOf(window);
    SettingsFile& settings = m_context.settings;
    bool anyPlacement = false;
    for (const char* key : {"Left", "Top", "Width", "Height"})
        anyPlacement = anyPlacement || !settings.ReadSetting(section, QString::fromLatin1(key), QString()).trimmed().isEmpty();
    if (!anyPlacement) {
        // The first start: about three quarters of the available screen, in its middle.
        const QRect available = m_screen.isValid() ? QRect(QPoint(0, 0), m_screen) : availableOf(window);
        const QSize size(available.width() * 3 / 4, available.height() * 3 / 4);
        window.resize(size);
        window.move(available.topLeft() +
                    QPoint((available.width() - size.width()) / 2, (available.height() - size.height()) / 2));
        restoreWindowState(window);
        return;
    }
    const PlacementTexts texts{
        settings.ReadSetting(section, QStringLiteral("Left"), QStringLiteral("0")),
        settings.ReadSetting(section, QStringLiteral("Top"), QStringLiteral("0")),
        settings.ReadSetting(section, QStringLiteral("Width"),
                             QString::number(screen.width() * TwipsPerPixel / 2)),
        settings.ReadSetting(section, QStringLiteral("Height"),
                             QString::number(screen.height() * TwipsPerPixel / 2)),
    };
    const QRect placed = restoredGeometry(texts, QRect(window.pos(), window.size()), screen);
    window.move(placed.topLeft());
    window.resize(placed.size());
    restoreWindowState(window);
}

void StartUp::restoreWindowState(QWidget& window)
{
    const std::optional<int> state =
        numberIn(m_context.settings.ReadSetting(section, QStringLiteral("Windowstate"), QStringLiteral("0")));
    if (state == 0)
        window.setWindowState(Qt::WindowNoState);
    else if (state == 1)
        window.setWindowState(Qt::WindowMinimized);
    else if (state == 2)
        window.setWindowState(Qt::WindowMaximized);
}

void StartUp::activate()
{
    if (m_activated) return;
    m_activated = true;
    // A library of an earlier version gets the openings of its games first, once.
    bringLibraryUpToDate(m_context);
    // The same reading as the Options dialog's check boxes: a number other than 0 is on.
    auto on = [this](const QString& key) {
        return numericValue(m_context.settings.ReadSetting(section, key, QStringLiteral("0"))) != 0;
    };
    if (on(QStringLiteral("AutoOpenNewGame")) && m_hooks.openNewGame) m_hooks.openNewGame();
    if (on(QStringLiteral("AutoOpenGamesList")) && m_hooks.openGamesList) m_hooks.openGamesList();
}

void StartUp::shutdown(const QWidget& window)
{
    const Qt::WindowStates states = window.windowState();
    int state = 0;
    if (states & Qt::WindowMinimized)
        state = 1;
    else if (states & (Qt::WindowMaximized | Qt::WindowFullScreen))
        state = 2;

    SettingsFile& settings = m_context.settings;
    if (state == 0) {
        settings.WriteSetting(section, QStringLiteral("Left"), QString::number(window.x() * TwipsPerPixel));
        settings.WriteSetting(section, QStringLiteral("Top"), QString::number(window.y() * TwipsPerPixel));
        settings.WriteSetting(section, QStringLiteral("Width"),
                              QString::number(window.width() * TwipsPerPixel));
        settings.WriteSetting(section, QStringLiteral("Height"),
                              QString::number(window.height() * TwipsPerPixel));
    }
    settings.WriteSetting(section, QStringLiteral("Windowstate"), QString::number(state));
}

} // namespace cb
