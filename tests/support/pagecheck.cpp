/*
 * Runs poppler's tools and headless Chromium as child processes and turns their output into text,
 * page images and 32-character board strings that tests can compare. The calls share one process
 * runner, which returns standard output or fills in a reason that its callers pass on. Images are
 * handed out in a 32-bit format because the board search reads raw scan lines as whole pixels.
 * From an image the path goes from board rectangles to squares, then to one or two small averaged
 * spots per square and their colour class. Boards read from the DOM use the same characters and
 * order, so both kinds compare directly.
 */
#include "pagecheck.h"

#include "squares.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <unistd.h>

#include <algorithm>

namespace cb::test {

namespace {

// Only the path of the profile goes into the list, so the caller must keep the QTemporaryDir alive
// until the browser has ended.
QStringList browserArguments(const QTemporaryDir& profile)
{
    QStringList arguments{QStringLiteral("--headless"),
                          QStringLiteral("--disable-gpu"),
                          QStringLiteral("--no-first-run"),
                          QStringLiteral("--disable-background-networking"),
                          QStringLiteral("--disable-component-update"),
                          QStringLiteral("--disable-sync"),
                          QStringLiteral("--user-data-dir=") + profile.path()};
    // Chromium's sandbox refuses to run as root; any other user keeps it.
    if (geteuid() == 0) arguments << QStringLiteral("--no-sandbox");
    return arguments;
}

// The tolerance is inclusive and applies to each channel by itself, so one channel that is too far
// off rejects the colour.
bool near(const QColor& c, int r, int g, int b, int tolerance)
{
    return std::abs(c.red() - r) <= tolerance && std::abs(c.green() - g) <= tolerance &&
           std::abs(c.blue() - b) <= tolerance;
}

// The tolerance of 22 accepts red 16 to 60, green 98 to 142 and blue 40 to 84. It is tighter than
// the green of inkOf because it judges single pixels of a whole page, not an averaged spot known
// to lie on a board.
bool isDarkGreen(QRgb pixel)
{
    return near(QColor::fromRgb(pixel), 38, 120, 62, 22);
}

// The colour of a small area of the image, averaged.
QColor average(const QImage& image, QPointF centre, double radius)
{
    long r = 0, g = 0, b = 0, n = 0;
    // The bounds are cut to whole pixels, clamped to the image and inclusive: a centre of 50 with
    // radius 1 takes 49 to 51, so 9 pixels in all.
    const int r0 = std::max(0, static_cast<int>(centre.y() - radius));
    const int r1 = std::min(image.height() - 1, static_cast<int>(centre.y() + radius));
    const int c0 = std::max(0, static_cast<int>(centre.x() - radius));
    const int c1 = std::min(image.width() - 1, static_cast<int>(centre.x() + radius));
    for (int y = r0; y <= r1; ++y)
        for (int x = c0; x <= c1; ++x) {
            const QColor c = image.pixelColor(x, y);
            r += c.red();
            g += c.green();
            b += c.blue();
            ++n;
        }
    // A spot wholly outside the image leaves the loops empty, and this keeps the division below
    // from dividing by zero.
    if (n == 0) return {};
    return QColor(static_cast<int>(r / n), static_cast<int>(g / n), static_cast<int>(b / n));
}

enum class Ink { Green, Red, Black, Ivory, Gold, Other };

// The colour ranges do not overlap, so the order of the tests does not affect the result. Gold and
// ivory are told apart by blue, below 110 against above 160. Colours in the gaps, such as a mid
// grey of 120, 120, 120, become Other instead of being forced into the nearest class.
Ink inkOf(const QColor& c)
{
    if (near(c, 38, 120, 62, 30)) return Ink::Green;
    if (c.red() > 150 && c.green() < 90 && c.blue() < 90) return Ink::Red;
    if (c.red() < 80 && c.green() < 80 && c.blue() < 80) return Ink::Black;
    if (c.red() > 180 && c.green() > 120 && c.blue() < 110) return Ink::Gold;
    if (c.red() > 200 && c.green() > 195 && c.blue() > 160) return Ink::Ivory;
    return Ink::Other;
}

} // namespace

Tool findTool(const QString& program, const QString& package)
{
    Tool tool;
    tool.path = QStandardPaths::findExecutable(program);
    // Only the exact text "true" counts; CI=1 leaves the tool optional.
    tool.required = qEnvironmentVariable("CI") == QLatin1String("true");
    if (tool.path.isEmpty())
        tool.missing =
            QStringLiteral("%1 is not installed (Debian package %2, which scripts/setup.sh installs)")
                .arg(program, package);
    return tool;
}

std::optional<QByteArray> runTool(const QString& program, const QStringList& arguments, QString& why,
                                  int timeoutMs)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    // Warnings on standard error must not mix with the output that callers parse; they are used
    // only in the failure message.
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start();
    // Starting has its own limit of 30 seconds, which comes on top of timeoutMs.
    if (!process.waitForStarted(30000)) {
        why = QStringLiteral("%1 could not be started: %2").arg(program, process.errorString());
        return std::nullopt;
    }
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        // kill does not wait for the process to go, so this gives it up to 5 seconds before the
        // caller removes the temporary folders it may still be using.
        process.waitForFinished(5000);
        why = QStringLiteral("%1 did not finish in %2 ms").arg(program).arg(timeoutMs);
        return std::nullopt;
    }
    // The exit code means something only after a normal exit, so a crash is tested for separately.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        why = QStringLiteral("%1 %2 failed with status %3: %4")
                  .arg(program, arguments.join(QLatin1Char(' ')))
                  .arg(process.exitCode())
                  .arg(QString::fromLocal8Bit(process.readAllStandardError()).right(2000));
        return std::nullopt;
    }
    return process.readAllStandardOutput();
}

