/*
 * Shows the rows of one reference table in a list with a find box, and lets the user add, edit and
 * delete them. ReferenceData loads the rows into m_model, and m_shown passes on those that match
 * the find text, so a line number in the view is not a row number in the query. Editing and adding
 * go through the record buffer: the key goes out in slot 1, the modal editor leaves the field
 * values in the slots, and ReferenceData writes them. After a change the list is read again and a
 * line is selected anew, by key or by position.
 */
#include "frmreferencelist.h"

#include "appcontext.h"
#include "frmreferenceeditor.h"
#include "modaldialog.h"
#include "namelistmodel.h"
#include "prompter.h"
#include "recordbuffer.h"
#include "referencekinds.h"
#include "windowhost.h"

#include <QApplication>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSqlQueryModel>
#include <QSqlRecord>

#include <algorithm>

namespace cb {
namespace {

// At 96 pixels and 1440 twips to the inch, 120 twips are 120 * 96 / 1440 = 8 pixels.
constexpr int MarginPixels = 8; // 120 twips

// The values an editor handed back, slots 1 to fieldCount.
QVariantList handedValues(const RecordBuffer& buffer, ReferenceTable table)
{
    QVariantList values;
    const int count = static_cast<int>(ReferenceData::fields(table).size());
    // Slot 0 is not part of the hand-over, and the second condition keeps the index inside the
    // buffer.
    for (int i = 1; i <= count && i < RecordBuffer::SlotCount; ++i) values << buffer[i];
    return values;
}

void tellEngineError(AppContext& context, const ReferenceData& data)
{
    context.prompter.error(data.lastError().toStdString());
}

} // namespace

frmReferenceList::frmReferenceList(AppContext& context, ReferenceTable table, QWidget* parent)
    : ChildWindow(context, referenceKind(table).child, parent), m_table(table), m_kind(referenceKind(table)),
      m_data(context.database)
{
    setObjectName(QLatin1String(m_kind.windowName));
    setWindowTitle(QLatin1String(m_kind.caption));

    m_model = new QSqlQueryModel(this);
    m_model->setObjectName(QLatin1String(m_kind.sourceName));
    m_shown = new NameListModel(this);
    m_shown->setSourceModel(m_model);
    m_list = new QListView(this);
    m_list->setObjectName(QLatin1String(m_kind.listName));
    m_list->setModel(m_shown);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setUniformItemSizes(true);
    m_list->installEventFilter(this);
    connect(m_list, &QListView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid()) editSelected();
    });
    const QString noun = QLatin1String(m_kind.noun);
    const auto button = [this](const QString& caption, const char* name, void (frmReferenceList::*run)()) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, run);
        return b;
    };
    m_cmdDelete = button(QStringLiteral("Delete ") + noun, "cmdDelete", &frmReferenceList::deleteSelected);
    m_cmdAdd = button(QStringLiteral("Add ") + noun, "cmdAdd", &frmReferenceList::addRow);
    m_cmdEdit = button(QStringLiteral("Edit ") + noun, "cmdEdit", &frmReferenceList::editSelected);
    // Made after the list, so that the list takes the focus when the window opens.
    m_txtFind = new QLineEdit(this);
    m_txtFind->setObjectName(QStringLiteral("txtFind"));
    m_txtFind->setPlaceholderText(QStringLiteral("Find: type part of the name"));
    m_txtFind->setClearButtonEnabled(true);
    m_txtFind->installEventFilter(this);
    connect(m_txtFind, &QLineEdit::textChanged, this, &frmReferenceList::find);
    // Tab goes from the list to Edit, Add, Delete and then the find box, so it runs through the
    // buttons from right to left.
    setTabOrder(m_list, m_cmdEdit);
    setTabOrder(m_cmdEdit, m_cmdAdd);
    setTabOrder(m_cmdAdd, m_cmdDelete);
    setTabOrder(m_cmdDelete, m_txtFind);
    if (m_table == ReferenceTable::Markers) {
        // The marker lines start with the characters in a field of two.
        m_list->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    }

    resize(300, 360);
    // The first line can only be selected once the rows are loaded; with an empty list selectRow
    // does nothing.
    refresh();
    selectRow(0);
}

std::function<ChildWindow*(AppContext&)> frmReferenceList::factory(ReferenceTable table)
{
    // The table is captured by value, so the function stays usable after factory has returned.
    return [table](AppContext& context) -> ChildWindow* { return new frmReferenceList(context, table); };
}

QAbstractItemModel* frmReferenceList::model() const
{
    return m_shown;
}

void frmReferenceList::find(const QString& text)
{
    // For typed text the box already matches, and leaving it alone keeps the cursor in place,
    // which setText would move to the end. For a call from code, setText comes back here through
    // textChanged with equal text, so the nesting ends there.
    if (m_txtFind->text() != text) m_txtFind->setText(text);
    // The key is taken before the filter changes, because the same row may stand on another line
    // afterwards or be hidden.
    const std::optional<qint64> selected = selectedKey();
    m_shown->find(text);
    if (!selected || !selectKey(*selected)) selectRow(0);
}

