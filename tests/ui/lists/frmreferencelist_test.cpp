/*
 * Checks the one list window that serves the events, markers, players, results and sites tables,
 * mostly by running the same steps on several tables from data rows. A test stores rows through
 * ReferenceData, opens the window with open(), chooses a row by key and runs Add, Edit or Delete
 * directly, by menu code, by key, by button or from the main window. The outcome is read from the
 * database as well as from the window, so a list that shows something different from what is
 * stored is noticed. Editors and prompts are modal, so their scripts must be queued before the
 * command that opens them.
 */
#include "frmreferencelist.h"

#include "frmcrownbook.h"
#include "mainmenus.h"
#include "windowkinds.h"

#include "referencekinds.h"
#include "referencetestcontext.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSqlQueryModel>
#include <QtTest>

#include <functional>
#include <memory>
#include <utility>

using namespace cb;
using test::cancelDialog;
using test::fillEditor;
using test::ScriptedDialogs;

namespace {

// Answers as the scripted prompter does, and runs `meanwhile` once while a Yes/No question is on
// the screen: what another program does while the user reads it.
class PrompterMeanwhile : public test::ScriptedPrompter {
public:
    // The member is emptied by std::exchange before the stored function runs, so it runs at most
    // once, and a test can look at the empty member afterwards to see that it did. It runs before
    // the answer is given, so the change is already in the library when the window receives Yes.
    // An error message has no Yes/No buttons and does not set it off.
    Answer show(const Message& message) override
    {
        if (meanwhile && message.buttons == MessageButtons::YesNo) std::exchange(meanwhile, nullptr)();
        return ScriptedPrompter::show(message);
    }
    // Left empty, the class acts as a plain scripted prompter.
    std::function<void()> meanwhile;
};

} // namespace

class ReferenceListTest : public QObject {
    Q_OBJECT

private slots:
    // A new library for every test and every data row, so the keys of the template's fixed rows
    // are known and rows added by one test are not seen by another.
    void init() { m = std::make_unique<test::ReferenceTestContext>(); }
    // The windows are locals of the test functions and are gone by now; they use the context, so
    // it must outlive them.
    void cleanup() { m.reset(); }

    void opensWithFirstRowSelected_data();
    void opensWithFirstRowSelected();
    void emptyListDoesNothing();

    void deleteFollowsTheInUseRule_data();
    void deleteFollowsTheInUseRule();
    // Uses the same rows as the plain delete test, so a new kind of use added there is also tested
    // against a change made while the question is open.
    void deleteLeavesARowAGameTookMeanwhile_data() { deleteFollowsTheInUseRule_data(); }
    void deleteLeavesARowAGameTookMeanwhile();
    void fixedResultsAreRefused_data();
    void fixedResultsAreRefused();
    void resultInUseIsRefusedAsInUseFirst();
    void rowsForNothingGivenAreKept_data();
    void rowsForNothingGivenAreKept();
    void renamedMarkerBecomesDeletable();

    void addWritesAndSelectsTheNewRow_data();
    void addWritesAndSelectsTheNewRow();
    void cancelledEditorChangesNothing();
    void editWritesTheRowTheEditorShowed();

    void longListLeavesNoReadInProgress();
    void commandsFromMenuKeysAndMouse();
    void listKeepsItsMargins();
    void buttonsBelowTheListRunTheCommands_data();
    void buttonsBelowTheListRunTheCommands();
    void reachedFromTheMainWindow();

private:
    // Shows the window and waits for it, since several tests send it keys and clicks or measure
    // its layout. Rows have to be stored before this call, unless the test refreshes the list
    // itself.
    std::unique_ptr<frmReferenceList> open(ReferenceTable table)
    {
        auto w = std::make_unique<frmReferenceList>(m->context, table);
        w->show();
        // QVERIFY contains a plain return and cannot be used in a function that returns a value,
        // so a window that does not appear is only reported as a warning.
        if (!QTest::qWaitForWindowExposed(w.get())) qWarning("window not exposed");
        return w;
    }
    // Counts the stored rows and not those of the model, so a delete that changed just the display
    // would be found out. A table name cannot be bound as a parameter, so it goes into the
    // statement in quotes.
    qint64 count(ReferenceTable table)
    {
        return m->value("SELECT count(*) FROM " + quotedName(ReferenceData::tableName(table)))
            .toLongLong();
    }

    std::unique_ptr<test::ReferenceTestContext> m;
};

