/*
 * Tests the editors for events, markers, players, results and sites, which share one contract
 * around a buffer. The key goes in through slot 1, with -1 for a new row, and after an accepted OK
 * the trimmed fields come back from slot 1 upwards. A refused OK leaves a message in the prompter
 * and the buffer as it was, while cancelling sets the buffer's cancelled flag. The player tests
 * add the photo: how its path is stored, what the picture area shows and how browsing fills the
 * field. Library, buffer, prompter and file picker all belong to the context held in m.
 */
#include "frmreferenceeditor.h"

#include "frmplayer.h"
#include "frmresult.h"
#include "referencekinds.h"
#include "referencetestcontext.h"

#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace cb;

// Lets the table value be stored in a QVariant, which is how test columns carry it to QFETCH.
Q_DECLARE_METATYPE(ReferenceTable)

class ReferenceEditorTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each data row too, so rows added, messages and buffer contents
    // never leak from one case into the next.
    void init() { m = std::make_unique<test::ReferenceTestContext>(); }
    // Editors are locals of the test functions, so they are destroyed before the context they were
    // created with.
    void cleanup() { m.reset(); }

    void opensForAddOrEdit_data();
    void opensForAddOrEdit();
    void checksBeforeHandingBack_data();
    void checksBeforeHandingBack();
    void playerRenamingRules();
    void playerFieldsAreTrimmed();
    void resultMeaningComesFromTheFundamentalResults();
    void closeButtonCountsAsOkAndCancelSetsTheFlag();

    void photoInsideTheProgramFolderIsStoredRelative();
    void pictureAreaMessages_data();
    void pictureAreaMessages();
    void largePictureIsScaledToFit();
    void fittedSize_data();
    void fittedSize();
    void browseChoosesAPictureFile();

private:
    // create receives only the context and the table, so the key has to be in slot 1 before the
    // call. A later OK overwrites the same slot with the first field.
    std::unique_ptr<frmReferenceEditor> editor(ReferenceTable table, qint64 key)
    {
        m->buffer[1] = key;
        return frmReferenceEditor::create(m->context, table);
    }
    // The cast to a reference throws std::bad_cast unless the editor was made for the Players
    // table.
    frmPlayer& player(const std::unique_ptr<frmReferenceEditor>& e) { return dynamic_cast<frmPlayer&>(*e); }
    // Writes a real PNG below the library's home folder and returns its path, or an empty string
    // when saving fails. The folder is created first because QImage::save does not create one.
    QString writePicture(const QString& relative, QSize size)
    {
        const QString path = QDir(m->library.home()).filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(Qt::darkRed);
        return picture.save(path, "PNG") ? path : QString();
    }

    std::unique_ptr<test::ReferenceTestContext> m;
};

void ReferenceEditorTest::opensForAddOrEdit_data()
{
    QTest::addColumn<ReferenceTable>("table");
    QTest::addColumn<QVariantList>("row"); // empty: a new row
    QTest::addColumn<QString>("caption");
    // The length of this list is checked as well, so it also fixes how many fields the editor must
    // have.
    QTest::addColumn<QStringList>("shown");

    // A typed null stands for a Null column, which the editor has to show as empty text.
    const QVariant null(QMetaType(QMetaType::QString));
    QTest::newRow("add event") << ReferenceTable::Events << QVariantList{} << "Add Event Information"
                               << QStringList{"", ""};
    QTest::newRow("edit event") << ReferenceTable::Events << QVariantList{"O'Neill Cup", null}
                                << "Edit Event Information" << QStringList{"O'Neill Cup", ""};
    QTest::newRow("edit marker") << ReferenceTable::Markers << QVariantList{"+-", "Unclear"}
                                 << "Edit Marker Information" << QStringList{"+-", "Unclear"};
    QTest::newRow("edit player") << ReferenceTable::Players
                                 << QVariantList{"O'Neill", null, "Ireland", "1950", "Line one\nLine two",
                                                 null}
                                 << "Edit Player Information"
                                 << QStringList{"O'Neill", "", "Ireland", "1950", "Line one\nLine two", ""};
    QTest::newRow("add result") << ReferenceTable::Results << QVariantList{} << "Add Result Information"
                                << QStringList{""};
    QTest::newRow("edit site") << ReferenceTable::Sites << QVariantList{"King's Lynn"}
                               << "Edit Site Information" << QStringList{"King's Lynn"};
}

