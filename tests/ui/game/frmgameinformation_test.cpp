/*
 * Tests the game information dialog by filling the numbered slots of a record buffer, constructing
 * the dialog, working its controls and reading the slots and the cancelled flag afterwards. The
 * slots have to be filled before the dialog is made, because it loads its controls from them then,
 * and they hold the user's answers once OK or closing has written them back. Editors that the
 * dialog opens for new rows are answered by scripts queued in advance. The last two tests go one
 * level up and check how the outcome reaches a game document. Each test works on its own fresh
 * context.
 */
#include "frmgameinformation.h"

#include "frmreferenceeditor.h"
#include "gamedocument.h"
#include "referencetestcontext.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <memory>

using namespace cb;
using test::cancelDialog;
using test::fillEditor;
using test::ScriptedDialogs;
using Info = frmGameInformation;

// The _data slots supply rows for the slot of the same name, and Qt Test runs init() and cleanup()
// around each row, so no row sees database or buffer changes made by another.
class GameInformationTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    // Runs after the test slot has returned, when its local dialogs are already destroyed, so none
    // of them outlives the context it refers to.
    void cleanup() { m.reset(); }

    void opensOnTheSlotsAndHandsThemBack();
    void choiceLists();
    void eventNotAmongTheEventsIsDropped();
    void backspaceClearsAComboButKeepsThePlayer();
    void dateFromItsParts_data();
    void dateFromItsParts();
    void dateSplitOnOpening_data();
    void dateSplitOnOpening();
    void longRoundTextIsKept();
    void longNotesAreKept();
    void typedYearIsStored_data();
    void typedYearIsStored();

    void additionSelectsTheNewRow_data();
    void additionSelectsTheNewRow();
    void playerAdditionKeepsTheOtherSide_data();
    void playerAdditionKeepsTheOtherSide();
    void cancelledAdditionChangesNothing();
    void closeButtonKeepsTheChanges();
    void cancelSetsTheFlag();

    void editGameInformationAppliesToTheDocument();
    void cancelledEditLeavesTheDocument();

private:
    // Fills the slots as the game window does.
    void fillSlots(const QString& event, const QString& site, int date, const QString& round, qint64 black,
                   qint64 white, const QString& result, const QString& notes)
    {
        // The position in this list is the slot number: 0 holds -1 for a new game, 1 event, 2
        // site, 3 packed date, 4 round, 5 Black's id, 6 White's id, 7 result, 8 notes and 9 the id
        // that means no player. Reordering the list would break every numeric slot index in the
        // tests.
        const QVariantList values{-1, event, site, date, round, black, white, result, notes, notSpecified};
        for (int i = 0; i < values.size(); ++i) m->buffer[i] = values[i];
    }
    // The empty case still needs real ids in the player slots: an unnamed player is the
    // not-specified id, not an empty value.
    void fillDefaults() { fillSlots("", "", 0, "", notSpecified, notSpecified, "", ""); }
    qint64 addRow(ReferenceTable table, const QVariantList& row)
    {
        // A failed insert gives -1 instead of stopping the test, so it would show up later as a
        // missing list line or a wrong id.
        return ReferenceData(m->db()).addRow(table, row).value_or(-1);
    }
    // Constructs the dialog without showing it, which is enough for its controls to be filled.
    // Tests that depend on visibility call show() themselves.
    std::unique_ptr<Info> open()
    {
        auto d = std::make_unique<Info>(m->context);
        return d;
    }
    // Collects the lines in display order, so comparing the result checks sorting as well as
    // content.
    static QStringList items(QComboBox* list)
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i) out << list->itemText(i);
        return out;
    }

    std::unique_ptr<test::ReferenceTestContext> m;
    // Id of the player row that stands for nobody. The library already has one player before
    // init() adds two, which is why a later count expects 3.
    qint64 notSpecified = 1;
    qint64 smith = 0;
    qint64 jones = 0;
};

