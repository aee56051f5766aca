/*
 * Checks that QtPrompter turns a message into a QMessageBox and the user's choice back into an
 * Answer. Since show() does not return before the box is closed, each test first queues a timer
 * callback, which runs in the box's own event loop, reads what is shown and then clicks a button
 * or presses a key. What it read goes into local variables of the test, and these are compared
 * after show() has returned.
 */
#include "qtfilepicker.h"
#include "qtprompter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

using namespace cb;

Q_DECLARE_METATYPE(cb::MessageIcon)
Q_DECLARE_METATYPE(cb::MessageButtons)
Q_DECLARE_METATYPE(cb::Answer)

class QtPrompterTest : public QObject {
    Q_OBJECT

private slots:
    // Tests run in the order of these declarations, not in that of the definitions below.
    void showsTheMessageAndReturnsTheButton_data();
    void showsTheMessageAndReturnsTheButton();
    void skipBoxOffersSkipSkipAllAndStop_data();
    void skipBoxOffersSkipSkipAllAndStop();
};

// What the box showed, read while it is open.
struct Seen {
    // If the callback never read a box, this stays empty and the title comparison fails, even in
    // the row that expects no icon and so equals the default icon.
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    // The default differs from the expected PlainText, so the format has to be read from a real
    // box to pass.
    Qt::TextFormat format = Qt::AutoText;
};

void QtPrompterTest::showsTheMessageAndReturnsTheButton_data()
{
    QTest::addColumn<MessageIcon>("icon");
    QTest::addColumn<MessageButtons>("buttons");
    QTest::addColumn<int>("press"); // a QMessageBox::StandardButton, or 0 to close with Escape
    QTest::addColumn<int>("iconShown");
    QTest::addColumn<int>("buttonsShown");
    QTest::addColumn<Answer>("answer");

    // The flags are held as int because the table columns are int; the test converts what the box
    // reports in the same way.
    const int yesNo = QMessageBox::Yes | QMessageBox::No;
    const int okCancel = QMessageBox::Ok | QMessageBox::Cancel;
    QTest::newRow("error: OK") << MessageIcon::Exclamation << MessageButtons::Ok << int(QMessageBox::Ok)
                               << int(QMessageBox::Warning) << int(QMessageBox::Ok) << Answer::Ok;
    QTest::newRow("confirm: Yes") << MessageIcon::Question << MessageButtons::YesNo << int(QMessageBox::Yes)
                                  << int(QMessageBox::Question) << yesNo << Answer::Yes;
    QTest::newRow("confirm: No") << MessageIcon::Question << MessageButtons::YesNo << int(QMessageBox::No)
                                 << int(QMessageBox::Question) << yesNo << Answer::No;
    QTest::newRow("confirm: Escape is No") << MessageIcon::Question << MessageButtons::YesNo << 0
                                           << int(QMessageBox::Question) << yesNo << Answer::No;
    // With a single button there is nothing to refuse, so closing the box with Escape still counts
    // as Ok. Where the box has a No or a Cancel, the rows expect that instead, and Cancel goes
    // before No when both are there.
    QTest::newRow("information: Escape is Ok")
        << MessageIcon::Information << MessageButtons::Ok << 0 << int(QMessageBox::Information)
        << int(QMessageBox::Ok) << Answer::Ok;
    QTest::newRow("ok/cancel: Escape is Cancel") << MessageIcon::Critical << MessageButtons::OkCancel << 0
                                                 << int(QMessageBox::Critical) << okCancel << Answer::Cancel;
    const int yesNoCancel = yesNo | QMessageBox::Cancel;
    QTest::newRow("yes/no/cancel: Cancel") << MessageIcon::Question << MessageButtons::YesNoCancel
                                           << int(QMessageBox::Cancel) << int(QMessageBox::Question) << yesNoCancel
                                           << Answer::Cancel;
    QTest::newRow("yes/no/cancel: Escape is Cancel") << MessageIcon::Question << MessageButtons::YesNoCancel << 0
                                                     << int(QMessageBox::Question) << yesNoCancel << Answer::Cancel;
    QTest::newRow("yes/no/cancel: No") << MessageIcon::Question << MessageButtons::YesNoCancel
                                       << int(QMessageBox::No) << int(QMessageBox::Question) << yesNoCancel
                                       << Answer::No;
    QTest::newRow("no icon") << MessageIcon::None << MessageButtons::OkCancel << int(QMessageBox::Ok)
                             << int(QMessageBox::NoIcon) << okCancel << Answer::Ok;
}

