/*
 * Shows a fixed-size dialog of start-up and export options, filled from the settings file when it
 * is built and written back when it closes. The constructor makes the widgets first, because
 * readSettings() puts the stored values straight into them; until the end they hold the only copy
 * of the user's edits. Both accept() and reject() end in done(), which saves unless m_cancelled
 * was set beforehand. The Cancel button and plain Escape go through cancel() for that reason,
 * while closing from the title bar rejects the dialog and still saves.
 */
#include "frmoptions.h"

#include "centreform.h"
#include "filepicker.h"
#include "gameexport.h"
#include "settingsfile.h"
#include "toolbaricons.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace cb {

namespace {

// The section and key names are what identifies the stored values, so renaming one makes existing
// settings fall back to their defaults.
const QString Section = QStringLiteral("Settings");
const QString KeyAutoOpenNewGame = QStringLiteral("AutoOpenNewGame");
const QString KeyAutoOpenGamesList = QStringLiteral("AutoOpenGamesList");
const QString KeyPgn = QStringLiteral("PGN");
const QString KeyIncludeBoard = QStringLiteral("IncludeBoard");
const QString KeyIncludeMoveNumbers = QStringLiteral("IncludeMoveNumbers");
const QString KeyWordProcessor = QStringLiteral("WordProcessor");
const QString KeyOpenLastLibrary = QStringLiteral("OpenLastLibrary");

// Programs here carry no extension, so every file is offered first; the second filter narrows
// the list to the usual names of scripts and self-contained programs.
const char* const WordProcessorFilter = "All Files (*);;Scripts and Programs (*.sh *.AppImage *.run *.bin)";

// readSettings() takes a non-zero number as on, so both results read back as they were written.
QString flag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

// Returns the same pointer with its own type, so a widget can be made, named and stored in one
// expression.
template <typename T> T* named(T* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

} // namespace

frmOptions::frmOptions(SettingsFile& settings, FilePicker& picker, QWidget* parent)
    : QDialog(parent), m_settings(settings), m_picker(picker)
{
    setWindowTitle("Options");
    setWindowIcon(programIcon());
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);

    m_fraStartup = named(new QGroupBox("Startup", this), "fraStartup");
    m_chkAutoOpenNewGame = named(new QCheckBox("Auto open new game", m_fraStartup), "chkAutoOpen0");
    m_chkAutoOpenGamesList = named(new QCheckBox("Auto open games list", m_fraStartup), "chkAutoOpen1");
    m_chkOpenLastLibrary =
        named(new QCheckBox("Open the last library at start", m_fraStartup), "chkOpenLastLibrary");
    auto* startup = new QVBoxLayout(m_fraStartup);
    startup->addWidget(m_chkAutoOpenNewGame);
    startup->addWidget(m_chkAutoOpenGamesList);
    startup->addWidget(m_chkOpenLastLibrary);

    m_fraExport = named(new QGroupBox("Export", this), "fraExport");
    // Radio buttons with the same parent exclude each other, so checking one clears the other and
    // the state of m_optPgn alone is enough to store the style.
    m_optInformal = named(new QRadioButton("Informal", m_fraExport), "optStyle0");
    m_optPgn = named(new QRadioButton("PGN", m_fraExport), "optStyle1");
    m_chkIncludeBoard = named(new QCheckBox("Include Board", m_fraExport), "chkIncludeBoard");
    m_chkIncludeMoveNumbers =
        named(new QCheckBox("Include Move Numbers", m_fraExport), "chkIncludeMoveNumbers");
    m_lblInformation = named(new QLabel("Word Processor", m_fraExport), "lblInformation");
    m_txtWordProcessor = named(new QLineEdit(m_fraExport), "txtWordProcessor");
    m_txtWordProcessor->setMinimumWidth(233);
    m_cmdBrowse = named(new QPushButton("Browse", m_fraExport), "cmdBrowse");
    // Push buttons in a dialog are auto-default, so with the focus here Enter would press Browse;
    // switched off, Enter still goes to OK.
    m_cmdBrowse->setAutoDefault(false);
    m_lblInformation->setBuddy(m_txtWordProcessor);
    connect(m_cmdBrowse, &QPushButton::clicked, this, &frmOptions::browse);

    // Left column: the style and the two check boxes; right column: the word processor.
    auto* exportGrid = new QGridLayout(m_fraExport);
    exportGrid->setColumnStretch(1, 1);
    exportGrid->setHorizontalSpacing(16);
    exportGrid->addWidget(m_optInformal, 0, 0);
    exportGrid->addWidget(m_optPgn, 1, 0);
    // Row 2 holds no widget; its 8 pixels separate the style buttons from the check boxes.
    exportGrid->setRowMinimumHeight(2, 8);
    exportGrid->addWidget(m_chkIncludeBoard, 3, 0);
    exportGrid->addWidget(m_chkIncludeMoveNumbers, 4, 0, 1, 2);
    auto* processorTitle = new QHBoxLayout;
    processorTitle->addWidget(m_lblInformation);
    processorTitle->addStretch();
    processorTitle->addWidget(m_cmdBrowse);
    exportGrid->addLayout(processorTitle, 0, 1);
    exportGrid->addWidget(m_txtWordProcessor, 1, 1);

