/*
 * Sorts and filters a list's rows through a proxy: lessThan compares the values sortValues
 * collects from each source row, while find narrows on column 0.
 */
#include "namelistmodel.h"

#include "naturalorder.h"

namespace cb {

namespace {

QVariantList sortValues(const QAbstractItemModel& model, int row)
{
    QVariantList values;
    // With four columns this collects columns 2 and 3; with two or fewer the list stays empty.
    for (int c = NameListModel::SortColumn; c < model.columnCount(); ++c)
        values << model.index(row, c).data();
    return values;
}

} // namespace

NameListModel::NameListModel(QObject* parent) : QSortFilterProxyModel(parent)
{
    setFilterKeyColumn(0);
    setFilterCaseSensitivity(Qt::CaseInsensitive);
    setDynamicSortFilter(true);
    // Sorting "by column 0" means by lessThan below, which reads the sort values.
    sort(0);
}

void NameListModel::find(const QString& text)
{
    setFilterFixedString(text.trimmed());
}

bool NameListModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    // Both indexes belong to the source model, so their rows must be looked up there, not in the
    // proxy.
    const QAbstractItemModel& rows = *sourceModel();
    if (const int c = naturalCompare(sortValues(rows, left.row()), sortValues(rows, right.row())); c != 0)
        return c < 0;
    return left.row() < right.row();
}

} // namespace cb