void QtPrompterTest::skipBoxOffersSkipSkipAllAndStop_data()
{
    QTest::addColumn<QString>("press"); // a button's text, or empty for Escape, or "Return"
    QTest::addColumn<Answer>("answer");
    // Captions are compared with their ampersands, so the mnemonic letter is part of what is
    // checked.
    QTest::newRow("Skip") << "&Skip" << Answer::Skip;
    QTest::newRow("Skip All") << "Skip &All" << Answer::SkipAll;
    QTest::newRow("Stop") << "S&top" << Answer::Stop;
    QTest::newRow("Escape is Stop") << "" << Answer::Stop;
    QTest::newRow("Return is Skip, never Stop") << "Return" << Answer::Skip;
}

void QtPrompterTest::skipBoxOffersSkipSkipAllAndStop()
{
    QFETCH(QString, press);
    QFETCH(Answer, answer);
    QStringList captions;
    // Must be queued before show(), which blocks. Capturing by reference is sound because the
    // locals outlive that call.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        // The captions are collected before anything is pressed, while the box is certain to
        // exist.
        for (QAbstractButton* b : box->buttons()) captions << b->text();
        if (press.isEmpty())
            QTest::keyClick(box, Qt::Key_Escape);
        else if (press == "Return")
            QTest::keyClick(box, Qt::Key_Return);
        else
            for (QAbstractButton* b : box->buttons())
                if (b->text() == press) b->click();
    });
    QtPrompter prompter;
    QCOMPARE(prompter.show({"PGN Import Error!", MessageIcon::Exclamation, "Illegal move in line 3 (game #1)",
                            MessageButtons::SkipSkipAllStop}),
             answer);
    // Button order can differ between platforms, so the captions are sorted first. The ampersand
    // sorts before letters, which puts S&top ahead of Skip &All.
    captions.sort();
    QCOMPARE(captions, (QStringList{"&Skip", "S&top", "Skip &All"}));
}

void QtPrompterTest::showsTheMessageAndReturnsTheButton()
{
    QFETCH(MessageIcon, icon);
    QFETCH(MessageButtons, buttons);
    QFETCH(int, press);
    QFETCH(int, iconShown);
    QFETCH(int, buttonsShown);
    QFETCH(Answer, answer);

    Seen seen;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        seen = {box->windowTitle(), box->text(), box->icon(), box->standardButtons(), box->textFormat()};
        // The value 0 matches none of the buttons used in the table, so it can stand for Escape.
        if (press)
            box->button(QMessageBox::StandardButton(press))->click();
        else
            QTest::keyClick(box, Qt::Key_Escape);
    });
    QtPrompter prompter;
    // The text holds two traps: angle brackets that could be taken for a markup tag, and a CR LF
    // line end. The box must show the brackets as plain text and get a single LF.
    const Answer got = prompter.show({"Error!", icon, "<Not Specified> is missing.\r\nSecond line", buttons});

    QCOMPARE(got, answer);
    QCOMPARE(seen.title, QString("Error!"));
    QCOMPARE(seen.text, QString("<Not Specified> is missing.\nSecond line"));
    QCOMPARE(seen.format, Qt::PlainText);
    QCOMPARE(int(seen.icon), iconShown);
    QCOMPARE(int(seen.buttons), buttonsShown);
}

QTEST_MAIN(QtPrompterTest)
#include "qtprompter_test.moc"