void ReferenceEditorTest::opensForAddOrEdit()
{
    QFETCH(ReferenceTable, table);
    QFETCH(QVariantList, row);
    QFETCH(QString, caption);
    QFETCH(QStringList, shown);

    // A failed insert gives -2 rather than -1, so it cannot pass for a request to add a new row.
    const qint64 key = row.isEmpty() ? -1 : ReferenceData(m->db()).addRow(table, row).value_or(-2);
    // Set beforehand so that the check below proves that opening an editor clears the flag.
    m->buffer.cancelled = true;
    const auto e = editor(table, key);
    QCOMPARE(e->objectName(), QString(referenceKind(table).editorName));
    QCOMPARE(e->windowTitle(), caption);
    QCOMPARE(e->isNewRow(), row.isEmpty());
    QVERIFY(!m->buffer.cancelled);
    QCOMPARE(e->fieldCount(), shown.size());
    for (int i = 0; i < shown.size(); ++i) QCOMPARE(e->text(i), shown[i]);
}

void ReferenceEditorTest::checksBeforeHandingBack_data()
{
    QTest::addColumn<ReferenceTable>("table");
    QTest::addColumn<QVariantList>("existing"); // a row already in the library (empty: none)
    // The list may be shorter than the editor's fields; those left out keep what they had on
    // opening.
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<int>("meaning");     // line of the meaning list (results), -1 none
    QTest::addColumn<QString>("message"); // empty: accepted

    const QVariant null(QMetaType(QMetaType::QString));
    const QVariantList none;
    QTest::newRow("event accepted with apostrophe")
        << ReferenceTable::Events << none << QStringList{"O'Neill Cup", "Dublin's"} << -1 << "";
    QTest::newRow("event without description") << ReferenceTable::Events << none << QStringList{"", "notes"}
                                               << -1 << "All events must have a description!";
    QTest::newRow("event duplicate with apostrophe")
        << ReferenceTable::Events << QVariantList{"O'Neill Cup"} << QStringList{"O'Neill Cup"} << -1
        << "An event with this name already exists!";
    QTest::newRow("marker without characters") << ReferenceTable::Markers << none << QStringList{"", "x"}
                                               << -1 << "All markers must have 1 or 2 characters!";
    // No row is added for this case: the library already holds this marker from the start, as it
    // does the result 1-0 used further down.
    QTest::newRow("marker duplicate of a template marker")
        << ReferenceTable::Markers << none << QStringList{"!?", "x"} << -1
        << "A marker with these characters already exists!";
    // Three blanks count as missing, so the check has to look at the trimmed text.
    QTest::newRow("player without last name") << ReferenceTable::Players << none << QStringList{"   ", "John"}
                                              << -1 << "All players must have a last name!";
    // In SQL a Null never equals an empty string, so the duplicate search must treat the two as
    // the same for this pair to be refused.
    QTest::newRow("player empty first names match Null ones")
        << ReferenceTable::Players << QVariantList{"O'Neill", null} << QStringList{"O'Neill", ""} << -1
        << "A player with this name already exists!";
    QTest::newRow("player with other first names") << ReferenceTable::Players << QVariantList{"O'Neill", null}
                                                   << QStringList{"O'Neill", "Pat"} << -1 << "";
    QTest::newRow("result without meaning") << ReferenceTable::Results << none << QStringList{"Adjourned"}
                                            << -1 << "All results must have a description and a meaning!";
    // Here the meaning is chosen and the description is missing, the reverse of the case above;
    // either gap gives the same message.
    QTest::newRow("result without description") << ReferenceTable::Results << none << QStringList{""} << 1
                                                << "All results must have a description and a meaning!";
    QTest::newRow("result duplicate") << ReferenceTable::Results << none << QStringList{"1-0"} << 0
                                      << "A result with this description already exists!";
    QTest::newRow("result accepted") << ReferenceTable::Results << none << QStringList{"Time"} << 2 << "";
    QTest::newRow("site without description")
        << ReferenceTable::Sites << none << QStringList{""} << -1 << "All sites must have a description!";
    QTest::newRow("site duplicate") << ReferenceTable::Sites << QVariantList{"King's Lynn"}
                                    << QStringList{"King's Lynn"} << -1
                                    << "A site with this name already exists!";
}