// Lets the enum travel through a test data column and QFETCH; it has to stand before the first use
// of addColumn with this type.
Q_DECLARE_METATYPE(ReferenceTable)

void GameInformationTest::init()
{
    m = std::make_unique<test::ReferenceTestContext>();
    addRow(ReferenceTable::Events, {"O'Neill Cup", ""});
    addRow(ReferenceTable::Events, {"British Open", ""});
    addRow(ReferenceTable::Sites, {"Leeds"});
    // An empty site name is a real row here and appears as an empty line in the site list.
    addRow(ReferenceTable::Sites, {""});
    // This result is stored in the table, yet the list test expects it not to be offered.
    addRow(ReferenceTable::Results, {"*", 0});
    smith = addRow(ReferenceTable::Players, {"Smith", "John"});
    // With a null first name the player is shown as "Jones", without the comma that joins
    // "Smith,John".
    jones = addRow(ReferenceTable::Players, {"Jones", QVariant()});
}

void GameInformationTest::opensOnTheSlotsAndHandsThemBack()
{
    // A date is packed as year * 65536 + month * 256 + day, so 12 March 1995 is 130744320 + 768 +
    // 12 = 130745100.
    const int date = 1995 * 65536 + 3 * 256 + 12;
    fillSlots("O'Neill Cup", "Leeds", date, "3", smith, jones, "1-0", "Adjourned once");
    // Set beforehand so that the check after opening proves that the dialog resets the flag
    // itself.
    m->buffer.cancelled = true;
    const auto d = open();
    QVERIFY(!m->buffer.cancelled);
    QCOMPARE(d->windowTitle(), QString("Game Information"));
    QCOMPARE(d->combo(Info::EventList)->currentText(), QString("O'Neill Cup"));
    QCOMPARE(d->combo(Info::SiteList)->currentText(), QString("Leeds"));
    QCOMPARE(d->combo(Info::DayList)->currentText(), QString("12"));
    QCOMPARE(d->combo(Info::MonthList)->currentText(), QString("March"));
    QCOMPARE(d->textBox(Info::YearBox)->text(), QString("1995"));
    QCOMPARE(d->textBox(Info::RoundBox)->text(), QString("3"));
    QCOMPARE(d->combo(Info::BlackList)->currentText(), QString("Smith,John"));
    QCOMPARE(d->combo(Info::WhiteList)->currentText(), QString("Jones"));
    QCOMPARE(d->combo(Info::ResultList)->currentText(), QString("1-0"));
    QCOMPARE(d->textBox(Info::NotesBox)->text(), QString("Adjourned once"));

    // Wipes what the dialog was opened with, so values found after OK must have been written by
    // the dialog and cannot be leftovers.
    for (int i = 1; i <= 9; ++i) m->buffer[i] = QVariant();
    m->buffer[5] = notSpecified;
    d->okButton()->click();
    QVERIFY(!m->buffer.cancelled);
    // Starts at slot 1, hence the index 1 + i below. Both sides are compared as text, so an id
    // held as a number and one held as a string count as equal.
    const QVariantList expected{"O'Neill Cup", "Leeds", date, "3", smith, jones, "1-0", "Adjourned once"};
    for (int i = 0; i < expected.size(); ++i) QCOMPARE(m->buffer[1 + i].toString(), expected[i].toString());
}