std::optional<QString> pdfText(const QString& pdf, QString& why)
{
    // The final "-" sends the text to standard output, where runTool collects it, instead of to a
    // file.
    const std::optional<QByteArray> out =
        runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}, why);
    if (!out) return std::nullopt;
    return QString::fromUtf8(*out);
}

std::optional<int> pdfPageCount(const QString& pdf, QString& why)
{
    const std::optional<QByteArray> out = runTool(QStringLiteral("pdfinfo"), {pdf}, why);
    if (!out) return std::nullopt;
    // The multiline option lets ^ match at the start of any line; without it the count would be
    // found only on the first line of the output.
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption)
            .match(QString::fromUtf8(*out));
    if (!match.hasMatch()) {
        why = QStringLiteral("pdfinfo gave no page count");
        return std::nullopt;
    }
    return match.captured(1).toInt();
}

std::optional<QImage> pdfPage(const QString& pdf, int page, int dpi, QString& why)
{
    QTemporaryDir folder;
    const QString prefix = folder.filePath(QStringLiteral("page"));
    // Giving the same page as first and last renders just that one, and -singlefile leaves the
    // page number out of the file name, so the result is exactly the prefix plus ".png".
    const QStringList arguments{QStringLiteral("-r"),
                                QString::number(dpi),
                                QStringLiteral("-f"),
                                QString::number(page),
                                QStringLiteral("-l"),
                                QString::number(page),
                                QStringLiteral("-png"),
                                QStringLiteral("-singlefile"),
                                pdf,
                                prefix};
    if (!runTool(QStringLiteral("pdftoppm"), arguments, why)) return std::nullopt;
    // The image is loaded into memory here, before the folder and its file are removed on return.
    QImage image(prefix + QStringLiteral(".png"));
    if (image.isNull()) {
        why = QStringLiteral("pdftoppm wrote no image of page %1").arg(page);
        return std::nullopt;
    }
    return image.convertToFormat(QImage::Format_RGB32);
}

std::optional<QString> browserDom(const QString& url, QString& why)
{
    QTemporaryDir profile;
    QStringList arguments = browserArguments(profile);
    arguments << QStringLiteral("--dump-dom") << url;
    const std::optional<QByteArray> out = runTool(QStringLiteral("chromium"), arguments, why);
    if (!out) return std::nullopt;
    return QString::fromUtf8(*out);
}

std::optional<QImage> browserScreenshot(const QString& url, QSize window, QString& why)
{
    QTemporaryDir profile;
    QTemporaryDir shots;
    const QString file = shots.filePath(QStringLiteral("page.png"));
    QStringList arguments = browserArguments(profile);
    // Without scrollbars the page gets the full width of the window, and no bar appears in the
    // picture.
    arguments << QStringLiteral("--hide-scrollbars")
              << QStringLiteral("--window-size=%1,%2").arg(window.width()).arg(window.height())
              << QStringLiteral("--screenshot=") + file << url;
    if (!runTool(QStringLiteral("chromium"), arguments, why)) return std::nullopt;
    QImage image(file);
    if (image.isNull()) {
        why = QStringLiteral("chromium wrote no screenshot");
        return std::nullopt;
    }
    return image.convertToFormat(QImage::Format_RGB32);
}

QString domBoard(const QString& dom)
{
    QString board(32, QLatin1Char('.'));
    static const QRegularExpression use(QStringLiteral("<use\\b[^>]*>"));
    static const QRegularExpression kind(QStringLiteral("class=\"piece (black|white) (man|king)\""));
    static const QRegularExpression square(QStringLiteral("data-square=\"(\\d+)\""));
    // Kind and square are looked up separately within one tag, so the order of its attributes does
    // not matter. A white king with data-square 5 puts "W" at index 4.
    for (auto it = use.globalMatch(dom); it.hasNext();) {
        const QString tag = it.next().captured(0);
        const QRegularExpressionMatch k = kind.match(tag);
        const QRegularExpressionMatch s = square.match(tag);
        if (!k.hasMatch() || !s.hasMatch()) continue;
        const int n = s.captured(1).toInt();
        // Numbers outside the board are dropped before they are used as an index; this also covers
        // digits too long for an int, for which toInt gives 0.
        if (n < 1 || n > 32) continue;
        QChar c = k.captured(1) == QLatin1String("black") ? QLatin1Char('b') : QLatin1Char('w');
        if (k.captured(2) == QLatin1String("king")) c = c.toUpper();
        // Once a square reads "?", further pieces leave it so, since it is no longer ".".
        board[n - 1] = board[n - 1] == QLatin1Char('.') ? c : QLatin1Char('?');
    }
    return board;
}

