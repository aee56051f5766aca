/*
 * Steps the About dialog's animation by hand through advance(), then in real time through its
 * timer, and checks that OK ends the dialog. step() is the place in the sequence, frame() the
 * picture that belongs there, and shownPicture() must agree with both. A new frmAbout in each test
 * keeps one test's steps out of the next.
 */
#include "frmabout.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

using namespace cb;

class FrmAboutTest : public QObject {
    Q_OBJECT

private slots:
    void framesFollowTheSequence();
    void framesAreSevenDifferentPictures();
    void timerRunsOnlyWhileShown();
    void okClosesAndIsTheDefault();
    void captions();
};

void FrmAboutTest::framesFollowTheSequence()
{
    frmAbout about;
    QCOMPARE(about.step(), 0);
    QCOMPARE(about.frame(), 0);

    // Two full turns: after step 11 the animation starts again at step 0.
    const int expected[] = {1, 2, 3, 2, 1, 0, 4, 5, 6, 5, 4, 0, 1, 2, 3, 2, 1, 0, 4, 5, 6, 5, 4, 0};
    // expected[i] is the state after i + 1 calls of advance(): at i = 11 the step is 12 % 12 = 0
    // and the frame is 0 again.
    for (int i = 0; i < static_cast<int>(std::size(expected)); ++i) {
        about.advance();
        QCOMPARE(about.step(), (i + 1) % frmAbout::StepCount);
        QCOMPARE(about.frame(), expected[i]);
        QCOMPARE(about.shownPicture().toImage(), about.framePicture(expected[i]).toImage());
    }
}

void FrmAboutTest::framesAreSevenDifferentPictures()
{
    frmAbout about;
    for (int a = 0; a < frmAbout::FrameCount; ++a) {
        const QPixmap& frame = about.framePicture(a);
        QCOMPARE(frame.deviceIndependentSize().toSize(), QSize(40, 40));
        // Starting b below a compares each pair once and no frame with itself.
        for (int b = 0; b < a; ++b)
            QVERIFY2(frame.toImage() != about.framePicture(b).toImage(),
                     qPrintable(QString("frames %1 and %2").arg(a).arg(b)));
    }
}

void FrmAboutTest::timerRunsOnlyWhileShown()
{
    frmAbout about;
    QVERIFY(!about.timer().isActive());
    QCOMPARE(about.timer().interval(), 60);

    about.show();
    QVERIFY(about.timer().isActive());
    // The timer fires only while the event loop runs, which QTRY does between its checks.
    QTRY_VERIFY_WITH_TIMEOUT(about.step() > 0, 2000);

    about.close();
    QVERIFY(!about.timer().isActive());
}

void FrmAboutTest::okClosesAndIsTheDefault()
{
    frmAbout about;
    about.show();
    auto* ok = about.findChild<QPushButton*>("cmdOK");
    QVERIFY(ok);
    QVERIFY(ok->isDefault());
    QTest::mouseClick(ok, Qt::LeftButton);
    QVERIFY(!about.isVisible());
    QCOMPARE(about.result(), int(QDialog::Accepted));
}

void FrmAboutTest::captions()
{
    frmAbout about;
    QCOMPARE(about.windowTitle(), QString("About"));
    QCOMPARE(about.findChild<QLabel*>("lbCrownbook")->text(), QString("Crownbook"));
    QCOMPARE(about.findChild<QLabel*>("lblVersion")->text(), QString("Version 2.1.0"));
}

QTEST_MAIN(FrmAboutTest)
#include "frmabout_test.moc"
