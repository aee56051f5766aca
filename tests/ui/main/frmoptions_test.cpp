#include "frmoptions.h"

#include "scriptedprompter.h"
#include "settingsfile.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace cb;

namespace {

// What the dialog shows, in the order of the six keys.
struct Shown {
    // The fields are filled by position in shown(), so swapping two of the bools here would still
    // compile and silently mix up the checks.
    bool autoOpenNewGame;
    bool autoOpenGamesList;
    bool pgn;
    bool includeBoard;
    bool includeMoveNumbers;
    QString wordProcessor;
};

} // namespace

class FrmOptionsTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void showsStoredValues_data();
    void showsStoredValues();
    void closingWritesAllSixKeys_data();
    void closingWritesAllSixKeys();
    void cancelAndEscapeWriteNothing_data();
    void cancelAndEscapeWriteNothing();
    void firstUseWritesTheDialogDefaults();
    void editedControlsAreStoredAsShown();
    void browse();
    void browseCancelledKeepsTheText();
    void writeFailureIsReportedOnce();
    void openLastLibraryIsOnUnlessSetOff_data();
    void openLastLibraryIsOnUnlessSetOff();

private:
    void writeIni(const QByteArray& settingsLines);
    QString read(const QString& key) const;
    // The six keys as stored, in the dialog's order.
    QStringList stored() const;
    Shown shown(const frmOptions& dialog) const;
    template <typename T> static T* control(const frmOptions& dialog, const char* name);

    // Owned through a pointer so that each run gets a new folder; destroying the object deletes
    // the folder and the INI file in it.
    std::unique_ptr<QTemporaryDir> m_dir;
    test::ScriptedPrompter m_prompter;
    test::ScriptedFilePicker m_picker;
    std::unique_ptr<SettingsFile> m_settings;
};

void FrmOptionsTest::init()
{
    // The folder starts empty, and only the path is handed to SettingsFile. A test that skips
    // writeIni() therefore runs without any settings file.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_prompter.clear();
    m_picker = {};
    m_settings = std::make_unique<SettingsFile>(m_dir->filePath("crownb2.ini"), m_prompter);
}

void FrmOptionsTest::cleanup()
{
    // The settings go before the folder that holds their file.
    m_settings.reset();
    m_dir.reset();
}

// Puts the given lines between Left=0 and the [CheckerFont] section, replacing any earlier
// content. Each line must bring its own newline, or the next section header would be glued to the
// last value. The two fixed entries let tests see that neighbouring content survives a write.
void FrmOptionsTest::writeIni(const QByteArray& settingsLines)
{
    QFile file(m_settings->path());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[Settings]\nLeft=0\n" + settingsLines + "[CheckerFont]\nEmpty=a\n");
}

QString FrmOptionsTest::read(const QString& key) const
{
    // The fallback text appears in no expected list, so a key that was not written fails the
    // comparison instead of passing as an empty value.
    return m_settings->ReadSetting("Settings", key, "<absent>");
}

QStringList FrmOptionsTest::stored() const
{
    QStringList values;
    for (const char* key : {"AutoOpenNewGame", "AutoOpenGamesList", "PGN", "IncludeBoard",
                            "IncludeMoveNumbers", "WordProcessor"})
        values << read(key);
    return values;
}

template <typename T> T* FrmOptionsTest::control(const frmOptions& dialog, const char* name)
{
    // The lookup goes by object name and type through all nested children. A renamed control stops
    // the whole run with its name in the message, instead of crashing later on a null pointer.
    T* widget = dialog.findChild<T*>(name);
    if (!widget) qFatal("no control %s", name);
    return widget;
}

Shown FrmOptionsTest::shown(const frmOptions& dialog) const
{
    return {control<QCheckBox>(dialog, "chkAutoOpen0")->isChecked(),
            control<QCheckBox>(dialog, "chkAutoOpen1")->isChecked(),
            control<QRadioButton>(dialog, "optStyle1")->isChecked(),
            control<QCheckBox>(dialog, "chkIncludeBoard")->isChecked(),
            control<QCheckBox>(dialog, "chkIncludeMoveNumbers")->isChecked(),
            control<QLineEdit>(dialog, "txtWordProcessor")->text()};
}