// Lets the table columns and QFETCH carry the enum inside a QVariant. The macro has to stand
// outside any namespace and before the first use of the type in addColumn().
Q_DECLARE_METATYPE(ReferenceTable)

void ReferenceListTest::opensWithFirstRowSelected_data()
{
    QTest::addColumn<ReferenceTable>("table");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("firstLine");
    QTest::addColumn<qint64>("firstKey");

    // The template's fixed rows come first in every list but the empty sites.
    QTest::newRow("events") << ReferenceTable::Events << "frmEvents"
                            << "<Not Specified>" << qint64(1);
    // The leading blanks belong to the expected line; the comparison is exact, so they must not be
    // trimmed.
    QTest::newRow("markers") << ReferenceTable::Markers << "frmMarkers"
                             << "    No marker" << qint64(1);
    QTest::newRow("players") << ReferenceTable::Players << "frmPlayers"
                             << "<Not Specified>" << qint64(1);
    QTest::newRow("results") << ReferenceTable::Results << "frmResults"
                             << "<Not Specified>" << qint64(1);
}

void ReferenceListTest::opensWithFirstRowSelected()
{
    QFETCH(ReferenceTable, table);
    QFETCH(QString, name);
    QFETCH(QString, firstLine);
    QFETCH(qint64, firstKey);

    const auto w = open(table);
    QCOMPARE(w->objectName(), name);
    QCOMPARE(w->kind(), referenceKind(table).child);
    // The selection is read as a key, not as a row. It is optional because an empty list has no
    // selection, as the next test shows.
    QCOMPARE(w->selectedKey(), std::optional<qint64>(firstKey));
    QCOMPARE(w->list()->currentIndex().data().toString(), firstLine);
}

// A new library has no sites, so nothing can be selected. Edit and Delete must then do nothing at
// all; Add is left out because it works on an empty list too.
void ReferenceListTest::emptyListDoesNothing()
{
    // Created without a script, just to record any dialog that opens by mistake.
    ScriptedDialogs dialogs;
    const auto w = open(ReferenceTable::Sites);
    QCOMPARE(w->model()->rowCount(), 0);
    QCOMPARE(w->selectedKey(), std::nullopt);
    for (int code : {frmReferenceList::EditCommand, frmReferenceList::DeleteCommand}) {
        m->buffer.setMenuSelection(code);
        w->ProcessMenuSelection();
    }
    QVERIFY(dialogs.shown.isEmpty());
    QVERIFY(m->messages().isEmpty());
}

// One row for each way a game can refer to a stored entry. Players need two, since a game may name
// them in either of two columns, and a check of one column alone would allow the other to lose its
// player.
void ReferenceListTest::deleteFollowsTheInUseRule_data()
{
    QTest::addColumn<ReferenceTable>("table");
    QTest::addColumn<QVariantList>("row");
    QTest::addColumn<QString>("useSql"); // makes a game use the row; ? = key or characters
    QTest::addColumn<bool>("byCharacters");

    // %1 is replaced by the column name when the table is built, while the ? stays and is bound
    // later to the key or to the characters.
    const QString game = R"sql(INSERT INTO "Games" (%1) VALUES (?))sql";
    QTest::newRow("event") << ReferenceTable::Events << QVariantList{"O'Neill Cup", ""}
                           << game.arg(R"("Event")") << false;
    QTest::newRow("site") << ReferenceTable::Sites << QVariantList{"King's Lynn"} << game.arg(R"("Site")")
                          << false;
    QTest::newRow("result") << ReferenceTable::Results << QVariantList{"2-0", 2} << game.arg(R"("Result")")
                            << false;
    QTest::newRow("player as Black") << ReferenceTable::Players << QVariantList{"O'Neill", "Pat"}
                                     << game.arg(R"("Player1")") << false;
    QTest::newRow("player as White") << ReferenceTable::Players << QVariantList{"O'Neill", "Pat"}
                                     << game.arg(R"("Player2")") << false;
    // Games store a marker by its characters and not by its key, which is why byCharacters is true
    // here. The apostrophe as a marker would break a statement that puts the characters into its
    // text without quoting.
    QTest::newRow("marker")
        << ReferenceTable::Markers << QVariantList{"'", "Apostrophe"}
        << QString(R"sql(INSERT INTO "Move Qualities" ("GameID", "Number", "Quality") VALUES (7, 3, ?))sql")
        << true;
}

