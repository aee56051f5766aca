// Opens the real games list window (offscreen) over a library of many games and prints how
// long it takes: the exact count, the first rows drawn, the whole order read behind them, and
// scrolling to the last row; for the default order and for two others. The library is made
// with prepared inserts in one transaction (players, events, sites and games).
// Usage: cb_gameslist_bench [GAMES] (default 100000)
#include "appcontext.h"
#include "boardpictures.h"
#include "database.h"
#include "filepicker.h"
#include "frmgameslist.h"
#include "gameslistmodel.h"
#include "gamesquery.h"
#include "gamessort.h"
#include "libraryfile.h"
#include "prompter.h"
#include "recordbuffer.h"
#include "sessionflags.h"
#include "settingsfile.h"
#include "transaction.h"
#include "windowhost.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QListView>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <functional>

using namespace cb;

namespace {

double ms(const QElapsedTimer& t)
{
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

class PrintingPrompter : public Prompter {
public:
    Answer show(const Message& message) override
    {
        std::fprintf(stderr, "%s: %s\n", message.title.c_str(), message.text.c_str());
        return message.buttons == MessageButtons::YesNo ? Answer::No : Answer::Ok;
    }
};

class NoFilePicker : public FilePicker {
public:
    std::optional<std::string> openFile(const FileRequest&) override { return std::nullopt; }
};

class BenchHost : public WindowHost {
public:
    ChildWindow* openChild(ChildKind) override { return nullptr; }
    void SetStatus(const QString&) override {}
    QWidget* mainWidget() override { return nullptr; }
    QList<ChildWindow*> childWindows() const override { return {}; }
};

// Counts the paint events of a widget.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

bool insertRows(Database& db, const QString& sql, int count, const std::function<QVariantList(int)>& values)
{
    std::optional<QSqlQuery> query = db.prepare(sql);
    if (!query) return false;
    for (int i = 0; i < count; ++i)
        if (!db.run(*query, values(i))) return false;
    return true;
}

bool fillLibrary(Database& db, int games)
{
    const int players = std::max(50, games / 50);
    const int events = std::max(10, games / 200);
    const int sites = std::max(10, games / 400);
    QRandomGenerator random(20240521);
    Transaction transaction(db);
    if (!transaction.ok()) return false;
    const bool ok =
        insertRows(db,
                   QStringLiteral("INSERT INTO \"Players\" (\"Last Name\", \"First Name(s)\") VALUES (?, ?)"),
                   players,
                   [&](int i) {
                       return QVariantList{QStringLiteral("Player%1").arg(random.bounded(players * 7)),
                                           i % 9 == 0 ? QVariant() : QVariant(QStringLiteral("F%1").arg(i))};
                   }) &&
        insertRows(db, QStringLiteral("INSERT INTO \"Events\" (\"Event Description\") VALUES (?)"), events,
                   [](int i) { return QVariantList{QStringLiteral("Open %1").arg(i)}; }) &&
        insertRows(db, QStringLiteral("INSERT INTO \"Sites\" (\"Site Description\") VALUES (?)"), sites,
                   [](int i) { return QVariantList{QStringLiteral("Town %1").arg(i)}; }) &&
        // Record texts of 150 to 250 bytes, as games of 70 to 120 moves have.
        insertRows(
            db,
            QStringLiteral("INSERT INTO \"Games\" (\"Event\", \"Site\", \"Date\", \"Round/Game\", "
                           "\"Player1\", \"Player2\", \"Result\", \"Notes\", \"Initial Position/Moves\", "
                           "\"Source\") VALUES (?, ?, ?, ?, ?, ?, ?, '', ?, 0)"),
            games, [&](int) {
                const int year = 1850 + static_cast<int>(random.bounded(170));
                const int month = static_cast<int>(random.bounded(13));
                const int day = month == 0 ? 0 : static_cast<int>(random.bounded(29));
                return QVariantList{1 + random.bounded(events + 1),
                                    1 + random.bounded(sites),
                                    year * 65536 + month * 256 + day,
                                    QString::number(random.bounded(10)),
                                    1 + random.bounded(players + 1),
                                    1 + random.bounded(players + 1),
                                    2 + random.bounded(3),
                                    QByteArray(150 + static_cast<int>(random.bounded(100)), '\x11')};
            });
    return ok && transaction.commit();
}

// Runs the event loop until done() holds; the milliseconds it took.
double until(const std::function<bool()>& done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 10000) QApplication::processEvents();
    return ms(timer);
}

struct Figures {
    double count = 0, firstRows = 0, wholeOrder = 0, lastRows = 0;
};

Figures openList(AppContext& context, const QString& sort)
{
    Figures f;
    QElapsedTimer timer;
    timer.start();
    GamesQuery(context.database).count(QString());
    f.count = ms(timer);

    context.settings.WriteSetting(QStringLiteral("Settings"), QStringLiteral("Sort"), sort);
    context.buffer[0] = QString();
    context.buffer[1] = QString();
    PaintCounter painted;
    timer.start();
    frmGamesList window(context);
    window.gamesView()->viewport()->installEventFilter(&painted);
    window.resize(800, 600);
    window.show();
    until([&] { return painted.paints > 0; });
    f.firstRows = ms(timer);
    f.wholeOrder = ms(timer) + until([&] { return window.model()->isOrderLoaded(); });

    const int before = painted.paints;
    timer.start();
    window.gamesView()->scrollToBottom();
    until([&] { return painted.paints > before; });
    f.lastRows = ms(timer);
    std::printf("  %s\n  first line: %s\n  last line:  %s\n", qPrintable(window.windowTitle()),
                qPrintable(window.model()->gameText(0)),
                qPrintable(window.model()->gameText(window.model()->rowCount() - 1)));
    return f;
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int games = argc > 1 ? std::atoi(argv[1]) : 100000;

    QTemporaryDir dir;
    const QString templatePath = dir.filePath(QStringLiteral("crownb2t.db"));
    const QString libraryPath = dir.filePath(QStringLiteral("crownb2.db"));
    if (const auto problem = createTemplate(templatePath))
        return std::fprintf(stderr, "%s\n", qPrintable(*problem)), 1;
    if (const auto problem = createLibrary(templatePath, libraryPath))
        return std::fprintf(stderr, "%s\n", qPrintable(*problem)), 1;
    QFile ini(dir.filePath(QStringLiteral("crownb2.ini")));
    if (!ini.open(QIODevice::WriteOnly) || ini.write("[Settings]\n") < 0)
        return std::fprintf(stderr, "no ini\n"), 1;
    ini.close();

    PrintingPrompter prompter;
    NoFilePicker picker;
    SettingsFile settings(ini.fileName(), prompter);
    Database db;
    RecordBuffer buffer;
    SessionFlags flags;
    BoardPictures pictures;
    BenchHost host;
    AppContext context{prompter, picker, settings, db, buffer, flags, pictures, &host};
    if (!db.open(libraryPath)) return std::fprintf(stderr, "%s\n", qPrintable(db.lastError())), 1;

    QElapsedTimer timer;
    timer.start();
    if (!fillLibrary(db, games)) return std::fprintf(stderr, "fill: %s\n", qPrintable(db.lastError())), 1;
    std::printf("library of %d games made in %.0f ms\n", games, ms(timer));

    const QStringList sorts{
        QString(),
        QStringLiteral("Black - Ascending,White - Ascending,Result - Ascending,Date - Ascending,"
                       "Event - Ascending,Site - Ascending,Game # - Ascending,"),
        QStringLiteral("Date - Descending,Game # - Ascending,Black - Ascending,White - Ascending,"
                       "Result - Ascending,Event - Ascending,Site - Ascending,")};
    for (const QString& sort : sorts) {
        std::printf("sort %s\n", qPrintable(sort.isEmpty() ? QStringLiteral("(default)") : sort));
        const Figures f = openList(context, sort);
        std::printf("  exact count %.1f ms | first rows drawn %.1f ms | whole order read %.1f ms | "
                    "scroll to the last row %.1f ms\n",
                    f.count, f.firstRows, f.wholeOrder, f.lastRows);
    }
    return 0;
}