void GameInformationTest::choiceLists()
{
    fillDefaults();
    const auto d = open();
    QCOMPARE(items(d->combo(Info::EventList)), QStringList({"British Open", "O'Neill Cup"}));
    QCOMPARE(items(d->combo(Info::SiteList)), QStringList({"", "Leeds"}));
    QCOMPARE(items(d->combo(Info::BlackList)), QStringList({"Jones", "Smith,John"}));
    // Black and White choose from the same players; the not-specified row is in neither list.
    QCOMPARE(items(d->combo(Info::WhiteList)), items(d->combo(Info::BlackList)));
    // Each player line carries the row id as its data, and that id, not the name, is what goes
    // into slots 5 and 6.
    QCOMPARE(d->combo(Info::BlackList)->itemData(1).toLongLong(), smith);
    QCOMPARE(items(d->combo(Info::ResultList)), QStringList({"0-1", "1-0", "1/2-1/2"}));
    QCOMPARE(d->combo(Info::DayList)->count(), 31);
    QCOMPARE(d->combo(Info::MonthList)->itemText(11), QString("December"));
    // The not-specified players select nothing.
    for (int c : {Info::EventList, Info::BlackList, Info::WhiteList, Info::ResultList, Info::DayList,
                  Info::MonthList})
        QCOMPARE(d->combo(c)->currentIndex(), -1);
}

void GameInformationTest::eventNotAmongTheEventsIsDropped()
{
    // The event text matches no row, as after a rename. The list then selects nothing and OK
    // stores an empty event, while the site, which does match, survives.
    fillSlots("Renamed Since", "Leeds", 0, "", smith, jones, "1-0", "");
    const auto d = open();
    QCOMPARE(d->combo(Info::EventList)->currentIndex(), -1);
    d->okButton()->click();
    QCOMPARE(m->buffer[1].toString(), QString(""));
    QCOMPARE(m->buffer[2].toString(), QString("Leeds"));
}

void GameInformationTest::backspaceClearsAComboButKeepsThePlayer()
{
    fillSlots("O'Neill Cup", "Leeds", 0, "", smith, jones, "1-0", "");
    const auto d = open();
    // Backspace empties the selection in all three lists, but with different results on OK: event
    // and result are stored as empty text, whereas a cleared player list leaves the id from
    // opening in place.
    for (int c : {Info::BlackList, Info::EventList, Info::ResultList}) {
        QTest::keyClick(d->combo(c), Qt::Key_Backspace);
        QCOMPARE(d->combo(c)->currentIndex(), -1);
    }
    d->okButton()->click();
    QCOMPARE(m->buffer[5].toLongLong(), smith);
    QCOMPARE(m->buffer[6].toLongLong(), jones);
    QCOMPARE(m->buffer[1].toString(), QString(""));
    QCOMPARE(m->buffer[7].toString(), QString(""));
}

void GameInformationTest::dateFromItsParts_data()
{
    QTest::addColumn<int>("day");   // line of the day list, -1 none
    QTest::addColumn<int>("month"); // line of the month list, -1 none
    QTest::addColumn<QString>("year");
    QTest::addColumn<int>("date");

    QTest::newRow("31 February 1997 is accepted") << 30 << 1 << "1997" << 31 + 2 * 256 + 1997 * 65536;
    QTest::newRow("a year alone") << -1 << -1 << "1995" << 1995 * 65536;
    QTest::newRow("month and year") << -1 << 2 << "1995" << 130745088;
    QTest::newRow("nothing") << -1 << -1 << "" << 0;
    // An unreadable year counts as 0 while day and month are kept: 12 + 3 * 256 = 780.
    QTest::newRow("year not a number") << 11 << 2 << "19x5" << 12 + 3 * 256;
    // 40000 * 65536 is 2621440000, above the 32-bit maximum of 2147483647, so the year is left out
    // and 1 + 256 = 257 remains.
    QTest::newRow("year beyond 32 bits") << 0 << 0 << "40000" << 1 + 256;
    QTest::newRow("year with blanks") << 0 << 0 << " 1995 " << 1 + 256 + 1995 * 65536;
}

