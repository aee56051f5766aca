/*
 * Edits a sort specification as lines of a list, one for each comma-separated item, where earlier
 * lines sort first. The buttons rewrite or move the selected line, and specification() joins the
 * lines again. The list widget holds the only state, so nothing outside changes until the caller
 * reads the result of an accepted dialog.
 */
#include "frmgamessort.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace cb {
namespace {

// setDirection both looks for this and writes it, so changing a line repeatedly leaves one
// direction on it.
const QString Separator = QStringLiteral(" - ");

QPushButton* button(const QString& caption, const char* name, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    // An auto-default button would become the default when focused; without that, Enter keeps
    // meaning OK.
    b->setAutoDefault(false);
    return b;
}

} // namespace

frmGamesSort::frmGamesSort(const QString& specification, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmGamesSort"));
    setWindowTitle(QStringLiteral("Sort  Games List"));
    m_lstSort = new QListWidget(this);
    m_lstSort->setObjectName(QStringLiteral("lstSort"));
    m_lstSort->setSelectionMode(QAbstractItemView::SingleSelection);
    // Skipping empty parts matters because specification() ends each item with a comma: "X -
    // Ascending,Y - Descending," must give two lines, not three.
    m_lstSort->addItems(specification.split(QLatin1Char(','), Qt::SkipEmptyParts));
    if (m_lstSort->count() > 0) m_lstSort->setCurrentRow(0);

    m_cmdAscending = button(QStringLiteral("&Ascending"), "cmdAscending", this);
    m_cmdDescending = button(QStringLiteral("&Descending"), "cmdDescending", this);
    m_cmdUp = button(QStringLiteral("&Up"), "cmdUp", this);
    m_cmdDown = button(QStringLiteral("Do&wn"), "cmdDown", this);
    m_cmdOK = button(QStringLiteral("OK"), "cmdOK", this);
    m_cmdOK->setDefault(true);
    m_cmdCancel = button(QStringLiteral("Cancel"), "cmdCancel", this);

    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {m_cmdAscending, m_cmdDescending, m_cmdUp, m_cmdDown}) buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(m_cmdOK);
    buttons->addWidget(m_cmdCancel);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_lstSort, 1);
    layout->addLayout(buttons);
    resize(360, 220);

    connect(m_cmdAscending, &QPushButton::clicked, this, &frmGamesSort::cmdAscending_Click);
    connect(m_cmdDescending, &QPushButton::clicked, this, &frmGamesSort::cmdDescending_Click);
    connect(m_cmdUp, &QPushButton::clicked, this, &frmGamesSort::cmdUp_Click);
    connect(m_cmdDown, &QPushButton::clicked, this, &frmGamesSort::cmdDown_Click);
    connect(m_cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString frmGamesSort::specification() const
{
    QString text;
    // An empty list gives an empty text.
    for (int i = 0; i < m_lstSort->count(); ++i) text += m_lstSort->item(i)->text() + QLatin1Char(',');
    return text;
}

void frmGamesSort::cmdAscending_Click()
{
    setDirection(QStringLiteral("Ascending"));
}

void frmGamesSort::cmdDescending_Click()
{
    setDirection(QStringLiteral("Descending"));
}

void frmGamesSort::cmdUp_Click()
{
    moveSelected(-1);
}

void frmGamesSort::cmdDown_Click()
{
    moveSelected(1);
}

void frmGamesSort::closeEvent(QCloseEvent* event)
{
    // Closing the window keeps what the lines show, as OK does.
    event->accept();
    // Sets the result to Accepted; the base class would treat closing as a rejection.
    accept();
}

void frmGamesSort::setDirection(const QString& direction)
{
    QListWidgetItem* item = m_lstSort->currentItem();
    // A line can be current without being selected, so both are tested.
    if (!item || !item->isSelected()) return;
    const QString text = item->text();
    const qsizetype separator = text.indexOf(Separator);
    // For "X - Ascending" the separator is at 1, the key is "X" and the new text "X - Descending".
    // A line without a separator is taken whole as the key.
    const QString key = separator < 0 ? text : text.left(separator);
    item->setText(key + Separator + direction);
}

void frmGamesSort::moveSelected(int step)
{
    const int row = m_lstSort->currentRow();
    const int target = row + step;
    // The row is tested first because there is no current item to ask when it is -1. Moving the
    // first line up or the last one down does nothing.
    if (row < 0 || !m_lstSort->currentItem()->isSelected() || target < 0 || target >= m_lstSort->count())
        return;
    // Taking the item out closes the gap, so the target needs no correction: with A, B, C, moving
    // A down leaves B, C, and inserting at 1 gives B, A, C.
    QListWidgetItem* item = m_lstSort->takeItem(row);
    m_lstSort->insertItem(target, item);
    // Removing the item moved the current row, so it is set back for the next click to move the
    // same line.
    m_lstSort->setCurrentRow(target);
}

} // namespace cb