void ReferenceListTest::deleteFollowsTheInUseRule()
{
    QFETCH(ReferenceTable, table);
    QFETCH(QVariantList, row);
    QFETCH(QString, useSql);
    QFETCH(bool, byCharacters);

    ReferenceData data(m->db());
    // A failed insert becomes -1 and is stopped by the check below, before a wrong key can reach
    // the steps that follow.
    const qint64 key = data.addRow(table, row).value_or(-1);
    QVERIFY(key > 0);
    QVERIFY(m->insert(useSql, {byCharacters ? row.first() : QVariant(key)}) > 0);
    // Counted after the row was added, so an unchanged count means that the row is still there.
    const qint64 rows = count(table);

    const auto w = open(table);
    QVERIFY(w->selectKey(key));
    w->deleteSelected();
    // A row in use is refused at once: one error message and no confirmation before it.
    QCOMPARE(m->prompter.shown.size(), std::size_t(1));
    QCOMPARE(m->prompter.last().title, std::string("Error!"));
    QCOMPARE(m->prompter.last().icon, MessageIcon::Exclamation);
    QCOMPARE(QString::fromStdString(m->prompter.last().text), QString(referenceKind(table).inUseMessage));
    QCOMPARE(count(table), rows);

    // Unused again: the delete asks first, and No keeps the row.
    QVERIFY(m->db().execute(R"sql(DELETE FROM "Games")sql"));
    QVERIFY(m->db().execute(R"sql(DELETE FROM "Move Qualities")sql"));
    // Removes the earlier error, so that last() below can only find the confirmation.
    m->prompter.clear();
    m->prompter.script({Answer::No});
    w->deleteSelected();
    QCOMPARE(m->prompter.last().title, std::string("Confirm..."));
    QCOMPARE(m->prompter.last().buttons, MessageButtons::YesNo);
    QCOMPARE(QString::fromStdString(m->prompter.last().text), QString(referenceKind(table).confirmation));
    QCOMPARE(count(table), rows);

    m->prompter.script({Answer::Yes});
    w->deleteSelected();
    QCOMPARE(count(table), rows - 1);
    // For a key without a row, readRow() gives an empty list inside the optional, which is why the
    // value can be reached with -> here.
    QVERIFY(data.readRow(table, key)->isEmpty());
    // The selection moves on to a remaining row.
    QCOMPARE(w->selectedKey().has_value(), rows - 1 > 0);
    QVERIFY(w->selectedKey() != std::optional<qint64>(key));
}

// The row was free when Delete was chosen; another program stores a game that uses it while the
// confirmation is asked. Yes then leaves the row, since the game needs it, and says why.
void ReferenceListTest::deleteLeavesARowAGameTookMeanwhile()
{
    QFETCH(ReferenceTable, table);
    QFETCH(QVariantList, row);
    QFETCH(QString, useSql);
    QFETCH(bool, byCharacters);

    ReferenceData data(m->db());
    const qint64 key = data.addRow(table, row).value_or(-1);
    QVERIFY(key > 0);
    const qint64 rows = count(table);
    // A second connection to the same library file plays the other program, so its insert does not
    // pass through the window's own connection.
    Database other;
    QVERIFY2(other.open(m->library.path()), qPrintable(other.lastError()));

    PrompterMeanwhile prompter;
    // Set before the delete and run inside show(), that is, after the window has found the row
    // unused and before it receives Yes.
    prompter.meanwhile = [&] { QVERIFY(other.insert(useSql, {byCharacters ? row.first() : QVariant(key)})); };
    prompter.script({Answer::Yes});
    // Takes over the parts of the shared context except for the prompter. The prompter and this
    // context are declared before the window, so they are destroyed after it.
    AppContext context{prompter, m->filePicker, m->settings, m->db(), m->buffer, m->flags, m->pictures};
    frmReferenceList w(context, table);
    QVERIFY(w.selectKey(key));
    w.deleteSelected();
    // Empty means that the question was asked and the other program's insert has run; without this
    // the test could pass without the situation it is about.
    QVERIFY(!prompter.meanwhile);
    // The confirmation comes first and the refusal second, so the check for use is made again
    // after Yes and not only before the question.
    QCOMPARE(prompter.shown.size(), std::size_t(2));
    QCOMPARE(QString::fromStdString(prompter.shown[0].text), QString(referenceKind(table).confirmation));
    QCOMPARE(prompter.last().title, std::string("Error!"));
    QCOMPARE(QString::fromStdString(prompter.last().text), QString(referenceKind(table).inUseMessage));
    QCOMPARE(count(table), rows);
    QVERIFY(!data.readRow(table, key)->isEmpty());
    // The refused delete leaves the selection where it was, so the user still sees which row the
    // message is about.
    QCOMPARE(w.selectedKey(), std::optional<qint64>(key));
}