void GameInformationTest::dateFromItsParts()
{
    QFETCH(int, day);
    QFETCH(int, month);
    QFETCH(QString, year);
    QFETCH(int, date);

    fillDefaults();
    const auto d = open();
    d->combo(Info::DayList)->setCurrentIndex(day);
    d->combo(Info::MonthList)->setCurrentIndex(month);
    // setText() bypasses the input check that applies to typing, which is how "19x5" and the
    // padded year can reach the box at all.
    d->textBox(Info::YearBox)->setText(year);
    d->okButton()->click();
    QCOMPARE(m->buffer[3].toInt(), date);
}

void GameInformationTest::dateSplitOnOpening_data()
{
    QTest::addColumn<int>("date");
    QTest::addColumn<QString>("day");
    QTest::addColumn<QString>("month");
    QTest::addColumn<QString>("year");

    QTest::newRow("full date") << 130745100 << "12"
                               << "March"
                               << "1995";
    // 130745088 is 1995 * 65536 + 3 * 256. The day part is 0, which stands for no day and leaves
    // that list unselected.
    QTest::newRow("month and year") << 130745088 << ""
                                    << "March"
                                    << "1995";
    QTest::newRow("year alone") << 130744320 << ""
                                << ""
                                << "1995";
    QTest::newRow("no date") << 0 << ""
                             << ""
                             << "";
    // 40 fits in the day part of the number but matches none of the 31 list lines, so the day
    // stays blank and the year is still shown.
    QTest::newRow("day out of range") << 1995 * 65536 + 40 << ""
                                      << ""
                                      << "1995";
}

void GameInformationTest::dateSplitOnOpening()
{
    QFETCH(int, date);
    QFETCH(QString, day);
    QFETCH(QString, month);
    QFETCH(QString, year);

    fillSlots("", "", date, "", notSpecified, notSpecified, "", "");
    const auto d = open();
    QCOMPARE(d->combo(Info::DayList)->currentText(), day);
    QCOMPARE(d->combo(Info::MonthList)->currentText(), month);
    QCOMPARE(d->textBox(Info::YearBox)->text(), year);
}

void GameInformationTest::longRoundTextIsKept()
{
    const QString round = "Round 7, second game of the match";
    fillSlots("", "", 0, round, notSpecified, notSpecified, "", "");
    const auto d = open();
    d->okButton()->click();
    // The 20-character limit applies to typing only; a longer round from the slot comes back
    // whole.
    QCOMPARE(m->buffer[4].toString(), round);

    fillDefaults();
    const auto typed = open();
    typed->textBox(Info::RoundBox)->setFocus();
    QTest::keyClicks(typed->textBox(Info::RoundBox), round);
    // Typing the same text stops after "Round 7, second game", which is exactly 20 characters.
    QCOMPARE(typed->textBox(Info::RoundBox)->text(), round.left(20));
}

void GameInformationTest::longNotesAreKept()
{
    // Notes longer than the box takes by typing, as a library may hold them: opening the dialog
    // and pressing OK must hand them back whole, not cut at the typing limit.
    const QString notes = QString(40000, QLatin1Char('n')) + QStringLiteral(" end");
    fillSlots("", "", 0, "", notSpecified, notSpecified, "", notes);
    const auto d = open();
    d->okButton()->click();
    QCOMPARE(m->buffer[8].toString(), notes);
}

void GameInformationTest::typedYearIsStored_data()
{
    QTest::addColumn<QString>("locale"); // the user's locale while the dialog is made
    QTest::addColumn<QString>("keys");   // what the user types into the year box
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("year");

    QTest::newRow("digits") << "en_GB"
                            << "1997"
                            << "1997" << 1997;
    QTest::newRow("English group separator") << "en_US"
                                             << "1,997"
                                             << "1997" << 1997;
    QTest::newRow("German group separator") << "de_DE"
                                            << "1.997"
                                            << "1997" << 1997;
    // The rejected letter is skipped and typing goes on, so 1, 9 and 7 remain and the year is 197.
    QTest::newRow("letters") << "en_GB"
                             << "19x7"
                             << "197" << 197;
}

