/*
 * Builds a dialog from the field descriptions of one reference table and passes its data through
 * the shared record buffer. create picks the class, constructs it and runs load, which takes the
 * key from slot 1 and shows the row. OK and closing the window both go through closeWithOk, which
 * writes the slots only after its checks have passed; Cancel and Escape go through cancel, which
 * only raises the flag. The key in slot 1 is overwritten on OK, so a caller that needs it
 * afterwards must keep its own copy.
 */
#include "frmreferenceeditor.h"

#include "appcontext.h"
#include "centreform.h"
#include "frmplayer.h"
#include "frmresult.h"
#include "prompter.h"
#include "recordbuffer.h"
#include "referencekinds.h"
#include "windowhost.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace cb {

std::unique_ptr<frmReferenceEditor> frmReferenceEditor::create(AppContext& context, ReferenceTable table,
                                                               QWidget* parent)
{
    std::unique_ptr<frmReferenceEditor> editor;
    switch (table) {
    case ReferenceTable::Players:
        editor.reset(new frmPlayer(context, parent));
        break;
    case ReferenceTable::Results:
        editor.reset(new frmResult(context, parent));
        break;
    default:
        editor.reset(new frmReferenceEditor(context, table, parent));
        break;
    }
    // load calls the virtual showRow and measures the finished dialog, so it must wait until the
    // derived constructor has run. Called from the base constructor, it would reach only the base
    // showRow and miss widgets such as the photo column.
    editor->load();
    return editor;
}

frmReferenceEditor::frmReferenceEditor(AppContext& context, ReferenceTable table, QWidget* parent)
    : QDialog(parent), m_context(context), m_table(table), m_kind(referenceKind(table)),
      m_data(context.database)
{
    setObjectName(QLatin1String(m_kind.editorName));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    m_form = new QFormLayout;
    for (std::size_t i = 0; i < m_kind.fields.size(); ++i) {
        const EditorField& f = m_kind.fields[i];
        QWidget* box = nullptr;
        if (f.multiLine) {
            auto* edit = new QPlainTextEdit(this);
            edit->setTabChangesFocus(true);
            edit->setFixedHeight(80);
            box = edit;
        } else {
            auto* edit = new QLineEdit(this);
            // A maxLength of 0 means no limit is set here; such a field also gets the wider
            // minimum width below.
            if (f.maxLength > 0) edit->setMaxLength(f.maxLength);
            box = edit;
        }
        box->setObjectName(QStringLiteral("txtInformation%1").arg(i));
        box->setMinimumWidth(f.maxLength > 0 ? 60 : 260);
        auto* label = new QLabel(QString::fromLatin1(f.label), this);
        label->setObjectName(QStringLiteral("lblInformation%1").arg(i));
        label->setBuddy(box);
        m_form->addRow(label, box);
        m_fields.push_back(box);
    }

    m_cmdOK = new QPushButton(QStringLiteral("OK"), this);
    m_cmdOK->setObjectName("cmdOK");
    m_cmdOK->setDefault(true);
    m_cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cmdCancel->setObjectName("cmdCancel");
    // A push button in a dialog is auto-default unless told otherwise, and would take over Return
    // from OK when it has the focus.
    m_cmdCancel->setAutoDefault(false);
    connect(m_cmdOK, &QPushButton::clicked, this, [this] { closeWithOk(); });
    connect(m_cmdCancel, &QPushButton::clicked, this, &frmReferenceEditor::cancel);

    m_body = new QHBoxLayout;
    m_body->addLayout(m_form, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cmdOK);
    buttons->addWidget(m_cmdCancel);
    buttons->addStretch(1);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(m_body);
    outer->addLayout(buttons);
    // The user cannot resize the dialog; it follows its size hint, so widgets a derived editor
    // adds to the body still enlarge it.
    outer->setSizeConstraint(QLayout::SetFixedSize);
}

void frmReferenceEditor::load()
{
    RecordBuffer& buffer = m_context.buffer;
    buffer.cancelled = false;
    bool isKey = false;
    const qint64 key = buffer[1].toLongLong(&isKey);
    // A slot that does not convert to a number counts as a new row, the same as -1.
    m_key = isKey ? key : -1;

    if (!isNewRow()) {
        if (const std::optional<QVariantList> row = m_data.readRow(m_table, m_key))
            showRow(*row);
        else
            m_context.prompter.error(m_data.lastError().toStdString());
    }
    setWindowTitle(
        QStringLiteral("%1 %2").arg(isNewRow() ? "Add" : "Edit", QLatin1String(m_kind.editorCaption)));

    // The size must be settled before centring, which depends on it.
    adjustSize();
    CentreForm(*this, m_context.host ? m_context.host->mainWidget() : nullptr);
}

QString frmReferenceEditor::text(int index) const
{
    QWidget* box = field(index);
    if (auto* line = qobject_cast<QLineEdit*>(box)) return line->text();
    return static_cast<QPlainTextEdit*>(box)->toPlainText();
}

void frmReferenceEditor::setText(int index, const QString& text)
{
    QWidget* box = field(index);
    if (auto* line = qobject_cast<QLineEdit*>(box))
        line->setText(text);
    else
        static_cast<QPlainTextEdit*>(box)->setPlainText(text);
}

void frmReferenceEditor::showRow(const QVariantList& row)
{
    // Stops at the shorter of the two: surplus columns are ignored and surplus fields stay empty.
    for (int i = 0; i < fieldCount() && i < row.size(); ++i) setText(i, row[i].toString());
}

QVariantList frmReferenceEditor::values() const
{
    QVariantList out;
    for (int i = 0; i < fieldCount(); ++i) out << text(i);
    return out;
}

bool frmReferenceEditor::requiredGiven() const
{
    return !text(0).isEmpty();
}

bool frmReferenceEditor::closeWithOk()
{
    RecordBuffer& buffer = m_context.buffer;
    Prompter& prompter = m_context.prompter;
    buffer.cancelled = false;
    // Tidying comes first so that the checks and the hand-over see the same text. In the player
    // editor a last name of blanks only becomes empty and is refused as missing.
    tidyFields();
    if (!requiredGiven()) {
        prompter.error(m_kind.missingMessage);
        return false;
    }
    const QVariantList handed = values();
    const std::optional<bool> duplicate = m_data.isDuplicate(m_table, handed, m_key);
    // An empty optional means the check itself failed, which is different from "no duplicate"; the
    // editor stays open with the engine's message.
    if (!duplicate) {
        prompter.error(m_data.lastError().toStdString());
        return false;
    }
    if (*duplicate) {
        prompter.error(m_kind.duplicateMessage);
        return false;
    }
    // Field 0 goes to slot 1, field 1 to slot 2 and so on, up to the last slot. A refused OK has
    // returned before this point and leaves the slots untouched.
    for (int i = 0; i < handed.size() && 1 + i < RecordBuffer::SlotCount; ++i) buffer[1 + i] = handed[i];
    accept();
    return true;
}

void frmReferenceEditor::cancel()
{
    m_context.buffer.cancelled = true;
    // Names the base class on purpose: the override of reject calls cancel, so a plain reject()
    // would recurse without end.
    QDialog::reject();
}

void frmReferenceEditor::reject()
{
    cancel();
}

void frmReferenceEditor::closeEvent(QCloseEvent* event)
{
    // The base closeEvent is not called, because QDialog treats closing as a rejection and would
    // end in cancel. A failed check ignores the event and so keeps the window open.
    if (closeWithOk())
        event->accept();
    else
        event->ignore();
}

} // namespace cb
