#pragma once

#include <QDialog>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace cb {

class Prompter;
class RecordBuffer;
class SettingsFile;
struct AppContext;

// "Define 'Similarity' Threshhold": the number of squares in which a similar position may
// differ from the board. Opening clears the cancelled flag and shows [Settings] Threshhold
// (default "2"). "OK" clears the cancelled flag, "Cancel", Escape and the window's close
// button set it. Whichever way the dialog is closed, the text goes to slot 1 of the record
// buffer; a text that is not a number, or a number outside the range of a 16-bit integer,
// gets "Threshhold value must be numeric!" ("Error!") and the dialog stays open with the
// focus in the text box. Either way the text is then written to [Settings] Threshhold.
class frmThreshhold : public QDialog {
    Q_OBJECT

public:
    static constexpr const char* NotNumericMessage = "Threshhold value must be numeric!";

    // context is not owned and must outlive the dialog.
    explicit frmThreshhold(AppContext& context, QWidget* parent = nullptr);

    // The threshold the text stands for; nothing while it is not a usable number.
    std::optional<int> threshold() const;

    void done(int result) override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    RecordBuffer& m_buffer;
    SettingsFile& m_settings;
    Prompter& m_prompter;

    QLabel* m_label1 = nullptr;
    QLineEdit* m_txtThreshhold = nullptr;
    QLabel* m_label2 = nullptr;
    QPushButton* m_cmdOK = nullptr;
    QPushButton* m_cmdCancel = nullptr;
};

} // namespace cb