void FrmOptionsTest::showsStoredValues_data()
{
    // The text columns differ in type: a plain literal streamed into a row is stored as a QString,
    // so the INI lines need an explicit QByteArray to match this column.
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<bool>("newGame");
    QTest::addColumn<bool>("gamesList");
    QTest::addColumn<bool>("pgn");
    QTest::addColumn<bool>("board");
    QTest::addColumn<bool>("moveNumbers");
    QTest::addColumn<QString>("processor");

    QTest::newRow("no keys: the dialog's defaults")
        << QByteArray() << false << false << false << true << true << "xdg-open";
    QTest::newRow("all set") << QByteArray("AutoOpenNewGame=1\nAutoOpenGamesList=1\nPGN=1\nIncludeBoard=0\n"
                                           "IncludeMoveNumbers=0\nWordProcessor=/usr/bin/abiword\n")
                             << true << true << true << false << false << "/usr/bin/abiword";
    QTest::newRow("not a number is unchecked")
        << QByteArray("AutoOpenNewGame=abc\n") << false << false << false << true << true << "xdg-open";
    // An empty value is not the same as a missing key: IncludeBoard is checked when absent but
    // unchecked when present and empty.
    QTest::newRow("empty is unchecked") << QByteArray("AutoOpenNewGame=\nIncludeBoard=\n") << false << false
                                        << false << false << true << "xdg-open";
    // Leading digits decide: "2x" gives 2, which is nonzero and checks the box, while "0abc" gives
    // 0 and clears it.
    QTest::newRow("number at the start counts")
        << QByteArray("AutoOpenGamesList=2x\nIncludeMoveNumbers=0abc\n") << false << true << false << true
        << false << "xdg-open";
    QTest::newRow("PGN 2 selects PGN")
        << QByteArray("PGN=2\n") << false << false << true << true << true << "xdg-open";
    QTest::newRow("empty word processor stays empty")
        << QByteArray("WordProcessor=\n") << false << false << false << true << true << "";
    QTest::newRow("word processor with = and blanks")
        << QByteArray("WordProcessor=/opt/my editor/run=1 --new\n") << false << false << false << true << true
        << "/opt/my editor/run=1 --new";
}

void FrmOptionsTest::showsStoredValues()
{
    QFETCH(QByteArray, lines);
    QFETCH(bool, newGame);
    QFETCH(bool, gamesList);
    QFETCH(bool, pgn);
    QFETCH(bool, board);
    QFETCH(bool, moveNumbers);
    QFETCH(QString, processor);

    writeIni(lines);
    frmOptions dialog(*m_settings, m_picker);
    const Shown s = shown(dialog);
    QCOMPARE(s.autoOpenNewGame, newGame);
    QCOMPARE(s.autoOpenGamesList, gamesList);
    QCOMPARE(s.pgn, pgn);
    // The two radio buttons must be opposites, so a state with neither or both selected fails
    // here.
    QCOMPARE(control<QRadioButton>(dialog, "optStyle0")->isChecked(), !pgn);
    QCOMPARE(s.includeBoard, board);
    QCOMPARE(s.includeMoveNumbers, moveNumbers);
    QCOMPARE(s.wordProcessor, processor);
    // Odd values such as "abc" have to be accepted silently, without a message to the user.
    QVERIFY(m_prompter.shown.empty());
}

void FrmOptionsTest::closingWritesAllSixKeys_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("OK") << "ok";
    QTest::newRow("close button") << "close";
}

void FrmOptionsTest::closingWritesAllSixKeys()
{
    // Stored values that the dialog shows differently are stored as shown once it closes.
    QFETCH(QString, how);
    writeIni("AutoOpenNewGame=abc\nAutoOpenGamesList=\nPGN=2\nIncludeBoard=7\n");
    frmOptions dialog(*m_settings, m_picker);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    if (how == "ok")
        QTest::mouseClick(control<QPushButton>(dialog, "cmdOK"), Qt::LeftButton);
    else
        dialog.close();
    QVERIFY(!dialog.isVisible());

    QCOMPARE(stored(), (QStringList{"0", "0", "1", "1", "1", "xdg-open"}));
    QCOMPARE(m_settings->ReadSetting("CheckerFont", "Empty", ""), QString("a"));
}

void FrmOptionsTest::cancelAndEscapeWriteNothing_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Cancel") << "cancel";
    QTest::newRow("Escape") << "escape";
}

void FrmOptionsTest::cancelAndEscapeWriteNothing()
{
    QFETCH(QString, how);
    writeIni("AutoOpenNewGame=abc\nPGN=2\n");
    QFile file(m_settings->path());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();

    frmOptions dialog(*m_settings, m_picker);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    control<QCheckBox>(dialog, "chkAutoOpen1")->setChecked(true);
    control<QRadioButton>(dialog, "optStyle0")->setChecked(true);
    if (how == "cancel")
        QTest::mouseClick(control<QPushButton>(dialog, "cmdCancel"), Qt::LeftButton);
    else
        QTest::keyClick(&dialog, Qt::Key_Escape);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));

    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
}

void FrmOptionsTest::firstUseWritesTheDialogDefaults()
{
    writeIni({});
    frmOptions dialog(*m_settings, m_picker);
    dialog.accept();

    QFile file(m_settings->path());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The six keys land in [Settings], in the dialog's order, before the next section, and the
    // last library's key after them, on as it starts.
    QCOMPARE(file.readAll(), QByteArray("[Settings]\nLeft=0\nAutoOpenNewGame=0\nAutoOpenGamesList=0\nPGN=0\n"
                                        "IncludeBoard=1\nIncludeMoveNumbers=1\nWordProcessor=xdg-open\n"
                                        "OpenLastLibrary=1\n[CheckerFont]\nEmpty=a\n"));
}

