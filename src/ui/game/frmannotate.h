#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace cb {

class RecordBuffer;
struct AppContext;

// "Annotate Move": the marker and the comment of the current move. Opening clears the
// cancelled flag, lists the rows of the Markers table in their stored order (one "no marker"
// line when no library is open) and selects the row whose characters equal slot 1 of the
// record buffer, else line 0; the comment is slot 2.
//
// Closing by any means writes the slots back: slot 1 the marker characters of the chosen line
// (the line's text up to its first blank; nothing for line 0, which always means a move
// without marker), slot 2 the comment. "Cancel" and Escape set the cancelled flag, so the
// game window ignores the slots; "OK" and the window's close button leave it clear. Enter
// cannot put a line break into the comment.
class frmAnnotate : public QDialog {
    Q_OBJECT

public:
    static constexpr int HelpTopic = 108;

    // context is not owned and must outlive the dialog.
    explicit frmAnnotate(AppContext& context, QWidget* parent = nullptr);

    // The marker characters the selected line stands for: empty for line 0, else the line up
    // to its first blank (the whole line when it holds none).
    QString chosenMarker() const;

    void done(int result) override;
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    RecordBuffer& m_buffer;

    QLabel* m_lblMarker = nullptr;
    QComboBox* m_cboMarkers = nullptr;
    QLabel* m_label1 = nullptr;
    QPlainTextEdit* m_txtComment = nullptr;
    QPushButton* m_cmdOK = nullptr;
    QPushButton* m_cmdCancel = nullptr;
};

} // namespace cb