// The template's four results have the keys 1 to 4. The row for a result not given is refused with
// the same messages as the three that the text names.
void ReferenceListTest::fixedResultsAreRefused_data()
{
    QTest::addColumn<qint64>("key");
    QTest::newRow("not given") << qint64(1);
    QTest::newRow("1-0") << qint64(2);
    QTest::newRow("1/2-1/2") << qint64(3);
    QTest::newRow("0-1") << qint64(4);
}

void ReferenceListTest::fixedResultsAreRefused()
{
    QFETCH(qint64, key);
    ScriptedDialogs dialogs;
    const auto w = open(ReferenceTable::Results);
    QVERIFY(w->selectKey(key));

    m->buffer.setMenuSelection(frmReferenceList::EditCommand);
    w->ProcessMenuSelection();
    m->buffer.setMenuSelection(frmReferenceList::DeleteCommand);
    w->ProcessMenuSelection();

    // Edit is refused before an editor opens, so the user does not type something that could not
    // be saved.
    QVERIFY(dialogs.shown.isEmpty());
    QCOMPARE(m->messages(),
             QStringList({"You cannot edit any of the three fundamental results, 1-0, 1/2-1/2, 0-1.",
                          "You cannot delete any of the three fundamental results, 1-0, 1/2-1/2, 0-1."}));
    QCOMPARE(m->prompter.last().title, std::string("Error!"));
    // All four fixed rows are still stored after both commands.
    QCOMPARE(count(ReferenceTable::Results), qint64(4));
}

// Result 2 is fixed and here also used by a game, so both rules apply. Exactly one message is
// expected, the one about use, which settles the order of the two checks.
void ReferenceListTest::resultInUseIsRefusedAsInUseFirst()
{
    m->insert(R"sql(INSERT INTO "Games" ("Result") VALUES (2))sql");
    const auto w = open(ReferenceTable::Results);
    QVERIFY(w->selectKey(2));
    w->deleteSelected();
    QCOMPARE(m->messages(), QStringList({referenceKind(ReferenceTable::Results).inUseMessage}));
}

// The two tables differ: the not-specified player may be neither edited nor deleted, while the
// first marker can be edited but not deleted. So the player row expects no editor and two
// messages, the marker row one editor and one message.
void ReferenceListTest::rowsForNothingGivenAreKept_data()
{
    QTest::addColumn<ReferenceTable>("table");
    QTest::addColumn<QStringList>("editors"); // the editors that Edit opens (each is cancelled)
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QVariantList>("other"); // another row, which can be deleted

    QTest::newRow("not-specified player")
        << ReferenceTable::Players << QStringList()
        << QStringList({frmReferenceList::NotSpecifiedPlayerEdit, frmReferenceList::NotSpecifiedPlayerDelete})
        << QVariantList{"Smith", "John"};
    // The first marker may be edited: it still stands for a move without marker.
    QTest::newRow("first marker") << ReferenceTable::Markers << QStringList({"frmMarker"})
                                  << QStringList({frmReferenceList::NoMarkerDelete})
                                  << QVariantList{"+", "Only move"};
}