void FrmOptionsTest::editedControlsAreStoredAsShown()
{
    writeIni("WordProcessor=xdg-open\n");
    frmOptions dialog(*m_settings, m_picker);
    control<QCheckBox>(dialog, "chkAutoOpen0")->setChecked(true);
    control<QRadioButton>(dialog, "optStyle1")->setChecked(true);
    control<QCheckBox>(dialog, "chkIncludeMoveNumbers")->setChecked(false);
    auto* text = control<QLineEdit>(dialog, "txtWordProcessor");
    // Typed keys are inserted into the existing text, so without clearing, the stored xdg-open
    // would remain part of the result.
    text->clear();
    QTest::keyClicks(text, "no such program 'x' ; rm"); // stored without any check
    dialog.accept();

    // The second and fourth values were neither stored nor edited, so they come out as the
    // defaults 0 and 1.
    QCOMPARE(stored(), (QStringList{"1", "0", "1", "1", "0", "no such program 'x' ; rm"}));
}

void FrmOptionsTest::browse()
{
    writeIni("WordProcessor=/usr/bin/xdg-open\n");
    // The answer must be queued before the click, because the picker is consulted while the click
    // is handled.
    m_picker.answers.push_back(std::string("/opt/office/bin/writer"));
    frmOptions dialog(*m_settings, m_picker);
    QTest::mouseClick(control<QPushButton>(dialog, "cmdBrowse"), Qt::LeftButton);

    QCOMPARE(m_picker.requests.size(), std::size_t(1));
    const FileRequest& request = m_picker.requests.front();
    QCOMPARE(request.title, std::string("Select word processor executable file..."));
    QVERIFY(request.filter.find("All Files (*)") != std::string::npos);
    QCOMPARE(request.fileName, std::string());
    // The start folder comes from the current text: /usr/bin/xdg-open gives /usr/bin, and the file
    // name is left blank.
    QCOMPARE(request.initialFolder, std::string("/usr/bin"));
    QCOMPARE(control<QLineEdit>(dialog, "txtWordProcessor")->text(), QString("/opt/office/bin/writer"));

    dialog.accept();
    QCOMPARE(read("WordProcessor"), QString("/opt/office/bin/writer"));
}

void FrmOptionsTest::browseCancelledKeepsTheText()
{
    writeIni("WordProcessor=my-editor --new\n");
    frmOptions dialog(*m_settings, m_picker); // the picker has no answer: cancelled
    dialog.browse();
    QCOMPARE(m_picker.requests.size(), std::size_t(1));
    QCOMPARE(control<QLineEdit>(dialog, "txtWordProcessor")->text(), QString("my-editor --new"));
    QVERIFY(m_prompter.shown.empty());
}

void FrmOptionsTest::writeFailureIsReportedOnce()
{
    // No settings file at all: every read reports it and shows the defaults; the dialog still
    // opens and closes, and the failed write is reported once, not six times.
    frmOptions dialog(*m_settings, m_picker);
    // Counted after construction, so the messages from reading are set apart from the one that the
    // save adds.
    const std::size_t readErrors = m_prompter.shown.size();
    QVERIFY(readErrors > 0);
    QCOMPARE(shown(dialog).wordProcessor, QString("xdg-open"));

    dialog.accept();
    QCOMPARE(m_prompter.shown.size(), readErrors + 1);
    QCOMPARE(m_prompter.last().title, std::string("Error!"));
    // The failed save must not leave a newly created file behind.
    QVERIFY(!QFile::exists(m_settings->path()));
}

void FrmOptionsTest::openLastLibraryIsOnUnlessSetOff_data()
{
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<bool>("shown");
    QTest::newRow("absent: on") << QByteArray() << true;
    QTest::newRow("1") << QByteArray("OpenLastLibrary=1\n") << true;
    QTest::newRow("0") << QByteArray("OpenLastLibrary=0\n") << false;
    QTest::newRow("not a number: off") << QByteArray("OpenLastLibrary=yes\n") << false;
}

void FrmOptionsTest::openLastLibraryIsOnUnlessSetOff()
{
    QFETCH(QByteArray, lines);
    QFETCH(bool, shown);
    writeIni(lines);
    {
        frmOptions dialog(*m_settings, m_picker);
        auto* box = control<QCheckBox>(dialog, "chkOpenLastLibrary");
        QCOMPARE(box->text(), QString("Open the last library at start"));
        QCOMPARE(box->parentWidget()->objectName(), QString("fraStartup"));
        QCOMPARE(box->isChecked(), shown);
        dialog.accept();
    }
    QCOMPARE(read("OpenLastLibrary"), QString(shown ? "1" : "0"));
    {
        frmOptions dialog(*m_settings, m_picker);
        QTest::mouseClick(control<QCheckBox>(dialog, "chkOpenLastLibrary"), Qt::LeftButton);
        dialog.reject();
    }
    QCOMPARE(read("OpenLastLibrary"), QString(shown ? "0" : "1"));
    QVERIFY(m_prompter.shown.empty());
}

// Generates main() with the application object that widgets need. The moc include after it is
// required because the Q_OBJECT class is defined in a source file rather than a header.
QTEST_MAIN(FrmOptionsTest)
#include "frmoptions_test.moc"