void ReferenceEditorTest::checksBeforeHandingBack()
{
    QFETCH(ReferenceTable, table);
    QFETCH(QVariantList, existing);
    QFETCH(QStringList, typed);
    QFETCH(int, meaning);
    QFETCH(QString, message);

    if (!existing.isEmpty()) QVERIFY(ReferenceData(m->db()).addRow(table, existing).has_value());
    const auto e = editor(table, -1);
    for (int i = 0; i < typed.size(); ++i) e->setText(i, typed[i]);
    // Only the results editor has a meaning list; for other tables the cast gives null and the
    // column is ignored. An index of -1 leaves the list without a choice.
    if (auto* result = dynamic_cast<frmResult*>(e.get())) result->meaningBox()->setCurrentIndex(meaning);

    const bool accepted = e->closeWithOk();
    QCOMPARE(accepted, message.isEmpty());
    // Holds for both outcomes: a refused OK is not a cancel, since the user can still correct the
    // fields.
    QVERIFY(!m->buffer.cancelled);
    if (!accepted) {
        QCOMPARE(m->messages(), QStringList({message}));
        QCOMPARE(m->prompter.last().title, std::string("Error!"));
        QCOMPARE(m->buffer[1].toLongLong(), qint64(-1)); // nothing handed back
        QCOMPARE(e->result(), int(QDialog::Rejected));
        return;
    }
    QVERIFY(m->messages().isEmpty());
    QCOMPARE(e->result(), int(QDialog::Accepted));
    // Field i arrives in slot 1 + i, so the first field replaces the key that was there.
    for (int i = 0; i < typed.size(); ++i) QCOMPARE(m->buffer[1 + i].toString(), typed[i].trimmed());
    if (table == ReferenceTable::Results) QCOMPARE(m->buffer[2].toLongLong(), qint64(2 + meaning));
}

void ReferenceEditorTest::playerRenamingRules()
{
    ReferenceData data(m->db());
    data.addRow(ReferenceTable::Players, {"Smith", "John", "England"});
    const qint64 jones = data.addRow(ReferenceTable::Players, {"Jones", "Ann", "Wales"}).value_or(-1);

    auto e = editor(ReferenceTable::Players, jones);
    // Last and first names together decide a duplicate. Jones becomes Smith, John and is refused
    // although the countries, Wales and England, differ.
    e->setText(0, "Smith");
    e->setText(1, "John");
    QVERIFY(!e->closeWithOk());
    QCOMPARE(m->messages(), QStringList({"A player with this name already exists!"}));

    // The refusal above left a message behind, which would spoil the check for no messages below.
    m->prompter.clear();
    e = editor(ReferenceTable::Players, jones);
    // Only the country changes, so the name still matches a stored row, namely the one being
    // edited. That row must not count as its own duplicate.
    e->setText(2, "Scotland");
    QVERIFY(e->closeWithOk());
    QVERIFY(m->messages().isEmpty());
    QCOMPARE(m->buffer[3].toString(), QString("Scotland"));
}

void ReferenceEditorTest::playerFieldsAreTrimmed()
{
    const auto e = editor(ReferenceTable::Players, -1);
    e->setText(0, "  O'Neill ");
    e->setText(1, " Pat");
    // Trimming works on the ends only; the line break inside the notes has to survive.
    e->setText(4, "  two\nlines  ");
    QVERIFY(e->closeWithOk());
    // The trimmed text also goes back into the field itself, not just into the buffer.
    QCOMPARE(e->text(0), QString("O'Neill"));
    QCOMPARE(m->buffer[1].toString(), QString("O'Neill"));
    QCOMPARE(m->buffer[2].toString(), QString("Pat"));
    QCOMPARE(m->buffer[5].toString(), QString("two\nlines"));
}

