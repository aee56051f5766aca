#pragma once

#include <QSortFilterProxyModel>

namespace cb {

// The rows of a reference list as the window shows them: in the natural order of the sort
// values its statement gives in the columns from sortColumn on (naturalorder.h; "game 2"
// before "game 10"), the statement's own order breaking ties, and narrowed to the rows whose
// text (column 0) holds what was typed into the find box, without regard to letter case. A
// list whose statement gives no sort values keeps the statement's order.
class NameListModel : public QSortFilterProxyModel {
    Q_OBJECT

public:
    static constexpr int SortColumn = 2; // after the text and the key

    explicit NameListModel(QObject* parent = nullptr);

    // The rows whose text holds `text` (all rows for an empty one).
    void find(const QString& text);

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
};

} // namespace cb
