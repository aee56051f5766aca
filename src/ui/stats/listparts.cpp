/*
 * Supplies the order buttons and the list that statistics windows share, and refills such a list
 * in place. A click on an order button runs the caller's function, which can then hand newly
 * ordered lines to fillList.
 */
#include "listparts.h"

#include <QFontDatabase>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QRadioButton>
#include <QScrollBar>

namespace cb {

OrderOptions makeOrderOptions(const QString& first, const QString& second, QWidget* parent,
                              std::function<void()> chosen)
{
    OrderOptions o;
    o.frame = new QGroupBox(QStringLiteral("Order by:-"), parent);
    o.frame->setObjectName(QStringLiteral("fraOrderBy"));
    o.first = new QRadioButton(first, o.frame);
    o.first->setObjectName(QStringLiteral("optOrderBy0"));
    o.second = new QRadioButton(second, o.frame);
    o.second->setObjectName(QStringLiteral("optOrderBy1"));
    o.first->setChecked(true);
    auto* layout = new QHBoxLayout(o.frame);
    layout->addWidget(o.first);
    layout->addWidget(o.second);
    // clicked is used rather than toggled: toggled would fire for both buttons on one change, and
    // also when code sets a button. Passing parent as the context ends the connection when the
    // window is destroyed.
    for (QRadioButton* option : {o.first, o.second}) {
        QObject::connect(option, &QRadioButton::clicked, parent, [chosen] { chosen(); });
    }
    return o;
}

QListWidget* statisticsList(const QString& name, QWidget* parent)
{
    auto* list = new QListWidget(parent);
    list->setObjectName(name);
    list->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    list->setUniformItemSizes(true);
    return list;
}

void fillList(QListWidget& list, const QStringList& lines)
{
    const int row = list.currentRow();
    const int scrolled = list.verticalScrollBar()->value();
    // Painting is held back so that the emptied list does not flicker at each refill.
    list.setUpdatesEnabled(false);
    list.clear();
    list.addItems(lines);
    // With row 40 current and only 30 new lines, no line is made current.
    if (row >= 0 && row < list.count()) list.setCurrentRow(row);
    // Set after the current row, because selecting a row can itself scroll the list.
    list.verticalScrollBar()->setValue(scrolled);
    list.setUpdatesEnabled(true);
}

} // namespace cb