// What the year box lets the user type is the year that is stored: a group separator that the
// user's locale writes in numbers would otherwise be taken and make the year 0.
void GameInformationTest::typedYearIsStored()
{
    QFETCH(QString, locale);
    QFETCH(QString, keys);
    QFETCH(QString, shown);
    QFETCH(int, year);

    const QLocale before;
    // The default locale matters only while the dialog is constructed. It is restored directly
    // afterwards, before any check can end the test early and leave it changed for later rows.
    QLocale::setDefault(QLocale(locale));
    fillDefaults();
    const auto d = open();
    QLocale::setDefault(before);
    d->textBox(Info::YearBox)->setFocus();
    QTest::keyClicks(d->textBox(Info::YearBox), keys);
    QCOMPARE(d->textBox(Info::YearBox)->text(), shown);
    d->okButton()->click();
    // Day and month are unselected and add nothing, so the stored date is the year part alone.
    QCOMPARE(m->buffer[3].toInt(), year * 65536);
}

void GameInformationTest::additionSelectsTheNewRow_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<ReferenceTable>("table");
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<int>("list");
    QTest::addColumn<int>("slot");
    QTest::addColumn<QString>("shown");

    // Several typed names contain an apostrophe, so the new row also has to be stored and found
    // again with a quote character in its text.
    QTest::newRow("event") << int(Info::AddEvent) << ReferenceTable::Events << QStringList{"Dublin's Trophy"}
                           << int(Info::EventList) << 1 << "Dublin's Trophy";
    QTest::newRow("site") << int(Info::AddSite) << ReferenceTable::Sites << QStringList{"King's Lynn"}
                          << int(Info::SiteList) << 2 << "King's Lynn";
    QTest::newRow("result") << int(Info::AddResult) << ReferenceTable::Results << QStringList{"Black on time"}
                            << int(Info::ResultList) << 7 << "Black on time";
    QTest::newRow("black player") << int(Info::AddBlack) << ReferenceTable::Players
                                  << QStringList{"O'Neill", "Pat"} << int(Info::BlackList) << 5
                                  << "O'Neill,Pat";
    QTest::newRow("white player") << int(Info::AddWhite) << ReferenceTable::Players << QStringList{"O'Neill"}
                                  << int(Info::WhiteList) << 6 << "O'Neill";
}

void GameInformationTest::additionSelectsTheNewRow()
{
    QFETCH(int, button);
    QFETCH(ReferenceTable, table);
    QFETCH(QStringList, typed);
    QFETCH(int, list);
    QFETCH(int, slot);
    QFETCH(QString, shown);

    fillSlots("O'Neill Cup", "Leeds", 130745100, "3", notSpecified, notSpecified, "1-0", "n");
    const auto d = open();
    ScriptedDialogs dialogs;
    // Queued before the click, because the editor has been opened and finished by the time click()
    // returns. The callback chooses a score meaning in an editor that has such a box and does
    // nothing in the others.
    dialogs.then(fillEditor(typed, [](frmReferenceEditor& editor) {
        if (auto* meaning = editor.findChild<QComboBox*>("DBcmbScore")) meaning->setCurrentIndex(0);
    }));
    d->addButton(button)->click();
    QCOMPARE(dialogs.shown.size(), 1);
    QVERIFY(m->messages().isEmpty());
    QCOMPARE(d->combo(list)->currentText(), shown);

    d->okButton()->click();
    QVERIFY(!m->buffer.cancelled);
    if (table == ReferenceTable::Players) {
        // Finds the row just added by its id, relying on new rows getting a higher id than
        // existing ones.
        const QVariant added = m->value(R"sql(SELECT max("PlayerID") FROM "Players")sql");
        QCOMPARE(m->buffer[slot].toLongLong(), added.toLongLong());
        // The slot of the other side: adding a player for Black must not touch White, and the
        // reverse.
        QCOMPARE(m->buffer[slot == 5 ? 6 : 5].toLongLong(), notSpecified);
    } else {
        QCOMPARE(m->buffer[slot].toString(), shown);
    }
    // Everything else is as it was.
    const QVariantList before{"O'Neill Cup", "Leeds", 130745100, "3", notSpecified, notSpecified, "1-0", "n"};
    // The list starts at slot 1, hence i - 1. The slot under test is skipped because its new value
    // was checked above.
    for (int i = 1; i <= 8; ++i)
        if (i != slot) QCOMPARE(m->buffer[i].toString(), before[i - 1].toString());
}