// The not-specified player and the first marker are found by their place, not by a game
// that points at them: deleting the first marker would make "! - Good move" line 0 of the
// annotation dialog, where choosing it stores no marker, and a name given to the
// not-specified player would show in every game without players.
void ReferenceListTest::rowsForNothingGivenAreKept()
{
    QFETCH(ReferenceTable, table);
    QFETCH(QStringList, editors);
    QFETCH(QStringList, messages);
    QFETCH(QVariantList, other);
    // Added before the window opens, so that it is in the list when it is selected by key near the
    // end.
    const qint64 otherKey = ReferenceData(m->db()).addRow(table, other).value_or(-1);
    const qint64 rows = count(table);
    ScriptedDialogs dialogs;
    // Queues one cancel for each editor expected. For the player nothing is queued, and
    // dialogs.shown must stay empty.
    for (int i = 0; i < editors.size(); ++i) dialogs.then(cancelDialog());
    const auto w = open(table);
    // Key 1 is the fixed first row in both tables.
    QVERIFY(w->selectKey(1));

    m->buffer.setMenuSelection(frmReferenceList::EditCommand);
    w->ProcessMenuSelection();
    m->buffer.setMenuSelection(frmReferenceList::DeleteCommand);
    w->ProcessMenuSelection();

    QCOMPARE(dialogs.shown, editors);
    QCOMPARE(m->messages(), messages);
    QCOMPARE(m->prompter.last().title, std::string("Error!"));
    QCOMPARE(count(table), rows);

    // Any other row goes as before.
    QVERIFY(w->selectKey(otherKey));
    m->prompter.script({Answer::Yes});
    w->deleteSelected();
    QCOMPARE(m->prompter.last().title, std::string("Confirm..."));
    QCOMPARE(count(table), rows - 1);
}

// Whether a marker is in use depends on its characters as stored with the moves. Once the marker
// "+" is renamed to "++", the stored move still says "+", so nothing refers to the renamed row and
// it can be deleted.
void ReferenceListTest::renamedMarkerBecomesDeletable()
{
    ReferenceData data(m->db());
    const qint64 marker = data.addRow(ReferenceTable::Markers, {"+", "Only move"}).value_or(-1);
    m->insert(R"sql(INSERT INTO "Move Qualities" ("GameID", "Number", "Quality") VALUES (5, 2, '+'))sql");
    const auto w = open(ReferenceTable::Markers);
    QVERIFY(w->selectKey(marker));
    w->deleteSelected();
    QCOMPARE(m->messages(), QStringList({referenceKind(ReferenceTable::Markers).inUseMessage}));

    ScriptedDialogs dialogs;
    // Fills just the first field, the characters; the description is left alone.
    dialogs.then(fillEditor({"++"}));
    w->editSelected();
    QCOMPARE(data.readRow(ReferenceTable::Markers, marker)->value(0).toString(), QString("++"));
    // Renaming must not rewrite the games: the stored move keeps the characters it was saved with.
    QCOMPARE(m->value(R"sql(SELECT "Quality" FROM "Move Qualities")sql").toString(), QString("+"));

    // Clears the refusal from the first attempt, so the prompt checked below belongs to the second
    // one.
    m->prompter.clear();
    m->prompter.script({Answer::Yes});
    QVERIFY(w->selectKey(marker));
    w->deleteSelected();
    QCOMPARE(m->prompter.last().title, std::string("Confirm..."));
    QVERIFY(data.readRow(ReferenceTable::Markers, marker)->isEmpty());
}

// typed holds the texts entered in the editor's fields in order, stored the values expected when
// the row is read back. They differ for results, whose second value comes from a combo box and not
// from typed text.
void ReferenceListTest::addWritesAndSelectsTheNewRow_data()
{
    QTest::addColumn<ReferenceTable>("table");
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QVariantList>("stored");

    // The apostrophes in several rows check that names are stored unchanged and do not end the SQL
    // text early.
    QTest::newRow("event") << ReferenceTable::Events << QStringList{"O'Neill Cup", "Held in '98"}
                           << QVariantList{"O'Neill Cup", "Held in '98"};
    QTest::newRow("marker") << ReferenceTable::Markers << QStringList{"?+", "Risky"}
                            << QVariantList{"?+", "Risky"};
    QTest::newRow("player") << ReferenceTable::Players
                            << QStringList{"O'Neill", "Pat", "Ireland", "1950", "Club champion", ""}
                            << QVariantList{"O'Neill", "Pat", "Ireland", "1950", "Club champion", ""};
    // The second value is 2, the key of the fixed result 1-0, which the test picks in the editor
    // as the meaning of the new result.
    QTest::newRow("result") << ReferenceTable::Results << QStringList{"Black wins on time"}
                            << QVariantList{"Black wins on time", 2};
    QTest::newRow("site") << ReferenceTable::Sites << QStringList{"King's Lynn"}
                          << QVariantList{"King's Lynn"};
}