void frmReferenceList::ProcessMenuSelection()
{
    switch (context().buffer.menuSelection()) {
    case EditCommand:
        editSelected();
        break;
    case AddCommand:
        addRow();
        break;
    case DeleteCommand:
        deleteSelected();
        break;
    default:
        break;
    }
}

QWidget* frmReferenceList::dialogParent()
{
    WindowHost* host = context().host;
    return host && host->mainWidget() ? host->mainWidget() : this;
}

void frmReferenceList::editSelected()
{
    const std::optional<qint64> selected = selectedKey();
    if (!selected) return;
    // The key stays here: the list may be read again while the editor is open, and the row
    // written must be the row the editor showed.
    const qint64 key = *selected;
    AppContext& ctx = context();
    if (m_table == ReferenceTable::Results && ReferenceData::isFixedResult(key)) {
        ctx.prompter.error("You cannot edit any of the three fundamental results, 1-0, 1/2-1/2, 0-1.");
        return;
    }
    // The editor needs a last name, and with one the row would no longer be the not-specified
    // player: every game without a player would then show that name.
    if (m_table == ReferenceTable::Players && refusedForNothingGiven(key, NotSpecifiedPlayerEdit)) return;

    // The editor reads slot 1 when it opens and loads the row with this key.
    ctx.buffer[1] = key;
    {
        std::unique_ptr<frmReferenceEditor> editor = frmReferenceEditor::create(ctx, m_table, dialogParent());
        showModal(*editor);
    }
    // This test must come before the slots are read: a cancelled editor leaves them alone, so slot
    // 1 would still hold the key and be taken for the first field.
    if (ctx.buffer.cancelled) return;
    // A failed update shows its message, and the list is still read again with the same row
    // selected.
    if (!m_data.updateRow(m_table, key, handedValues(ctx.buffer, m_table))) tellEngineError(ctx, m_data);
    refresh();
    showKey(key);
}

// Uses nothing of a list window, only the context and a ReferenceData of its own. The result is
// empty both when the user cancels and when the row cannot be written; in the second case the
// message has already been shown.
std::optional<qint64> frmReferenceList::runAddition(AppContext& context, ReferenceTable table,
                                                    QWidget* parent)
{
    RecordBuffer& buffer = context.buffer;
    // -1 tells the editor to open empty, for a new row.
    buffer[1] = -1;
    {
        std::unique_ptr<frmReferenceEditor> editor = frmReferenceEditor::create(context, table, parent);
        showModal(*editor);
    }
    if (buffer.cancelled) return std::nullopt;

    ReferenceData data(context.database);
    const std::optional<qint64> key = data.addRow(table, handedValues(buffer, table));
    if (!key) {
        tellEngineError(context, data);
        return std::nullopt;
    }
    // Written after the field values have been read out of the buffer, so it cannot disturb them.
    if (table == ReferenceTable::Players) buffer[9] = *key;
    return key;
}

void frmReferenceList::addRow()
{
    const std::optional<qint64> key = runAddition(context(), m_table, dialogParent());
    // The list is read again even when nothing was added; the first line is then selected, not the
    // earlier one.
    refresh();
    if (key)
        showKey(*key);
    else
        selectRow(0);
}

void frmReferenceList::deleteSelected()
{
    const std::optional<qint64> selected = selectedKey();
    if (!selected) return;
    const qint64 key = *selected;
    // Remembered as a position, because the key is gone after the deletion and the next line moves
    // up into its place.
    const int row = selectedRow();
    AppContext& ctx = context();

    // An empty result means that the question itself failed, which must not pass for "not in use".
    const std::optional<bool> inUse = m_data.isInUse(m_table, key);
    if (!inUse) {
        tellEngineError(ctx, m_data);
        return;
    }
    if (*inUse) {
        ctx.prompter.error(m_kind.inUseMessage);
        return;
    }
    // Comes after the in-use check, so a fundamental result that is in use gets the in-use message
    // instead.
    if (m_table == ReferenceTable::Results && ReferenceData::isFixedResult(key)) {
        ctx.prompter.error("You cannot delete any of the three fundamental results, 1-0, 1/2-1/2, 0-1.");
        return;
    }
    if (refusedForNothingGiven(key, m_table == ReferenceTable::Players ? NotSpecifiedPlayerDelete
                                                                       : NoMarkerDelete))
        return;
    if (!ctx.prompter.confirm(m_kind.confirmation)) return;

    if (!m_data.deleteRow(m_table, key)) {
        // Another program may have stored a game that uses the row while the question was asked.
        const std::optional<bool> nowInUse = m_data.isInUse(m_table, key);
        if (nowInUse && *nowInUse)
            ctx.prompter.error(m_kind.inUseMessage);
        else
            tellEngineError(ctx, m_data);
    }
    refresh();
    selectRow(row);
}

