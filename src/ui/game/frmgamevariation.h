#pragma once

#include <QDialog>

class QListWidget;

namespace cb {

class RecordBuffer;
struct AppContext;

// "Select Variation": which line to follow when the next move has alternatives. Opening reads
// the choices from slot 1 of the record buffer (each text ended by a carriage return) and
// selects the first. Enter, the Right arrow or a double click on a line closes it; there is no
// cancel, so closing it by any means writes the position of the selected line to slot 2.
class frmGameVariation : public QDialog {
    Q_OBJECT

public:
    static constexpr int HelpTopic = 108;

    // context is not owned and must outlive the dialog.
    explicit frmGameVariation(AppContext& context, QWidget* parent = nullptr);

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    RecordBuffer& m_buffer;
    QListWidget* m_lstVariations = nullptr;
};

} // namespace cb
