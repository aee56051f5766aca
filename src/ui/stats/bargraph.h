#pragma once

#include <QChartView>
#include <QColor>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class QBarSeries;

namespace cb {

// The sixteen colours of the statistics graphs, by colour index 0-15: black, blue, green,
// cyan, red, magenta, brown, light grey, dark grey, light blue, light green, light cyan,
// light red, light magenta, yellow, white.
QColor graphColour(int index);

// A bar graph of the statistics windows: bars over categories along the bottom (or over whole
// numbers, for a histogram), a value axis at the left with a readable scale, both axes titled,
// a legend when there is more than one series, and the value of a bar as its tooltip. Bars
// have a dark outline, so that even white bars stand out from the plot area.
class BarGraph : public QChartView {
    Q_OBJECT

public:
    struct Series {
        QString name;
        QColor colour;
        std::vector<std::int64_t> values; // one per category
    };

    // itemName names one category in the tooltips ("Square" gives "Black Men, Square 5: 120");
    // numbered: the categories are the whole numbers from 0, on a value axis that labels only
    // some of them (the histogram's lengths); otherwise each category is labelled.
    BarGraph(const QString& categoryTitle, const QString& valueTitle, const QString& itemName = {},
             bool numbered = false, QWidget* parent = nullptr);

    // Replaces the drawing with these series over these categories (for a numbered graph only
    // their number counts).
    void setData(const QStringList& categories, const std::vector<Series>& series);

    // What is drawn: the bar series (nullptr before the first data) and the category labels.
    QBarSeries* barSeries() const { return m_series; }
    const QStringList& categories() const { return m_categories; }
    QString categoryTitle() const;
    QString valueTitle() const;
    // The tooltip of bar `index` of series number `series`; empty for a bar that is not drawn.
    QString valueText(std::size_t series, int index) const;

private:
    bool m_numbered;
    QString m_categoryTitle;
    QString m_valueTitle;
    QString m_itemName;
    QBarSeries* m_series = nullptr;
    QStringList m_categories;
    std::vector<std::vector<std::int64_t>> m_values;
};

} // namespace cb