QString domAttribute(const QString& dom, const QString& id, const QString& name)
{
    // The id is escaped so that characters such as "." match literally. Only the first matching
    // element is used.
    const QRegularExpression element(
        QStringLiteral("<[a-z]+\\b[^>]*\\bid=\"%1\"[^>]*>").arg(QRegularExpression::escape(id)));
    const QRegularExpressionMatch tag = element.match(dom);
    if (!tag.hasMatch()) return {};
    const QRegularExpressionMatch value =
        QRegularExpression(QStringLiteral("\\b%1=\"([^\"]*)\"").arg(QRegularExpression::escape(name)))
            .match(tag.captured(0));
    return value.hasMatch() ? value.captured(1) : QString();
}

std::vector<QRectF> boardsIn(const QImage& image)
{
    // Runs of rows holding dark-green squares; in each, the columns green in a good part of its
    // rows (not a green mark beside the board, such as a highlighted move) span the board.
    std::vector<QRectF> boards;
    // Measures one run of rows, with bottom exclusive, and keeps it only if it is shaped like a
    // board. Boards side by side share their rows and would be measured as one wide block, which
    // the shape test rejects, so boards are found only when they stand one above another.
    const auto board = [&](int top, int bottom) {
        const int height = bottom - top;
        std::vector<int> greenRows(static_cast<std::size_t>(image.width()), 0);
        for (int y = top; y < bottom; ++y) {
            const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x)
                if (isDarkGreen(line[x])) ++greenRows[static_cast<std::size_t>(x)];
        }
        int left = -1;
        int right = -1;
        for (int x = 0; x < image.width(); ++x) {
            // In a run 400 rows high a column needs 50 green rows. A column through a board's dark
            // squares crosses four of the eight ranks, about 200 rows, which leaves ample room for
            // pieces covering the green.
            if (greenRows[static_cast<std::size_t>(x)] < height / 8) continue;
            if (left < 0) left = x;
            right = x;
        }
        const double width = right - left + 1;
        // Width and height may differ by 6 percent of the width: a block 400 wide passes with a
        // height from 376 to 424. The minimum width drops small green marks, and left stays -1
        // when no column qualified.
        if (left >= 0 && width > 40 && std::abs(width - height) <= 0.06 * width)
            boards.emplace_back(left, top, width, height);
    };
    int runTop = -1;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        int count = 0;
        // Counting stops at four, which is enough to decide the row; one to three stray green
        // pixels neither open a run nor keep one going.
        for (int x = 0; x < image.width() && count < 4; ++x)
            if (isDarkGreen(line[x])) ++count;
        if (count >= 4) {
            if (runTop < 0) runTop = y;
        } else if (runTop >= 0) {
            board(runTop, y);
            runTop = -1;
        }
    }
    // A board that reaches the last row has no row after it to close its run, so it is closed
    // here.
    if (runTop >= 0) board(runTop, image.height());
    return boards;
}

char squareShown(const QImage& image, const QRectF& board, int viewIndex)
{
    const double size = board.width() / 8.0;
    // Image rows grow downwards while view rows count from the bottom, hence 7 minus the row. On a
    // board 400 wide, index 10 is column 2, row 1: its corner lies 100 right of and 300 below the
    // board's corner, and its centre is sampled at 125, 325 with radius 2.
    const QPointF topLeft(board.left() + (viewIndex % 8) * size, board.top() + (7 - viewIndex / 8) * size);
    const double radius = std::max(1.0, size * 0.04);
    const Ink centre = inkOf(average(image, topLeft + QPointF(size * 0.5, size * 0.5), radius));
    switch (centre) {
    case Ink::Green:
        return '.';
    // A dark centre is a man without a look at the top, because a black king shows its gold or
    // light crown there.
    case Ink::Red:
    case Ink::Black:
        return 'b';
    case Ink::Ivory:
    case Ink::Gold: {
        // A king's crown covers the middle, its top shows above the crown: a gold crown on either
        // colour, or the light crown of a monochrome black king; an ivory middle and top is a man.
        const Ink top = inkOf(average(image, topLeft + QPointF(size * 0.5, size * 0.19), radius));
        if (top == Ink::Red || top == Ink::Black) return 'B';
        // With an ivory top the centre decides: gold is the crown of a white king, ivory the plain
        // face of a white man.
        if (top == Ink::Ivory) return centre == Ink::Gold ? 'W' : 'w';
        return '?';
    }
    default:
        return '?';
    }
}

QString boardShown(const QImage& image, const QRectF& board, bool rotated)
{
    QString shown(32, QLatin1Char('.'));
    // The loop follows the standard numbers, so the string has the same order whether or not the
    // board is rotated; only the place sampled for each number changes.
    for (int n = 1; n <= 32; ++n)
        shown[n - 1] = QLatin1Char(squareShown(image, board, viewToBoard(indexFromStandard(n), rotated)));
    return shown;
}

} // namespace cb::test