void GameInformationTest::playerAdditionKeepsTheOtherSide_data()
{
    QTest::addColumn<bool>("blackSet");
    QTest::newRow("both sides set") << true;
    QTest::newRow("Black not specified") << false;
}

void GameInformationTest::playerAdditionKeepsTheOtherSide()
{
    QFETCH(bool, blackSet);
    // The two rows differ in Black: a chosen player must stay selected when the player lists gain
    // a row, and an unspecified one must stay unselected instead of falling on some line.
    fillSlots("", "", 0, "", blackSet ? smith : notSpecified, jones, "", "");
    const auto d = open();
    ScriptedDialogs dialogs;
    dialogs.then(fillEditor({"Brown", "Ann", "Wales", "1960", "Comment text", ""}));
    d->addButton(Info::AddWhite)->click();
    QCOMPARE(d->combo(Info::WhiteList)->currentText(), QString("Brown,Ann"));
    QCOMPARE(d->combo(Info::BlackList)->currentText(), QString(blackSet ? "Smith,John" : ""));

    d->okButton()->click();
    QCOMPARE(m->buffer[5].toLongLong(), blackSet ? smith : notSpecified);
    QCOMPARE(m->buffer[6].toLongLong(),
             m->value(R"sql(SELECT max("PlayerID") FROM "Players")sql").toLongLong());
    QCOMPARE(m->buffer[9].toLongLong(), notSpecified);
}

void GameInformationTest::cancelledAdditionChangesNothing()
{
    fillSlots("O'Neill Cup", "Leeds", 0, "", smith, jones, "1-0", "");
    const auto d = open();
    ScriptedDialogs dialogs;
    for (int i = 0; i < 5; ++i) dialogs.then(cancelDialog());
    // Button numbers 0 to 4 follow the order event, site, Black, White, result, which is why the
    // player editor appears twice in a row.
    for (int i = 0; i < 5; ++i) d->addButton(i)->click();
    QCOMPARE(dialogs.shown, QStringList({"frmEvent", "frmSite", "frmPlayer", "frmPlayer", "frmResult"}));
    QCOMPARE(d->combo(Info::EventList)->currentText(), QString("O'Neill Cup"));
    QCOMPARE(d->combo(Info::BlackList)->currentText(), QString("Smith,John"));
    // The not-specified player, Smith and Jones; a cancelled editor has added no row.
    QCOMPARE(m->value(R"sql(SELECT count(*) FROM "Players")sql").toInt(), 3);

    // The cancelled editors leave the dialog's own outcome alone: closing still counts as OK.
    d->show();
    d->close();
    QVERIFY(!m->buffer.cancelled);
    QCOMPARE(m->buffer[1].toString(), QString("O'Neill Cup"));
    QCOMPARE(m->buffer[5].toLongLong(), smith);
}

void GameInformationTest::closeButtonKeepsTheChanges()
{
    fillDefaults();
    const auto d = open();
    d->show();
    d->combo(Info::EventList)->setCurrentIndex(0);
    d->textBox(Info::NotesBox)->setText("Played by post");
    d->close();
    QVERIFY(!d->isVisible());
    QVERIFY(!m->buffer.cancelled);
    QCOMPARE(m->buffer[1].toString(), QString("British Open"));
    QCOMPARE(m->buffer[8].toString(), QString("Played by post"));
}