    m_cmdOK = named(new QPushButton("OK", this), "cmdOK");
    m_cmdOK->setDefault(true);
    m_cmdOK->setMinimumSize(81, 29);
    connect(m_cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    m_cmdCancel = named(new QPushButton("Cancel", this), "cmdCancel");
    m_cmdCancel->setAutoDefault(false);
    m_cmdCancel->setMinimumSize(81, 29);
    // Connected to cancel() and not to reject(), which by itself would end in done() with the
    // settings saved.
    connect(m_cmdCancel, &QPushButton::clicked, this, &frmOptions::cancel);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cmdOK);
    buttons->addWidget(m_cmdCancel);
    buttons->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(8);
    layout->addWidget(m_fraStartup);
    layout->addWidget(m_fraExport);
    layout->addLayout(buttons);
    // Ties the dialog to its layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The tab order of the original dialog: export style, board, word processor, OK, Browse,
    // the start-up boxes and the move numbers; the last library after them.
    QWidget* order[] = {m_optInformal,
                        m_optPgn,
                        m_chkIncludeBoard,
                        m_txtWordProcessor,
                        m_cmdOK,
                        m_cmdCancel,
                        m_cmdBrowse,
                        m_chkAutoOpenNewGame,
                        m_chkAutoOpenGamesList,
                        m_chkIncludeMoveNumbers,
                        m_chkOpenLastLibrary};
    // Each call links a widget to the one before it, hence the start at 1: eleven widgets make ten
    // links.
    for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

    // Has to run before the focus is set, since that goes to whichever style button is checked.
    readSettings();
    (m_optPgn->isChecked() ? m_optPgn : m_optInformal)->setFocus();

    adjustSize();
    CentreForm(*this);
}

void frmOptions::readSettings()
{
    // A stored "2" also counts as on, and is written back as "1" at the next save.
    auto on = [this](const QString& key, const char* defaultValue) {
        return numericValue(m_settings.ReadSetting(Section, key, QLatin1String(defaultValue))) != 0;
    };
    m_chkAutoOpenNewGame->setChecked(on(KeyAutoOpenNewGame, "0"));
    m_chkAutoOpenGamesList->setChecked(on(KeyAutoOpenGamesList, "0"));
    (on(KeyPgn, ExportSettings::DefaultPgn) ? m_optPgn : m_optInformal)->setChecked(true);
    m_chkIncludeBoard->setChecked(on(KeyIncludeBoard, ExportSettings::DefaultIncludeBoard));
    m_chkIncludeMoveNumbers->setChecked(on(KeyIncludeMoveNumbers, ExportSettings::DefaultIncludeMoveNumbers));
    m_txtWordProcessor->setText(
        m_settings.ReadSetting(Section, KeyWordProcessor, QLatin1String(DefaultWordProcessor)));
    m_chkOpenLastLibrary->setChecked(on(KeyOpenLastLibrary, "1"));
}

// Stores the word processor text as typed, without checking that such a program exists. Values go
// out in table order: if the write for IncludeBoard fails, the three before it stay written and
// the remaining three are not tried.
void frmOptions::writeSettings()
{
    const std::pair<const QString&, QString> values[] = {
        {KeyAutoOpenNewGame, flag(m_chkAutoOpenNewGame->isChecked())},
        {KeyAutoOpenGamesList, flag(m_chkAutoOpenGamesList->isChecked())},
        {KeyPgn, flag(m_optPgn->isChecked())},
        {KeyIncludeBoard, flag(m_chkIncludeBoard->isChecked())},
        {KeyIncludeMoveNumbers, flag(m_chkIncludeMoveNumbers->isChecked())},
        {KeyWordProcessor, m_txtWordProcessor->text()},
        {KeyOpenLastLibrary, flag(m_chkOpenLastLibrary->isChecked())},
    };
    // A failed write has been reported; the others would fail the same way and only repeat it.
    for (const auto& [key, value] : values)
        if (!m_settings.WriteSetting(Section, key, value)) break;
}

// Saving comes before QDialog::done(), which hides the dialog and emits its finished signals, so
// whoever reacts to them finds the new settings. The result code plays no part in the decision.
void frmOptions::done(int result)
{
    if (!m_cancelled) writeSettings();
    QDialog::done(result);
}

void frmOptions::cancel()
{
    // Must precede reject(), which calls done() before it returns.
    m_cancelled = true;
    reject();
}

// QDialog answers Escape with a plain reject(), which would save the edits, so the key is caught
// first. Other keys, Enter for the default button among them, keep their usual handling.
void frmOptions::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        cancel();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Changes only the text field; the choice reaches the settings file when the dialog closes without
// being cancelled.
void frmOptions::browse()
{
    FileRequest request;
    request.title = "Select word processor executable file...";
    request.filter = WordProcessorFilter;
    // The folder of an absolute path is used if it exists, even when the file itself does not:
    // "/opt/suite/writer" starts the picker in /opt/suite. A bare "writer" is relative, so the
    // picker starts in /usr/bin where there is one.
    const QFileInfo current(m_txtWordProcessor->text());
    if (current.isAbsolute() && current.dir().exists())
        request.initialFolder = QDir::toNativeSeparators(current.absolutePath()).toStdString();
    else if (QDir("/usr/bin").exists())
        request.initialFolder = "/usr/bin";

    // No choice, or an empty path, leaves the present text alone.
    const std::optional<std::string> chosen = m_picker.openFile(request);
    if (chosen && !chosen->empty())
        m_txtWordProcessor->setText(QDir::toNativeSeparators(QString::fromStdString(*chosen)));
}

} // namespace cb