void ReferenceListTest::addWritesAndSelectsTheNewRow()
{
    QFETCH(ReferenceTable, table);
    QFETCH(QStringList, typed);
    QFETCH(QVariantList, stored);

    ScriptedDialogs dialogs;
    dialogs.then(fillEditor(typed, [](frmReferenceEditor& editor) {
        // Only an editor with this combo box is changed; for the other tables findChild() gives
        // null and the step is passed over.
        if (auto* meaning = editor.findChild<QComboBox*>("DBcmbScore")) meaning->setCurrentIndex(0); // 1-0
    }));
    const auto w = open(table);
    m->buffer.setMenuSelection(frmReferenceList::AddCommand);
    w->ProcessMenuSelection();

    QCOMPARE(dialogs.shown, QStringList({referenceKind(table).editorName}));
    QVERIFY(m->messages().isEmpty());
    // The window must have moved its selection to the new row, so this key is used to read the row
    // back. A selection left on an old row would show up as wrong values.
    const std::optional<qint64> key = w->selectedKey();
    QVERIFY(key.has_value());
    const std::optional<QVariantList> row = ReferenceData(m->db()).readRow(table, *key);
    QVERIFY(row.has_value());
    QCOMPARE(row->size(), stored.size());
    // Compared as text, since a number such as 2 may come back from the database with a different
    // integer type from the one in the table above.
    for (int i = 0; i < stored.size(); ++i) QCOMPARE(row->at(i).toString(), stored[i].toString());
    // The column itself holds 1 for 1-0, while readRow() gave 2 for the same choice, so the two
    // numberings must not be mixed up.
    if (table == ReferenceTable::Results)
        QCOMPARE(m->value(R"sql(SELECT "Category" FROM "Results" WHERE "ResultID" = ?)sql", {*key}),
                 QVariant(1));
    // The key of a new player is also left in buffer slot 9, where other code can pick it up.
    if (table == ReferenceTable::Players) QCOMPARE(m->buffer[9].toLongLong(), *key);
}

void ReferenceListTest::cancelledEditorChangesNothing()
{
    ReferenceData data(m->db());
    const qint64 key = data.addRow(ReferenceTable::Sites, {"Leeds"}).value_or(-1);
    ScriptedDialogs dialogs;
    // Types a new name before cancelling, so an editor that saves as it goes would be caught.
    dialogs.then([](QDialog& dialog) {
        auto& editor = dynamic_cast<frmReferenceEditor&>(dialog);
        editor.setText(0, "York");
        editor.cancelButton()->click();
    });
    dialogs.then(cancelDialog());
    const auto w = open(ReferenceTable::Sites);
    w->editSelected();
    w->addRow();
    // Both editors must really have opened; otherwise the unchanged table would prove nothing.
    QVERIFY(dialogs.allUsed());
    QCOMPARE(data.readRow(ReferenceTable::Sites, key)->value(0).toString(), QString("Leeds"));
    QCOMPARE(count(ReferenceTable::Sites), qint64(1));
}

// Edit has to remember the key of the row it opened with. Going by the row number or the selection
// when the editor closes would write the new name to another event.
void ReferenceListTest::editWritesTheRowTheEditorShowed()
{
    ReferenceData data(m->db());
    const qint64 b = data.addRow(ReferenceTable::Events, {"Bristol Open", ""}).value_or(-1);
    const qint64 c = data.addRow(ReferenceTable::Events, {"County Cup", ""}).value_or(-1);
    const auto w = open(ReferenceTable::Events);
    QVERIFY(w->selectKey(b));

    // While the editor is open the list is read again, with a new row in front and another
    // row selected.
    ScriptedDialogs dialogs;
    dialogs.then([&](QDialog& dialog) {
        data.addRow(ReferenceTable::Events, {"Annual Match", ""});
        // Before this, Bristol Open stood in row 1 behind the fixed row; now Annual Match has
        // taken that place, so a remembered row number would be wrong as well.
        w->refresh();
        w->selectKey(c);
        // fillEditor() gives back a function for the dialog, which is called at once here because
        // this script has other work to do first.
        fillEditor({"Bristol Open 1998"})(dialog);
    });
    w->editSelected();

    QCOMPARE(data.readRow(ReferenceTable::Events, b)->value(0).toString(), QString("Bristol Open 1998"));
    QCOMPARE(data.readRow(ReferenceTable::Events, c)->value(0).toString(), QString("County Cup"));
    // After saving, the selection returns to the edited event, although another row was chosen in
    // the meantime.
    QCOMPARE(w->selectedKey(), std::optional<qint64>(b));
}

