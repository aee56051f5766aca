/*
 * Renders the toolbar pictures and the program icon to images and judges them by pixel counts, so
 * no reference pictures are needed. Two helpers measure how much of an image is painted and how
 * many colours it holds. The tests check sizes, distinctness and the edges of the button table.
 */
#include "toolbaricons.h"

#include "mainmenus.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QSet>
#include <QtTest>

using namespace cb;

namespace {

// The share of pixels that are not fully transparent.
double coverage(const QImage& image)
{
    int painted = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0) ++painted;
    // An image without pixels would give 0/0 here, which is NaN, and a comparison with NaN is
    // false, so the callers' checks would fail.
    return double(painted) / (image.width() * image.height());
}

// The number of different colours in the picture.
int colours(const QImage& image)
{
    QSet<QRgb> seen;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) seen.insert(image.pixel(x, y));
    return int(seen.size());
}

} // namespace

class ToolbarIconsTest : public QObject {
    Q_OBJECT

private slots:
    void everyButtonHasItsOwnPictureAtBothSizes();
    void outsideTheTableIsEmpty();
    void programIconHasTheUsualSizes();
};

void ToolbarIconsTest::everyButtonHasItsOwnPictureAtBothSizes()
{
    // Holds the pictures accepted so far. Comparing a new one with these checks each pair of
    // buttons once.
    std::vector<QImage> small;
    for (int i = 0; i < ToolbarButtonCount; ++i) {
        const QIcon icon = toolbarIcon(i);
        const QList<QSize> sizes = icon.availableSizes();
        QVERIFY2(sizes.contains(QSize(16, 16)) && sizes.contains(QSize(32, 32)),
                 qPrintable(QString::number(i)));

        const QImage image = icon.pixmap(QSize(16, 16)).toImage();
        // A picture, not an empty square or a flat patch of one colour.
        QVERIFY2(coverage(image) > 0.15, qPrintable(QString("button %1 is nearly empty").arg(i)));
        QVERIFY2(colours(image) >= 3, qPrintable(QString("button %1 is flat").arg(i)));
        for (std::size_t j = 0; j < small.size(); ++j)
            QVERIFY2(image != small[j], qPrintable(QString("buttons %1 and %2 look the same").arg(j).arg(i)));
        small.push_back(image);
    }
}

void ToolbarIconsTest::outsideTheTableIsEmpty()
{
    QVERIFY(toolbarIcon(-1).isNull());
    QVERIFY(toolbarIcon(ToolbarButtonCount).isNull());
    QVERIFY(toolbarPixmap(ToolbarButtonCount, 16).isNull());
}

void ToolbarIconsTest::programIconHasTheUsualSizes()
{
    const QIcon icon = programIcon();
    for (int side : {16, 32, 48, 256}) QVERIFY(icon.availableSizes().contains(QSize(side, side)));
    const double c = coverage(icon.pixmap(QSize(32, 32)).toImage());
    // A disc touching all four edges covers pi/4 of its square, about 0.785, while a full square
    // would give 1.0 and fail.
    QVERIFY(c > 0.5 && c < 0.95); // a round piece
}

QTEST_MAIN(ToolbarIconsTest)
#include "toolbaricons_test.moc"
