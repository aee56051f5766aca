#pragma once

#include "referencedata.h"

#include <QDialog>
#include <QVariantList>

#include <memory>
#include <vector>

class QFormLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;

namespace cb {

struct AppContext;
struct ReferenceKind;

// The record editor of one reference row (frmEvent, frmMarker, frmPlayer, frmResult, frmSite):
// a modal dialog that reads the row, checks the input and hands the values back; the caller
// writes the row. Hand-over through the record buffer: slot 1 holds the row's key when the
// editor opens, -1 for a new row ("Add" in the caption, empty fields; otherwise "Edit" and the
// row's values, Null shown empty). When the editor closes with OK, slots 1, 2, ... hold the
// field values in ReferenceData's hand-over order and the cancelled flag is clear; Cancel (or
// Escape) sets the flag and leaves the slots alone. Closing the window any other way counts as
// OK. OK checks first: a missing required field or a duplicate shows its message ("Error!")
// and keeps the editor open.
class frmReferenceEditor : public QDialog {
    Q_OBJECT

public:
    static constexpr int HelpTopic = 103;

    // The editor of the table (frmPlayer and frmResult for those tables), opened: it has read
    // slot 1 and the row, cleared the cancelled flag and stands centred over the main window.
    // context is not owned and must outlive the editor.
    static std::unique_ptr<frmReferenceEditor> create(AppContext& context, ReferenceTable table,
                                                      QWidget* parent = nullptr);

    ReferenceTable table() const { return m_table; }
    // The key read from slot 1; -1 for a new row.
    qint64 key() const { return m_key; }
    bool isNewRow() const { return m_key == -1; }

    // The text fields txtInformation(0..) in hand-over order (a QLineEdit, or a QPlainTextEdit
    // for several lines); their texts through text()/setText().
    int fieldCount() const { return static_cast<int>(m_fields.size()); }
    QWidget* field(int index) const { return m_fields.at(static_cast<std::size_t>(index)); }
    QString text(int index) const;
    void setText(int index, const QString& text);

    QPushButton* okButton() const { return m_cmdOK; }
    QPushButton* cancelButton() const { return m_cmdCancel; }

    // The OK button: checks and hands the values over, then closes. False, with the message
    // shown, when the editor stays open.
    bool closeWithOk();
    // The Cancel button: sets the cancelled flag and closes.
    void cancel();

    // Escape works as the Cancel button.
    void reject() override;

protected:
    frmReferenceEditor(AppContext& context, ReferenceTable table, QWidget* parent);

    // Fills the fields from the row (hand-over order); runs once, after construction.
    virtual void showRow(const QVariantList& row);
    // The values handed back, in hand-over order.
    virtual QVariantList values() const;
    virtual bool requiredGiven() const;
    // Runs before the checks (the player editor trims its fields here).
    virtual void tidyFields() {}

    AppContext& context() const { return m_context; }
    ReferenceData& data() { return m_data; }
    QFormLayout* form() const { return m_form; }
    // The row that holds the form; editors add widgets beside it.
    QHBoxLayout* body() const { return m_body; }

    void closeEvent(QCloseEvent* event) override;

private:
    void load();

    AppContext& m_context;
    ReferenceTable m_table;
    const ReferenceKind& m_kind;
    ReferenceData m_data;
    qint64 m_key = -1;
    std::vector<QWidget*> m_fields;
    QFormLayout* m_form = nullptr;
    QHBoxLayout* m_body = nullptr;
    QPushButton* m_cmdOK = nullptr;
    QPushButton* m_cmdCancel = nullptr;
};

} // namespace cb