void ReferenceListTest::longListLeavesNoReadInProgress()
{
    // One transaction around all the inserts avoids a separate commit for each of the 600 rows. It
    // has to be closed before the VACUUM below, which cannot run inside a transaction.
    QVERIFY(m->db().begin());
    for (int i = 0; i < 600; ++i)
        m->insert(R"sql(INSERT INTO "Players" ("Last Name", "First Name(s)") VALUES (?, ?))sql",
                  {QStringLiteral("Player %1").arg(i, 3, 10, QLatin1Char('0')), "A"});
    QVERIFY(m->db().commit());
    const auto w = open(ReferenceTable::Players);
    // The 600 added players and the not-specified one. QSqlQueryModel reads long results in
    // batches of 256, so a full count means that the list has fetched everything up to the end.
    QCOMPARE(w->model()->rowCount(), 601);
    // A statement still reading would make the engine refuse this.
    QVERIFY2(m->db().execute("VACUUM"), qPrintable(m->db().lastError()));
    // The newest key belongs to "Player 599", far beyond the first batch, and must be found
    // without scrolling there first.
    QVERIFY(w->selectKey(m->value(R"sql(SELECT max("PlayerID") FROM "Players")sql").toLongLong()));
}

void ReferenceListTest::commandsFromMenuKeysAndMouse()
{
    ReferenceData data(m->db());
    const qint64 key = data.addRow(ReferenceTable::Sites, {"Leeds"}).value_or(-1);
    ScriptedDialogs dialogs;
    const auto w = open(ReferenceTable::Sites);
    QVERIFY(w->selectKey(key));

    // A code that stands for no command must be ignored, just as in the games list.
    m->buffer.setMenuSelection(7);
    w->ProcessMenuSelection();
    QVERIFY(dialogs.shown.isEmpty());
    QVERIFY(m->messages().isEmpty());

    // Queued before the key press, because the call that sends the key returns only after the
    // editor has closed.
    dialogs.then(cancelDialog());
    QTest::keyClick(w->list(), Qt::Key_Return);
    QCOMPARE(dialogs.shown, QStringList({"frmSite"}));

    dialogs.then(cancelDialog());
    const QRect line = w->list()->visualRect(w->list()->currentIndex());
    // A double click as the window system delivers it: a press, then the double click.
    QTest::mouseClick(w->list()->viewport(), Qt::LeftButton, {}, line.center());
    QTest::mouseDClick(w->list()->viewport(), Qt::LeftButton, {}, line.center());
    // Just one more editor after both mouse calls, so the single click selects without opening
    // anything.
    QCOMPARE(dialogs.shown, QStringList({"frmSite", "frmSite"}));

    QTest::keyClick(w->list(), Qt::Key_Delete);
    // Delete by key goes through the same check and question as the menu command: an unused site
    // brings up the confirmation.
    QCOMPARE(m->messages(), QStringList({referenceKind(ReferenceTable::Sites).confirmation}));
}

void ReferenceListTest::listKeepsItsMargins()
{
    const auto w = open(ReferenceTable::Events);
    w->resize(300, 200);
    // The find box stands at the top, the list 8 pixels below it, and the button row 8 pixels
    // below the list and 8 above the bottom edge.
    const int buttons = w->editButton()->height();
    const int find = w->findBox()->height();
    // The width is 300 less 8 on either side, which gives 284. The heights of the box and the
    // buttons depend on the style, so they are measured and not written as numbers.
    QCOMPARE(w->findBox()->geometry(), QRect(8, 8, 284, find));
    // The 24 stands for three gaps of 8: above the box, below it and below the list. With a box of
    // 20 and buttons of 24, the list starts at 36 and is 124 high, ending at 160; the buttons then
    // run from 168 to 192.
    QCOMPARE(w->list()->geometry(), QRect(8, 16 + find, 284, 200 - 8 - buttons - 24 - find));
    for (QPushButton* b : {w->deleteButton(), w->addButton(), w->editButton()}) {
        // QRect::bottom() is the last row inside the rectangle, one less than top plus height,
        // hence the extra 1.
        QCOMPARE(b->geometry().bottom(), 200 - 8 - 1);
        QVERIFY(b->width() > 80);
        QVERIFY(b->geometry().right() <= 300 - 8);
    }
    QVERIFY(w->deleteButton()->x() < w->addButton()->x());
    QVERIFY(w->addButton()->x() < w->editButton()->x());
    // Smaller than the margins alone, so a plain subtraction would give a negative size; the list
    // must stop at zero.
    w->resize(10, 12);
    QCOMPARE(w->list()->geometry().size(), QSize(0, 0));
}

