#include "stopdialog.h"

#include <QProgressDialog>
#include <QPushButton>
#include <QtTest>

#include <functional>

using namespace cb;

// The Stop dialog of a long operation, driven by the keys and the button a user has while the
// work runs: the operation reads wasCanceled() between two of its steps.
class StopDialogTest : public QObject {
    Q_OBJECT

private slots:
    void userAction_data();
    void userAction();
};

using Action = std::function<void(QProgressDialog&)>;
Q_DECLARE_METATYPE(Action)

void StopDialogTest::userAction_data()
{
    QTest::addColumn<Action>("action");
    QTest::addColumn<bool>("stops");
    const auto key = [](Qt::Key k) {
        return Action([k](QProgressDialog&) { QTest::keyClick(QApplication::focusWidget(), k); });
    };
    QTest::newRow("Return does not stop") << key(Qt::Key_Return) << false;
    QTest::newRow("Enter does not stop") << key(Qt::Key_Enter) << false;
    QTest::newRow("Escape stops") << key(Qt::Key_Escape) << true;
    QTest::newRow("the Stop button stops") << Action([](QProgressDialog& dialog) {
        auto* stop = dialog.findChild<QPushButton*>(QStringLiteral("cmdStop"));
        QVERIFY(stop);
        QTest::mouseClick(stop, Qt::LeftButton);
    }) << true;
}

void StopDialogTest::userAction()
{
    QFETCH(Action, action);
    QFETCH(bool, stops);
    QWidget main;
    main.resize(400, 300);
    main.show();
    QProgressDialog dialog(&main);
    showStopDialog(dialog, QStringLiteral("PGN Import"), QStringLiteral("Importing PGN game file #1"));
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.activateWindow();
    QApplication::processEvents();
    QVERIFY(QApplication::focusWidget());

    action(dialog);
    QApplication::processEvents();

    QCOMPARE(dialog.wasCanceled(), stops);
    // A dialog that was not stopped stays up over the work.
    QCOMPARE(dialog.isVisible(), !stops);
}

QTEST_MAIN(StopDialogTest)
#include "stopdialog_test.moc"
