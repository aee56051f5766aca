#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QGroupBox;
class QListWidget;
class QRadioButton;
class QWidget;

namespace cb {

// The "Order by:-" frame of the players and openings windows: two option buttons optOrderBy(0)
// (selected at the start) and optOrderBy(1); `chosen` runs whenever the user selects one.
struct OrderOptions {
    QGroupBox* frame = nullptr;
    QRadioButton* first = nullptr;
    QRadioButton* second = nullptr;
};
OrderOptions makeOrderOptions(const QString& first, const QString& second, QWidget* parent,
                              std::function<void()> chosen);

// The list of a players or openings window: one line per item, in a fixed-pitch font so that
// the figures of the lines stand under each other as far as the names allow.
QListWidget* statisticsList(const QString& name, QWidget* parent);

// Replaces the lines of the list, keeping the line that was current (by its row) and the
// scroll position.
void fillList(QListWidget& list, const QStringList& lines);

} // namespace cb
