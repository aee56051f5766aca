/*
 * Drives the games list filter dialog against a fresh test database and checks which choices it
 * offers, which filter it hands back and when it refuses to close. Each test builds a dialog on
 * the context's database and prompter with a starting filter, changes the lists or date boxes,
 * then presses a button or closes the window. The outcome is read from the dialog's filter and
 * result and from the messages the prompter recorded. Players and the event are added before each
 * test, because their keys are needed to write the expected filters.
 */
#include "frmgamesfilter.h"

#include "gameslisttestcontext.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

#include <memory>

using namespace cb;

class FrmGamesFilterTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before every test function and again for every data row, so no record or
    // recorded message carries over from one run to the next.
    void init();
    void cleanup();
    void listsOfferTheChoicesWithTheFilterSelected();
    void acceptingGivesTheKeysInListOrder();
    void invalidDateIsRefused_data();
    void invalidDateIsRefused();
    void monthNamesAndTheLocalesDatesAreAccepted_data();
    void monthNamesAndTheLocalesDatesAreAccepted();
    void closingCountsAsOk();
    void cancelKeepsTheFilter();

private:
    // With selectedOnly the result still follows row order, not the order in which the items were
    // selected.
    static QStringList texts(const QListWidget& list, bool selectedOnly = false);
    static void choose(QListWidget& list, const QString& text);

    std::unique_ptr<test::GamesListTestContext> m_t;
    // Database keys of the records added in init(), in the form the filter stores them.
    qint64 m_smith = 0, m_brown = 0, m_cup = 0;
};

void FrmGamesFilterTest::init()
{
    m_t = std::make_unique<test::GamesListTestContext>();
    QVERIFY2(m_t->library.ok(), qPrintable(m_t->library.problem()));
    m_smith = m_t->player("Smith", "John");
    m_brown = m_t->player("Brown");
    m_cup = m_t->event("Cup");
}

void FrmGamesFilterTest::cleanup()
{
    // The dialogs are locals of the test functions, so they are gone before the database and
    // prompter they were given.
    m_t.reset();
}

QStringList FrmGamesFilterTest::texts(const QListWidget& list, bool selectedOnly)
{
    QStringList out;
    for (int i = 0; i < list.count(); ++i)
        if (!selectedOnly || list.item(i)->isSelected()) out << list.item(i)->text();
    return out;
}

void FrmGamesFilterTest::choose(QListWidget& list, const QString& text)
{
    const QList<QListWidgetItem*> items = list.findItems(text, Qt::MatchExactly);
    // Exactly one match is required before first() is used. A failure here returns from choose()
    // alone; the calling test is marked failed but runs on.
    QCOMPARE(items.size(), 1);
    // In a multi-selection list this adds to the selection, so repeated calls build up several
    // choices.
    items.first()->setSelected(true);
}

void FrmGamesFilterTest::listsOfferTheChoicesWithTheFilterSelected()
{
    // Fields in order: players, results, start date, finish date, events, openings. Player key 1
    // is "<Not Specified>" and result key 4 is "0-1".
    const GamesFilter filter{{m_smith, 1}, {4}, "1/1/1995", "1996", {m_cup}, {48}};
    frmGamesFilter dialog(m_t->db(), m_t->prompter, filter);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Filter Games List"));
    QCOMPARE(texts(*dialog.lstPlayers()), (QStringList{"<Not Specified>", "Brown", "Smith,John"}));
    QCOMPARE(texts(*dialog.lstPlayers(), true), (QStringList{"<Not Specified>", "Smith,John"}));
    // The result of row 1 is not offered.
    QCOMPARE(texts(*dialog.lstResults()), (QStringList{"0-1", "1-0", "1/2-1/2"}));
    QCOMPARE(texts(*dialog.lstResults(), true), QStringList{"0-1"});
    QCOMPARE(texts(*dialog.lstEvents()), (QStringList{"<Not Specified>", "Cup"}));
    QCOMPARE(texts(*dialog.lstEvents(), true), QStringList{"Cup"});
    // The named openings, by name; number 48 is the Old Fourteenth.
    QCOMPARE(dialog.lstOpenings()->count(), 78);
    QCOMPARE(texts(*dialog.lstOpenings()).mid(0, 3), (QStringList{"27-20 Second Double Corner", "Alma", "Ayrshire Lassie"}));
    QCOMPARE(texts(*dialog.lstOpenings(), true), QStringList{"Old Fourteenth"});
    QCOMPARE(dialog.txtStartDate()->text(), QStringLiteral("1/1/1995"));
    QCOMPARE(dialog.txtFinishDate()->text(), QStringLiteral("1996"));
    QCOMPARE(dialog.lstPlayers()->selectionMode(), QAbstractItemView::MultiSelection);
    QVERIFY(m_t->prompter.shown.empty());
}