void ReferenceEditorTest::resultMeaningComesFromTheFundamentalResults()
{
    // The 3 is the key of the result that gives the meaning, here 1/2-1/2, which the editor must
    // preselect.
    const qint64 key =
        ReferenceData(m->db()).addRow(ReferenceTable::Results, {"Agreed draw", 3}).value_or(-1);
    const auto e = editor(ReferenceTable::Results, key);
    QComboBox* meaning = dynamic_cast<frmResult&>(*e).meaningBox();
    // The library holds at least four results by now, counting "Agreed draw", yet the list offers
    // only the three fundamental ones.
    QCOMPARE(meaning->count(), 3);
    QCOMPARE(meaning->itemText(0), QString("1-0"));
    QCOMPARE(meaning->currentText(), QString("1/2-1/2"));

    meaning->setCurrentIndex(2);
    QVERIFY(e->closeWithOk());
    QCOMPARE(m->buffer[1].toString(), QString("Agreed draw"));
    // The last line, index 2, stands for key 4; the description in slot 1 stays unchanged.
    QCOMPARE(m->buffer[2].toLongLong(), qint64(4));
}

void ReferenceEditorTest::closeButtonCountsAsOkAndCancelSetsTheFlag()
{
    auto e = editor(ReferenceTable::Sites, -1);
    // The editor must be visible first, as isVisible() is what tells a finished close from a
    // refused one.
    e->show();
    e->setText(0, "Leeds");
    e->close();
    QVERIFY(!e->isVisible());
    QVERIFY(!m->buffer.cancelled);
    QCOMPARE(m->buffer[1].toString(), QString("Leeds"));

    // The close button runs the checks too, and a refusal keeps the editor open.
    e = editor(ReferenceTable::Sites, -1);
    e->show();
    e->close();
    QVERIFY(e->isVisible());
    QCOMPARE(m->messages(), QStringList({"All sites must have a description!"}));

    // Escape takes the reject path of QDialog, so the empty description that blocked the close
    // button does not hold it back. The flag is set and slot 1 still has the key.
    QTest::keyClick(e.get(), Qt::Key_Escape);
    QVERIFY(!e->isVisible());
    QVERIFY(m->buffer.cancelled);
    QCOMPARE(m->buffer[1].toLongLong(), qint64(-1));
}

void ReferenceEditorTest::photoInsideTheProgramFolderIsStoredRelative()
{
    const QString inside = writePicture("photos/pat.png", {40, 30});
    QVERIFY(!inside.isEmpty());
    const auto e = editor(ReferenceTable::Players, -1);
    frmPlayer& p = player(e);

    // Setting the text is enough to shorten the path and load the picture; no separate call is
    // needed.
    p.photoBox()->setText(inside);
    QCOMPARE(p.photoBox()->text(), QString("photos/pat.png"));
    QVERIFY(!p.pictureArea()->pixmap().isNull());
    // A picture smaller than the area keeps its own size and is not enlarged.
    QCOMPARE(p.pictureArea()->pixmap().size(), QSize(40, 30));

    p.setText(0, "O'Neill");
    QVERIFY(p.closeWithOk());
    // The photo is field 5, hence slot 6, and the buffer gets the shortened path.
    QCOMPARE(m->buffer[6].toString(), QString("photos/pat.png"));

    // Elsewhere the path stays whole.
    QTemporaryDir elsewhere;
    const QString outside = elsewhere.filePath("pat.png");
    QVERIFY(QImage(inside).save(outside));
    p.photoBox()->setText(outside);
    QCOMPARE(p.photoBox()->text(), outside);
    QVERIFY(!p.pictureArea()->pixmap().isNull());
}

void ReferenceEditorTest::pictureAreaMessages_data()
{
    QTest::addColumn<QString>("photo");
    QTest::addColumn<QByteArray>("content"); // written to the photo's file; empty: no file
    QTest::addColumn<QString>("text");

    QTest::newRow("no path") << "" << QByteArray() << "No picture file specified.";
    QTest::newRow("missing file") << "photos/gone.bmp" << QByteArray() << "Invalid picture file!";
    QTest::newRow("not a picture") << "photos/notes.bmp" << QByteArray("just text")
                                   << "Invalid picture file!";
}

