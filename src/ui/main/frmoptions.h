#pragma once

#include "gameexport.h"

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace cb {

class FilePicker;
class SettingsFile;

// The Options dialog (Admin > "&Options"): the start-up behaviour of the main window and the
// defaults of the game export, six keys of section [Settings], and a seventh after them:
// "Open the last library at start" (OpenLastLibrary, on when absent). Whatever the controls show
// when it closes by OK or the window's close button is written, every key every time; Cancel
// and Escape close it writing nothing. A key that is absent shows the default the export reads
// too (ExportSettings), so what a fresh installation shows here is what its first export does.
class frmOptions : public QDialog {
    Q_OBJECT

public:
    static constexpr int HelpTopic = 100;
    // The word processor offered when none is set: the desktop's opener for the exported file.
    static constexpr const char* DefaultWordProcessor = ExportSettings::DefaultWordProcessor;

    // Reads the seven keys and sets the controls. Neither argument is owned; both must outlive
    // the dialog.
    frmOptions(SettingsFile& settings, FilePicker& picker, QWidget* parent = nullptr);

    // Writes the seven keys (stopping at the first write that fails, which SettingsFile has
    // reported) unless the dialog was cancelled, and closes.
    void done(int result) override;

public slots:
    // "Cancel" (and Escape): closes without writing.
    void cancel();
    // "Browse": asks for the word processor program; a cancelled dialog keeps the text.
    void browse();

private:
    void readSettings();
    void writeSettings();

    SettingsFile& m_settings;
    FilePicker& m_picker;

    QGroupBox* m_fraStartup = nullptr;
    QCheckBox* m_chkAutoOpenNewGame = nullptr;   // chkAutoOpen(0)
    QCheckBox* m_chkAutoOpenGamesList = nullptr; // chkAutoOpen(1)
    QCheckBox* m_chkOpenLastLibrary = nullptr;
    QGroupBox* m_fraExport = nullptr;
    QRadioButton* m_optInformal = nullptr; // optStyle(0)
    QRadioButton* m_optPgn = nullptr;      // optStyle(1)
    QCheckBox* m_chkIncludeBoard = nullptr;
    QCheckBox* m_chkIncludeMoveNumbers = nullptr;
    QLabel* m_lblInformation = nullptr;
    QLineEdit* m_txtWordProcessor = nullptr;
    QPushButton* m_cmdBrowse = nullptr;
    QPushButton* m_cmdOK = nullptr;
    QPushButton* m_cmdCancel = nullptr;
    bool m_cancelled = false;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace cb