void ReferenceListTest::buttonsBelowTheListRunTheCommands_data()
{
    QTest::addColumn<ReferenceTable>("table");
    QTest::addColumn<QString>("noun");
    QTest::addColumn<QString>("editor");
    QTest::newRow("events") << ReferenceTable::Events << "Event" << "frmEvent";
    QTest::newRow("markers") << ReferenceTable::Markers << "Marker" << "frmMarker";
    QTest::newRow("players") << ReferenceTable::Players << "Player" << "frmPlayer";
    QTest::newRow("results") << ReferenceTable::Results << "Result" << "frmResult";
    QTest::newRow("sites") << ReferenceTable::Sites << "Site" << "frmSite";
}

void ReferenceListTest::buttonsBelowTheListRunTheCommands()
{
    QFETCH(ReferenceTable, table);
    QFETCH(QString, noun);
    QFETCH(QString, editor);
    ReferenceData data(m->db());
    // A row of the user's own, which every table lets edit and delete.
    QVariantList values{QStringLiteral("Zz test")};
    if (table == ReferenceTable::Markers) values = {QStringLiteral("#"), QStringLiteral("Zz test")};
    if (table == ReferenceTable::Results) values << 1;
    const qint64 key = data.addRow(table, values).value_or(-1);
    QVERIFY2(key > 0, qPrintable(data.lastError()));
    ScriptedDialogs dialogs;
    const auto w = open(table);
    QCOMPARE(w->deleteButton()->text(), "Delete " + noun);
    QCOMPARE(w->addButton()->text(), "Add " + noun);
    QCOMPARE(w->editButton()->text(), "Edit " + noun);
    // In a dialog, Qt lets Enter press a default button. The list uses Return for itself to edit
    // the selected row, so the button must not claim the key.
    QVERIFY(!w->editButton()->isDefault() && !w->editButton()->autoDefault());

    QVERIFY(w->selectKey(key));
    dialogs.then(cancelDialog());
    QTest::mouseClick(w->editButton(), Qt::LeftButton);
    QCOMPARE(dialogs.shown, QStringList{editor});
    dialogs.then(cancelDialog());
    QTest::mouseClick(w->addButton(), Qt::LeftButton);
    // Add opens the same kind of editor as Edit, so the name is expected twice.
    QCOMPARE(dialogs.shown, (QStringList{editor, editor}));

    // Delete acts on the selected row, so the test's own row is chosen explicitly and the result
    // does not depend on what the cancelled Add left selected.
    QVERIFY(w->selectKey(key));
    m->prompter.script({Answer::Yes});
    QTest::mouseClick(w->deleteButton(), Qt::LeftButton);
    QCOMPARE(m->messages(), QStringList{referenceKind(table).confirmation});
    // selectKey() gives false for a key that is not in the list, which shows that the row has gone
    // from the window too.
    QVERIFY(!w->selectKey(key));
}

// Follows the whole way a user takes: the main window opens the list, passes a menu command to it
// and then a toolbar button, and the list acts on its own selection in both cases.
void ReferenceListTest::reachedFromTheMainWindow()
{
    frmCrownbook main(m->context, {});
    registerWindowKinds(main);
    main.show();
    main.runCommand({MenuKind::Admin, 2}); // Admin > Players
    auto* players = qobject_cast<frmReferenceList*>(main.activeChild());
    QVERIFY(players);
    QCOMPARE(players->objectName(), QString("frmPlayers"));

    ScriptedDialogs dialogs;
    // Just the first two of the player's fields are filled; the others may stay empty.
    dialogs.then(fillEditor({"O'Neill", "Pat"}));
    main.runCommand({MenuKind::Players, frmReferenceList::AddCommand});
    // The new player is the current row, shown as last name, comma and first name. The toolbar's
    // Delete below therefore asks about this player and not about the protected first row, which
    // would give an error message.
    QCOMPARE(players->list()->currentIndex().data().toString(), QString("O'Neill,Pat"));

    main.imgToolbar_Click(17); // Delete, the third button of the reference lists
    QCOMPARE(m->messages(), QStringList({referenceKind(ReferenceTable::Players).confirmation}));
}

// Starts the QApplication and the tests; the .moc file below is needed because the Q_OBJECT class
// is declared in this source file.
QTEST_MAIN(ReferenceListTest)
#include "frmreferencelist_test.moc"