// True tells the caller to stop, with a message already shown: either the row stands for nothing
// given, or the engine could not tell, which counts as a refusal too.
bool frmReferenceList::refusedForNothingGiven(qint64 key, const char* message)
{
    const std::optional<bool> placeholder = m_data.standsForNothingGiven(m_table, key);
    if (!placeholder) {
        tellEngineError(context(), m_data);
        return true;
    }
    if (*placeholder) context().prompter.error(message);
    return *placeholder;
}

void frmReferenceList::refresh()
{
    // Callers select a line again afterwards, by key or by row.
    if (!m_data.loadList(m_table, *m_model)) tellEngineError(context(), m_data);
}

int frmReferenceList::selectedRow() const
{
    const QModelIndexList rows = m_list->selectionModel()->selectedIndexes();
    return rows.isEmpty() ? -1 : rows.first().row();
}

qint64 frmReferenceList::keyAt(int row) const
{
    // The row counts the lines shown, so it is mapped to the query's row first; the key is in
    // column 1 there.
    return m_model->record(m_shown->mapToSource(m_shown->index(row, 0)).row()).value(1).toLongLong();
}

std::optional<qint64> frmReferenceList::selectedKey() const
{
    const int row = selectedRow();
    if (row < 0) return std::nullopt;
    return keyAt(row);
}

void frmReferenceList::showKey(qint64 key)
{
    if (selectKey(key)) return;
    // A row the find box hides (a name added or changed that does not hold its text) is shown
    // by emptying the box.
    if (!m_txtFind->text().isEmpty()) {
        // Clearing the box runs find at once through textChanged, so the next search already
        // covers the unfiltered list.
        m_txtFind->clear();
        if (selectKey(key)) return;
    }
    selectRow(0);
}

bool frmReferenceList::selectKey(qint64 key)
{
    // Searches the shown lines only; a row hidden by the find text is not found, and the selection
    // then stays as it is.
    for (int row = 0; row < m_shown->rowCount(); ++row) {
        if (keyAt(row) == key) {
            selectRow(row);
            return true;
        }
    }
    return false;
}

void frmReferenceList::selectRow(int row)
{
    // A row past the end becomes the last one: after deleting row 4 of five, four remain and row 3
    // is selected. An empty list gives -1 and nothing happens.
    row = std::min(row, m_shown->rowCount() - 1);
    if (row < 0) return;
    const QModelIndex index = m_shown->index(row, m_list->modelColumn());
    m_list->setCurrentIndex(index);
    m_list->scrollTo(index);
}

void frmReferenceList::layOut()
{
    // The buttons share the bottom row in equal widths: Delete, Add, Edit from the left.
    // The find box above the list, the list between it and the row of buttons.
    const int buttonHeight = m_cmdEdit->sizeHint().height();
    const int inner = std::max(0, width() - 2 * MarginPixels);
    const int findHeight = m_txtFind->sizeHint().height();
    m_txtFind->setGeometry(MarginPixels, MarginPixels, inner, findHeight);
    const int listTop = 2 * MarginPixels + findHeight;
    // In a very low window the buttons stop at the top of the list and run off the bottom edge
    // rather than cover the find box.
    const int rowTop = std::max(listTop, height() - MarginPixels - buttonHeight);
    m_list->setGeometry(MarginPixels, listTop, inner, std::max(0, rowTop - MarginPixels - listTop));
    const int gap = MarginPixels / 2;
    // At a width of 300, inner is 284 and the gap 4, so each button gets (284 - 8) / 3 = 92
    // pixels. They start at 8, 104 and 200, and the last ends at 292, a margin from the edge.
    const int each = std::max(0, (inner - 2 * gap) / 3);
    int left = MarginPixels;
    for (QPushButton* b : {m_cmdDelete, m_cmdAdd, m_cmdEdit}) {
        b->setGeometry(left, rowTop, each, buttonHeight);
        left += each + gap;
    }
}

void frmReferenceList::resizeEvent(QResizeEvent* event)
{
    ChildWindow::resizeEvent(event);
    layOut();
}

bool frmReferenceList::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_txtFind && event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            // The rows move under the box while the typing stays in it.
            QApplication::sendEvent(m_list, event);
            // The key is used up here, so the box does not handle it as well.
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            editSelected();
            return true;
        default:
            break;
        }
    }
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Handled for the list only; in the find box Delete goes on to edit the text.
        if (key == Qt::Key_Delete) {
            deleteSelected();
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            editSelected();
            return true;
        }
    }
    return ChildWindow::eventFilter(watched, event);
}

} // namespace cb
