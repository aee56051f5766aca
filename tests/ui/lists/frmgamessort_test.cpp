/*
 * Drives the sort dialog the way a user would and compares three views of its state: the lines in
 * the list, the specification string and the dialog result. A test builds the dialog from a
 * specification, picks a line through lstSort(), presses buttons by object name and reads
 * specification() back. In that string a line's text is followed by a comma, and its position is
 * its sort priority. One test also carries the result on into orderByClause, so the text format is
 * tied to the SQL made from it.
 */
#include "frmgamessort.h"

#include "gamessort.h"

#include <QListWidget>
#include <QPushButton>
#include <QtTest>

using namespace cb;

namespace {

// Reads the visible texts from the widget, so a test can check them apart from specification().
QStringList lines(const frmGamesSort& dialog)
{
    QStringList out;
    for (int i = 0; i < dialog.lstSort()->count(); ++i) out << dialog.lstSort()->item(i)->text();
    return out;
}

void press(frmGamesSort& dialog, const char* button)
{
    // The name must match a button's object name exactly: findChild returns null otherwise, and
    // the click would go through a null pointer.
    dialog.findChild<QPushButton*>(QLatin1String(button))->click();
}

} // namespace

class FrmGamesSortTest : public QObject {
    Q_OBJECT

private slots:
    void opensWithALinePerItem();
    void directionOfTheSelectedLine_data();
    void directionOfTheSelectedLine();
    void movingLines_data();
    void movingLines();
    void dateDescendingToTheTop();
    void closingCountsAsOk();
    void cancelIsRejected();
};

void FrmGamesSortTest::opensWithALinePerItem()
{
    frmGamesSort dialog(defaultSortSpecification());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Sort  Games List"));
    QCOMPARE(lines(dialog), (QStringList{"Game # - Ascending", "Black - Ascending", "White - Ascending",
                                         "Result - Ascending", "Date - Ascending", "Event - Ascending",
                                         "Site - Ascending"}));
    QCOMPARE(dialog.lstSort()->currentRow(), 0);
    QVERIFY(dialog.lstSort()->item(0)->isSelected());
    QCOMPARE(dialog.specification(), defaultSortSpecification());
}

void FrmGamesSortTest::directionOfTheSelectedLine_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("specification");
    QTest::newRow("descending") << 1 << "cmdDescending"
                                << "Game # - Ascending,Black - Descending,Date - Descending,";
    QTest::newRow("ascending") << 2 << "cmdAscending"
                               << "Game # - Ascending,Black - Ascending,Date - Ascending,";
    // A row of -1 means that the selection is cleared; the specification must then come back as it
    // went in.
    QTest::newRow("no line selected") << -1 << "cmdAscending"
                                      << "Game # - Ascending,Black - Ascending,Date - Descending,";
}

void FrmGamesSortTest::directionOfTheSelectedLine()
{
    QFETCH(int, row);
    QFETCH(QString, button);
    QFETCH(QString, specification);
    frmGamesSort dialog(QStringLiteral("Game # - Ascending,Black - Ascending,Date - Descending,"));
    if (row < 0)
        dialog.lstSort()->clearSelection();
    else
        dialog.lstSort()->setCurrentRow(row);
    press(dialog, button.toLatin1().constData());
    QCOMPARE(dialog.specification(), specification);
}

void FrmGamesSortTest::movingLines_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("specification");
    QTest::addColumn<int>("selected");
    // Each piece carries its own trailing comma, so joining them in any order gives a complete
    // specification, such as b + a + c for B moved up.
    const QString a = "A - Ascending,", b = "B - Ascending,", c = "C - Ascending,";
    QTest::newRow("up") << 1 << "cmdUp" << b + a + c << 0;
    QTest::newRow("down") << 1 << "cmdDown" << a + c + b << 2;
    QTest::newRow("first does not go up") << 0 << "cmdUp" << a + b + c << 0;
    QTest::newRow("last does not go down") << 2 << "cmdDown" << a + b + c << 2;
}

void FrmGamesSortTest::movingLines()
{
    QFETCH(int, row);
    QFETCH(QString, button);
    QFETCH(QString, specification);
    QFETCH(int, selected);
    frmGamesSort dialog(QStringLiteral("A - Ascending,B - Ascending,C - Ascending,"));
    dialog.lstSort()->setCurrentRow(row);
    press(dialog, button.toLatin1().constData());
    QCOMPARE(dialog.specification(), specification);
    // The selection has to travel with the moved line, because repeated presses of cmdUp can carry
    // one line upwards only if it stays selected.
    QCOMPARE(dialog.lstSort()->currentRow(), selected);
    QVERIFY(dialog.lstSort()->item(selected)->isSelected());
}

void FrmGamesSortTest::dateDescendingToTheTop()
{
    frmGamesSort dialog(defaultSortSpecification());
    dialog.lstSort()->setCurrentRow(4);
    press(dialog, "cmdDescending");
    // Date starts in row 4, so four presses bring it to row 0 and the fifth checks that a press at
    // the top changes nothing.
    for (int i = 0; i < 5; ++i) press(dialog, "cmdUp");
    press(dialog, "cmdOK");
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.specification(), QStringLiteral("Date - Descending,Game # - Ascending,Black - Ascending,"
                                                    "White - Ascending,Result - Ascending,Event - Ascending,"
                                                    "Site - Ascending,"));
    // The clause ends with the Game # key: Date gives the first term, Game # the second, and Black
    // and the lines after it add no terms.
    QCOMPARE(orderByClause(dialog.specification()),
             QStringLiteral(R"sql( ORDER BY COALESCE("Date",0) desc,COALESCE("GameID",0))sql"));
}

void FrmGamesSortTest::closingCountsAsOk()
{
    frmGamesSort dialog(defaultSortSpecification());
    dialog.show();
    // The close below has to meet a visible window. Plain QDialog rejects when it is closed, so
    // Accepted here shows the dialog's own handling.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Row 0 is current on opening, so this swaps Game # and Black and leaves a change to find
    // after closing.
    press(dialog, "cmdDown");
    QVERIFY(dialog.close());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(dialog.specification().startsWith(QStringLiteral("Black - Ascending,Game # - Ascending,")));
}

void FrmGamesSortTest::cancelIsRejected()
{
    frmGamesSort dialog(defaultSortSpecification());
    press(dialog, "cmdCancel");
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
}

QTEST_MAIN(FrmGamesSortTest)
#include "frmgamessort_test.moc"