void ReferenceEditorTest::pictureAreaMessages()
{
    QFETCH(QString, photo);
    QFETCH(QByteArray, content);
    QFETCH(QString, text);

    if (!content.isEmpty()) {
        // QFile::open creates a missing file but not a missing folder.
        QDir(m->library.home()).mkpath("photos");
        QFile f(QDir(m->library.home()).filePath(photo));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    const QVariant null(QMetaType(QMetaType::QString));
    // The photo is stored in the row, so this covers the picture being loaded on opening, whereas
    // the tests above set the path in an open editor.
    const qint64 key = ReferenceData(m->db())
                           .addRow(ReferenceTable::Players, {"Smith", null, null, null, null, photo})
                           .value_or(-1);
    const auto e = editor(ReferenceTable::Players, key);
    QCOMPARE(player(e).pictureArea()->text(), text);
    // A QLabel shows either text or a pixmap, so a message must leave no picture behind.
    QVERIFY(player(e).pictureArea()->pixmap().isNull());
}

void ReferenceEditorTest::largePictureIsScaledToFit()
{
    const QString path = writePicture("wide.png", {640, 100});
    const auto e = editor(ReferenceTable::Players, -1);
    frmPlayer& p = player(e);
    // A relative path is looked up from the library's home folder, where the picture was written.
    p.photoBox()->setText("wide.png");
    const QSize area = p.pictureArea()->contentsRect().size();
    const QSize shown = p.pictureArea()->pixmap().size();
    QCOMPARE(shown.width(), area.width());
    // The width limits a picture this wide, and the height follows in whole pixels: an area 160
    // wide would give 100 * 160 / 640 = 25.
    QCOMPARE(shown.height(), 100 * area.width() / 640);
}

void ReferenceEditorTest::fittedSize_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("fitted");
    // In an area of 160 x 200.
    QTest::newRow("fits: own size") << QSize(100, 50) << QSize(100, 50);
    QTest::newRow("exactly the area") << QSize(160, 200) << QSize(160, 200);
    // Width is the tighter limit: 160 / 320 halves both sides, giving 160 x 50.
    QTest::newRow("relatively wider: full width") << QSize(320, 100) << QSize(160, 50);
    QTest::newRow("relatively taller: full height") << QSize(100, 400) << QSize(50, 200);
    // The width of 150 would fit, but the height needs a factor of 200 / 300, which also brings
    // the width down to 100.
    QTest::newRow("only too tall") << QSize(150, 300) << QSize(100, 200);
}

void ReferenceEditorTest::fittedSize()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, fitted);
    QCOMPARE(frmPlayer::fittedSize(picture, QSize(160, 200)), fitted);
}

void ReferenceEditorTest::browseChoosesAPictureFile()
{
    const QString first = writePicture("photos/a.png", {10, 10});
    QTemporaryDir elsewhere;
    const QString second = elsewhere.filePath("b.png");
    QVERIFY(QImage(first).save(second));

    const auto e = editor(ReferenceTable::Players, -1);
    frmPlayer& p = player(e);
    // One answer is used per browse, in this order: a file inside the home folder, a cancelled
    // dialog, a file elsewhere.
    m->filePicker.answers = {first.toStdString(), std::nullopt, second.toStdString()};

    p.browseButton()->click();
    QCOMPARE(p.photoBox()->text(), QString("photos/a.png"));
    QCOMPARE(m->filePicker.requests.size(), std::size_t(1));
    const FileRequest& request = m->filePicker.requests.front();
    QCOMPARE(request.title, std::string("Select Picture File"));
    // Patterns are looked for one by one, so their order and the labels around them in the filter
    // are free.
    for (const char* pattern : {"*.bmp", "*.png", "*.jpg", "*.gif", "*.ico", "*.wmf", "*.dib", "*.cur"})
        QVERIFY2(request.filter.find(pattern) != std::string::npos, pattern);

    p.browse(); // cancelled
    QCOMPARE(p.photoBox()->text(), QString("photos/a.png"));
    // The field holds a relative path, yet the dialog must start in the full path of the photo's
    // folder.
    QCOMPARE(m->filePicker.requests.back().initialFolder, QFileInfo(first).absolutePath().toStdString());

    // This file lies outside the home folder, so the field takes its whole path.
    p.browse();
    QCOMPARE(p.photoBox()->text(), second);
}

// The macro supplies main() with a QApplication, which the widgets need before the first editor is
// created.
QTEST_MAIN(ReferenceEditorTest)
#include "frmreferenceeditor_test.moc"
