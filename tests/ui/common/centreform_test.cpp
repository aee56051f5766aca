/*
 * Checks where CentreForm puts a window: in the middle of the main window, or of the screen when
 * no main window shows, moved as far as needed to stay on the screen. The table test feeds plain
 * rectangles to the overload that returns one, so edge cases need no real display. Two more tests
 * let the other overload move a real dialog.
 */
#include "centreform.h"

#include <QDialog>
#include <QMainWindow>
#include <QScreen>
#include <QtTest>

#include <optional>

using namespace cb;

Q_DECLARE_METATYPE(std::optional<QRect>)

class CentreFormTest : public QObject {
    Q_OBJECT

private slots:
    void placement_data();
    void placement();
    void widgetOverMainWindow();
    void widgetWithoutVisibleMainWindow();
};

void CentreFormTest::placement_data()
{
    QTest::addColumn<QSize>("window");
    QTest::addColumn<std::optional<QRect>>("mainWindow");
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QPoint>("topLeft");

    const QRect screen(0, 0, 1920, 1080);
    QTest::newRow("centred over the main window")
        << QSize(200, 100) << std::optional<QRect>(QRect(100, 100, 800, 600)) << screen << QPoint(400, 350);
    QTest::newRow("main window hidden: centred on the screen")
        << QSize(200, 100) << std::optional<QRect>() << screen << QPoint(860, 490);
    QTest::newRow("larger than the main window at the top left: pulled to 0, 0")
        << QSize(600, 400) << std::optional<QRect>(QRect(0, 0, 300, 200)) << screen << QPoint(0, 0);
    // Plain centring gives x = 1600 + (300 - 600) / 2 = 1450 and y = 900 + (150 - 400) / 2 = 775,
    // so the far edges decide: 1920 - 600 = 1320 and 1080 - 400 = 680.
    QTest::newRow("larger than the main window near the bottom right: pulled inside")
        << QSize(600, 400) << std::optional<QRect>(QRect(1600, 900, 300, 150)) << screen << QPoint(1320, 680);
    QTest::newRow("main window partly off the left and top edges")
        << QSize(200, 100) << std::optional<QRect>(QRect(-500, -400, 600, 500)) << screen << QPoint(0, 0);
    // Fitting the right edge alone would give x = 1920 - 2400 = -480; the left and top edges must
    // win when both cannot fit.
    QTest::newRow("larger than the screen keeps its top-left corner on it")
        << QSize(2400, 1300) << std::optional<QRect>(QRect(100, 100, 800, 600)) << screen << QPoint(0, 0);
    // Plain centring gives x = 1900, which lies on the primary screen; the limit is this screen's
    // left edge at 1920, not 0.
    QTest::newRow("screen right of the primary one")
        << QSize(1000, 700) << std::optional<QRect>(QRect(2000, 100, 800, 600)) << QRect(1920, 0, 1280, 1024)
        << QPoint(1920, 50);
}

void CentreFormTest::placement()
{
    QFETCH(QSize, window);
    QFETCH(std::optional<QRect>, mainWindow);
    QFETCH(QRect, screen);
    QFETCH(QPoint, topLeft);

    const QRect placed = CentreForm(QRect(QPoint(7, 7), window), mainWindow, screen);
    QCOMPARE(placed.topLeft(), topLeft);
    QCOMPARE(placed.size(), window);
}

void CentreFormTest::widgetOverMainWindow()
{
    QMainWindow main;
    main.setGeometry(60, 50, 500, 400);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));

    QDialog dialog(&main);
    dialog.setFixedSize(200, 100);
    CentreForm(dialog);

    // The frame counts, title bar included, and its size is dependable only once the window has
    // been exposed.
    const QRect frame = main.frameGeometry();
    const QPoint expected(frame.left() + (frame.width() - 200) / 2, frame.top() + (frame.height() - 100) / 2);
    QCOMPARE(dialog.pos(), expected);
}

void CentreFormTest::widgetWithoutVisibleMainWindow()
{
    QMainWindow main; // never shown
    main.setGeometry(0, 0, 100, 100);
    QDialog dialog(&main);
    dialog.setFixedSize(200, 100);
    CentreForm(dialog);

    const QRect screen = main.screen()->availableGeometry();
    QCOMPARE(dialog.pos(),
             QPoint(screen.left() + (screen.width() - 200) / 2, screen.top() + (screen.height() - 100) / 2));
}

QTEST_MAIN(CentreFormTest)
#include "centreform_test.moc"