// Items are picked against list order on purpose. Smith is chosen before "<Not Specified>", yet
// the players come back as {1, m_smith}; Single Corner (1) is chosen before Alma (3), yet the
// openings come back as {3, 1}, so the order is that of the rows and not of the key numbers. The
// date " 95" keeps its leading space.
void FrmGamesFilterTest::acceptingGivesTheKeysInListOrder()
{
    frmGamesFilter dialog(m_t->db(), m_t->prompter, GamesFilter{});
    choose(*dialog.lstPlayers(), "Smith,John");
    choose(*dialog.lstPlayers(), "<Not Specified>");
    choose(*dialog.lstResults(), "1-0");
    choose(*dialog.lstEvents(), "Cup");
    choose(*dialog.lstOpenings(), "Single Corner");
    choose(*dialog.lstOpenings(), "Alma");
    dialog.txtStartDate()->setText(" 95");
    dialog.findChild<QPushButton*>("cmdOK")->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.filter(), (GamesFilter{{1, m_smith}, {2}, " 95", "", {m_cup}, {3, 1}}));
}

void FrmGamesFilterTest::invalidDateIsRefused_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("finish");
    QTest::addColumn<QString>("focused");
    QTest::newRow("start") << "soon"
                           << "1996"
                           << "txtStartDate";
    // April has 30 days and there is no month 31, so this date fails whichever part is read as the
    // day.
    QTest::newRow("finish") << "95"
                            << "31/4/1996"
                            << "txtFinishDate";
    // With both dates bad, one message is expected and the focus goes to the start box.
    QTest::newRow("both, the start first") << "Mayish 1995"
                                           << "later"
                                           << "txtStartDate";
}

void FrmGamesFilterTest::monthNamesAndTheLocalesDatesAreAccepted_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("finish");
    QTest::newRow("month and year, day and month name") << "en_GB" << "May 1995" << "21 June 1995";
    QTest::newRow("German short form and month name") << "de_DE" << "21.05.95" << "Juni 1995";
    // 21 cannot be a month, so this start date is valid only when read month first.
    QTest::newRow("American short form") << "en_US" << "5/21/95" << "12/31/1995";
}

void FrmGamesFilterTest::monthNamesAndTheLocalesDatesAreAccepted()
{
    QFETCH(QString, locale);
    QFETCH(QString, start);
    QFETCH(QString, finish);
    // A default-constructed QLocale takes the current default, which is kept here to be put back.
    const QLocale before;
    QLocale::setDefault(QLocale(locale));
    frmGamesFilter dialog(m_t->db(), m_t->prompter, GamesFilter{});
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    dialog.txtStartDate()->setText(start);
    dialog.txtFinishDate()->setText(finish);
    dialog.findChild<QPushButton*>("cmdOK")->click();
    // Restored ahead of the checks below, since a failing check returns at once and would leave
    // the locale changed for later tests.
    QLocale::setDefault(before);

    QVERIFY(m_t->prompter.shown.empty());
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.filter().startDate, start);
    QCOMPARE(dialog.filter().finishDate, finish);
}

void FrmGamesFilterTest::invalidDateIsRefused()
{
    QFETCH(QString, start);
    QFETCH(QString, finish);
    QFETCH(QString, focused);
    frmGamesFilter dialog(m_t->db(), m_t->prompter, GamesFilter{});
    dialog.show();
    // The focus check below needs an active window; without one the application has no focus
    // widget.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    dialog.txtStartDate()->setText(start);
    dialog.txtFinishDate()->setText(finish);
    dialog.findChild<QPushButton*>("cmdOK")->click();

    QVERIFY(dialog.isVisible());
    QCOMPARE(m_t->prompter.shown.size(), std::size_t(1));
    QCOMPARE(m_t->prompter.last().title, std::string("Error!"));
    QCOMPARE(m_t->prompter.last().icon, MessageIcon::Exclamation);
    QCOMPARE(m_t->prompter.last().text, std::string("Invalid date!"));
    QCOMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(), focused);
    // The refused text does not reach the filter, which still equals the empty one passed in.
    QCOMPARE(dialog.filter(), GamesFilter{});
}

void FrmGamesFilterTest::closingCountsAsOk()
{
    frmGamesFilter dialog(m_t->db(), m_t->prompter, GamesFilter{});
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    choose(*dialog.lstPlayers(), "Brown");
    // 1996 is a leap year, so 29 February is accepted here and 30 February is refused below.
    dialog.txtFinishDate()->setText("1996-02-29");
    QVERIFY(dialog.close());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.filter(), (GamesFilter{{m_brown}, {}, "", "1996-02-29", {}, {}}));

    // A refused date keeps the window open.
    frmGamesFilter refused(m_t->db(), m_t->prompter, GamesFilter{});
    refused.show();
    QVERIFY(QTest::qWaitForWindowExposed(&refused));
    refused.txtFinishDate()->setText("1996-02-30");
    // close() returns false when the dialog ignores the close event, so closing the window goes
    // through the same date check as OK.
    QVERIFY(!refused.close());
    QVERIFY(refused.isVisible());
    QCOMPARE(m_t->prompter.last().text, std::string("Invalid date!"));
}

void FrmGamesFilterTest::cancelKeepsTheFilter()
{
    const GamesFilter filter{{m_smith}, {}, "1995", "", {}, {}};
    frmGamesFilter dialog(m_t->db(), m_t->prompter, filter);
    choose(*dialog.lstPlayers(), "Brown");
    // Cancel does not check the dates, so this text raises no message.
    dialog.txtStartDate()->setText("rubbish");
    dialog.findChild<QPushButton*>("cmdCancel")->click();
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(dialog.filter(), filter);
    QVERIFY(m_t->prompter.shown.empty());
}

QTEST_MAIN(FrmGamesFilterTest)
#include "frmgamesfilter_test.moc"
