#pragma once

// Reading printed and published pages back as a reader sees them: a PDF through poppler's
// pdftotext and pdftoppm, a web page through headless Chromium (its DOM after the page's script
// ran, or a screenshot), and the boards drawn on a page image square by square.

#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>
#include <ostream>
#include <vector>

// GoogleTest shows a QString of a failed comparison as its text.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace cb::test {

// An outside program a page test needs. When it is not installed, `missing` says so; a test then
// skips, except in CI (CI=true), where scripts/setup.sh installs it and its absence is a
// failure (`required`).
struct Tool {
    QString path;
    QString missing;
    bool required = false;
};
Tool findTool(const QString& program, const QString& package);

// The rest of a test needs the tool: without it the test skips (Qt Test's QSKIP, GoogleTest's
// GTEST_SKIP), or fails in CI.
#define CB_QTEST_NEEDS_TOOL(program, package)                                                                \
    do {                                                                                                     \
        const cb::test::Tool tool_ = cb::test::findTool(QStringLiteral(program), QStringLiteral(package));   \
        if (!tool_.missing.isEmpty()) {                                                                      \
            if (tool_.required) QFAIL(qPrintable(tool_.missing));                                            \
            QSKIP(qPrintable(tool_.missing));                                                                \
        }                                                                                                    \
    } while (false)
#define CB_GTEST_NEEDS_TOOL(program, package)                                                                \
    do {                                                                                                     \
        const cb::test::Tool tool_ = cb::test::findTool(QStringLiteral(program), QStringLiteral(package));   \
        if (!tool_.missing.isEmpty()) {                                                                      \
            if (tool_.required) FAIL() << tool_.missing.toStdString();                                       \
            GTEST_SKIP() << tool_.missing.toStdString();                                                     \
        }                                                                                                    \
    } while (false)

// Runs program with its arguments (no shell) and waits up to timeoutMs; its standard output,
// or nothing with the reason in why (it could not start, timed out or exited non-zero).
std::optional<QByteArray> runTool(const QString& program, const QStringList& arguments, QString& why,
                                  int timeoutMs = 120000);

// The text of a PDF in its layout (pdftotext -layout), pages apart by form feeds.
std::optional<QString> pdfText(const QString& pdf, QString& why);
// The number of pages of a PDF (pdfinfo).
std::optional<int> pdfPageCount(const QString& pdf, QString& why);
// Page `page` (from 1) of a PDF as an image at dpi (pdftoppm).
std::optional<QImage> pdfPage(const QString& pdf, int page, int dpi, QString& why);

// Headless Chromium on url with a fresh profile: the page's DOM after its script ran
// (--dump-dom), or a screenshot of a window of that size.
std::optional<QString> browserDom(const QString& url, QString& why);
std::optional<QImage> browserScreenshot(const QString& url, QSize window, QString& why);

// The web page's board as its DOM holds it: one character per standard number 1..32 from the
// drawn pieces (<use class="piece black man" data-square="12">): "." empty, "b"/"w" a man,
// "B"/"W" a king; "?" for a square holding two pieces.
QString domBoard(const QString& dom);
// The value of attribute `name` of the element whose id is `id`; empty when absent.
QString domAttribute(const QString& dom, const QString& id, const QString& name);

// The boards drawn on an image (the program's board pictures, printed or in a browser): the
// bounding box of each block of dark-green squares that is about as high as it is wide, top to
// bottom.
std::vector<QRectF> boardsIn(const QImage& image);
// What the board drawn in `board` shows on the square at view index v (0 the bottom-left
// square, as the program's board views count): the characters of domBoard, by the colours of
// the board pictures (a man's top, a king's crown and the top beside it).
char squareShown(const QImage& image, const QRectF& board, int viewIndex);
// The whole board drawn in `board` by standard number, as domBoard; rotated boards show
// square 32 bottom left.
QString boardShown(const QImage& image, const QRectF& board, bool rotated = false);

} // namespace cb::test