void GameInformationTest::cancelSetsTheFlag()
{
    // Escape and the Cancel button must do the same. Each pass opens a new dialog, which resets
    // the flag, so the second pass cannot succeed on the flag left by the first.
    for (bool escape : {false, true}) {
        fillDefaults();
        const auto d = open();
        d->show();
        d->combo(Info::EventList)->setCurrentIndex(0);
        if (escape)
            QTest::keyClick(d.get(), Qt::Key_Escape);
        else
            d->cancelButton()->click();
        QVERIFY(!d->isVisible());
        QVERIFY(m->buffer.cancelled);
        // The selection made above is discarded: the slot still holds the empty event it was
        // filled with.
        QCOMPARE(m->buffer[1].toString(), QString(""));
    }
}

void GameInformationTest::editGameInformationAppliesToTheDocument()
{
    GameDocument doc(m->prompter, m->flags);
    // The document has to know which id means no player, and it must be the same id that the
    // dialog leaves out of its lists.
    doc.setNotSpecifiedPlayer(static_cast<int>(notSpecified));
    GameInformation info;
    info.event = "O'Neill Cup";
    info.black = static_cast<int>(notSpecified);
    info.white = static_cast<int>(notSpecified);
    doc.setInformation(info);

    ScriptedDialogs dialogs;
    // Runs while editGameInformation() has the dialog open. A failed QCOMPARE in here returns from
    // this lambda only, not from the test function.
    dialogs.then([&](QDialog& dialog) {
        auto& d = dynamic_cast<Info&>(dialog);
        QCOMPARE(d.combo(Info::EventList)->currentText(), QString("O'Neill Cup"));
        // Looks the line up by player id, so the test does not depend on where the name is sorted.
        d.combo(Info::BlackList)->setCurrentIndex(d.combo(Info::BlackList)->findData(smith));
        d.combo(Info::WhiteList)->setCurrentIndex(d.combo(Info::WhiteList)->findData(jones));
        d.combo(Info::ResultList)->setCurrentIndex(d.combo(Info::ResultList)->findText("1/2-1/2"));
        d.textBox(Info::YearBox)->setText("1997");
        d.okButton()->click();
    });
    QVERIFY(editGameInformation(m->context, doc));
    QVERIFY(dialogs.allUsed());
    QVERIFY(doc.isModified());
    const GameInformation& now = doc.information();
    QCOMPARE(now.event, std::string("O'Neill Cup"));
    QCOMPARE(now.black, int(smith));
    QCOMPARE(now.blackName, std::string("Smith,John"));
    QCOMPARE(now.whiteName, std::string("Jones"));
    QCOMPARE(now.result, std::string("1/2-1/2"));
    // Only the year was entered, so month and day are 0 and the date is 130875392.
    QCOMPARE(now.date, 1997 * 65536);
    QCOMPARE(doc.captionText(), std::string("New Game (Modified)  - Smith,John v Jones"));
}

void GameInformationTest::cancelledEditLeavesTheDocument()
{
    GameDocument doc(m->prompter, m->flags);
    doc.setNotSpecifiedPlayer(static_cast<int>(notSpecified));
    // A full copy taken before the edit, so the final comparison covers all the information and
    // not just the event that the script changes.
    const GameInformation before = doc.information();

    ScriptedDialogs dialogs;
    dialogs.then([](QDialog& dialog) {
        auto& d = dynamic_cast<Info&>(dialog);
        d.combo(Info::EventList)->setCurrentIndex(0);
        d.cancelButton()->click();
    });
    // A cancelled dialog is reported as false, and the document must not even be marked as
    // modified.
    QVERIFY(!editGameInformation(m->context, doc));
    QVERIFY(!doc.isModified());
    QCOMPARE(doc.information(), before);
}

// Supplies main() with an application object, which the widgets need. The moc include after it is
// required because a Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(GameInformationTest)
#include "frmgameinformation_test.moc"
