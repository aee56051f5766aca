/*
 * Checks a toolbar tooltip window: where it is placed, when it shows, moves or stays put, and how
 * its timer hides it. Qt Test runs init and cleanup around each test function and each data row,
 * so a test starts with a fresh main window and a tooltip that no button has used yet. The tests
 * call showForButton with a button number, a text and a position, then read back visibility,
 * position, last button and timer state.
 */
#include "frmtooltip.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QtTest>

using namespace cb;

class FrmTooltipTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void placement_data();
    void placement();
    void showsWithoutTakingTheFocus();
    void movesToANewButtonAtOnce();
    void sameVisibleButtonChangesNothing();
    void timerHidesItAndTheSameButtonShowsItAgain();
    void hideOnRequestStopsTheTimer();

private:
    QMainWindow* m_main = nullptr;
    frmTooltip* m_tip = nullptr;
};

void FrmTooltipTest::init()
{
    m_main = new QMainWindow;
    m_main->setGeometry(40, 40, 500, 300);
    m_main->show();
    // Activation arrives asynchronously, so init waits for it; otherwise the later check that
    // showing the tooltip leaves the main window active would prove nothing.
    QVERIFY(QTest::qWaitForWindowActive(m_main));
    m_tip = new frmTooltip(m_main);
}

void FrmTooltipTest::cleanup()
{
    delete m_main; // owns the tooltip
    m_main = nullptr;
    m_tip = nullptr;
}

void FrmTooltipTest::placement_data()
{
    QTest::addColumn<QPoint>("mainTopLeft");
    QTest::addColumn<int>("buttonLeft");
    QTest::addColumn<int>("toolbarHeight");
    QTest::addColumn<QPoint>("expected");

    // 270 − 36 = 234 twips is 15.6 px, rounded to 16; 675 twips is 45 px.
    QTest::newRow("first slot") << QPoint(100, 50) << 2 << 25 << QPoint(118, 120);
    // x is window left + button left + 16 and y is window top + toolbar height + 45: 0 + 98 + 16 =
    // 114 and 0 + 25 + 45 = 70.
    QTest::newRow("slot 5 of a window at the origin") << QPoint(0, 0) << 98 << 25 << QPoint(114, 70);
    QTest::newRow("main window on a screen to the left") << QPoint(-800, 10) << 21 << 25 << QPoint(-763, 80);
}

void FrmTooltipTest::placement()
{
    QFETCH(QPoint, mainTopLeft);
    QFETCH(int, buttonLeft);
    QFETCH(int, toolbarHeight);
    QFETCH(QPoint, expected);
    QCOMPARE(frmTooltip::placement(mainTopLeft, buttonLeft, toolbarHeight), expected);
}

void FrmTooltipTest::showsWithoutTakingTheFocus()
{
    QVERIFY(!m_tip->isVisible());
    QCOMPARE(m_tip->lastButton(), -1);

    m_tip->showForButton(0, "New Game", QPoint(70, 90));
    QVERIFY(m_tip->isVisible());
    QVERIFY(m_tip->isWindow());
    QCOMPARE(m_tip->text(), QString("New Game"));
    QCOMPARE(m_tip->pos(), QPoint(70, 90));
    QCOMPARE(m_tip->size(), m_tip->findChild<QLabel*>("lblTooltip")->size());
    QVERIFY(m_tip->testAttribute(Qt::WA_ShowWithoutActivating));
    QCOMPARE(QApplication::activeWindow(), m_main);
    QVERIFY(m_tip->timer().isActive());
    QCOMPARE(m_tip->timer().interval(), 2000);
}

void FrmTooltipTest::movesToANewButtonAtOnce()
{
    m_tip->showForButton(0, "New Game", QPoint(70, 90));
    const QSize shortText = m_tip->size();
    // Stopped by hand, so that an active timer at the end can only come from the second
    // showForButton call.
    m_tip->timer().stop();

    m_tip->showForButton(10, "From this position...", QPoint(260, 90));
    QVERIFY(m_tip->isVisible());
    QCOMPARE(m_tip->lastButton(), 10);
    QCOMPARE(m_tip->text(), QString("From this position..."));
    QCOMPARE(m_tip->pos(), QPoint(260, 90));
    QVERIFY(m_tip->width() > shortText.width());
    QVERIFY(m_tip->timer().isActive());
}

void FrmTooltipTest::sameVisibleButtonChangesNothing()
{
    m_tip->showForButton(4, "Information", QPoint(100, 90));
    m_tip->timer().stop();

    m_tip->showForButton(4, "Information", QPoint(103, 91));
    QCOMPARE(m_tip->pos(), QPoint(100, 90));
    QVERIFY(!m_tip->timer().isActive()); // not restarted either
}

void FrmTooltipTest::timerHidesItAndTheSameButtonShowsItAgain()
{
    m_tip->showForButton(5, "Save", QPoint(120, 90));
    QVERIFY(m_tip->timer().isSingleShot());
    // Emits the timer's signal directly, which spares the two-second wait. This alone does not
    // stop a running QTimer, so the inactive timer checked below is the tooltip's own doing.
    QVERIFY(QMetaObject::invokeMethod(&m_tip->timer(), "timeout"));
    QVERIFY(!m_tip->isVisible());
    QVERIFY(!m_tip->timer().isActive());

    m_tip->showForButton(5, "Save", QPoint(121, 90));
    QVERIFY(m_tip->isVisible());
    QCOMPARE(m_tip->pos(), QPoint(121, 90));
    QVERIFY(m_tip->timer().isActive());
}

void FrmTooltipTest::hideOnRequestStopsTheTimer()
{
    m_tip->showForButton(1, "Games List", QPoint(80, 90));
    m_tip->hideTooltip();
    QVERIFY(!m_tip->isVisible());
    QVERIFY(!m_tip->timer().isActive());
    // The button number outlives the tooltip's visibility.
    QCOMPARE(m_tip->lastButton(), 1);
}

QTEST_MAIN(FrmTooltipTest)
#include "frmtooltip_test.moc"
