/*
 * Draws series of counts as bars over labelled categories or over whole numbers from 0, and
 * supplies the tooltip of a bar. The constructor prepares an empty chart once; each setData() call
 * then discards the old series and axes and builds new ones, so a graph can be refreshed
 * repeatedly. The values are also kept beside the chart, because the hover handlers fetch their
 * text by series number and bar index.
 */
#include "bargraph.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QCursor>
#include <QToolTip>
#include <QValueAxis>

#include <algorithm>
#include <array>

namespace cb {

QColor graphColour(int index)
{
    static const std::array<QColor, 16> colours{
        QColor(0, 0, 0),       QColor(0, 0, 128),     QColor(0, 128, 0),     QColor(0, 128, 128),
        QColor(128, 0, 0),     QColor(128, 0, 128),   QColor(128, 128, 0),   QColor(192, 192, 192),
        QColor(128, 128, 128), QColor(0, 0, 255),     QColor(0, 255, 0),     QColor(0, 255, 255),
        QColor(255, 0, 0),     QColor(255, 0, 255),   QColor(255, 255, 0),   QColor(255, 255, 255)};
    // An index outside the table is clamped to its ends: -3 gives black, 20 gives white.
    return colours[static_cast<std::size_t>(std::clamp(index, 0, 15))];
}

BarGraph::BarGraph(const QString& categoryTitle, const QString& valueTitle, const QString& itemName, bool numbered,
                   QWidget* parent)
    : QChartView(parent), m_numbered(numbered), m_categoryTitle(categoryTitle), m_valueTitle(valueTitle),
      m_itemName(itemName)
{
    auto* chart = new QChart;
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setPlotAreaBackgroundBrush(QColor(222, 226, 232));
    chart->setPlotAreaBackgroundVisible(true);
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->legend()->hide();
    chart->setMargins(QMargins(4, 4, 4, 4));
    setChart(chart);
    setRenderHint(QPainter::Antialiasing);
    setMinimumSize(320, 200);
}

QString BarGraph::categoryTitle() const
{
    return m_categoryTitle;
}

QString BarGraph::valueTitle() const
{
    return m_valueTitle;
}

void BarGraph::setData(const QStringList& categories, const std::vector<Series>& series)
{
    QChart* c = chart();
    // The chart deletes the old series together with their bar sets, which also ends the hover
    // connections. removeAxis() only hands the axis back to the caller, so each axis must be
    // deleted here.
    c->removeAllSeries();
    for (QAbstractAxis* axis : c->axes()) {
        c->removeAxis(axis);
        delete axis;
    }
    m_categories = categories;
    m_values.clear();

    m_series = new QBarSeries;
    // Numbered bars fill their whole unit and touch; category bars leave a fifth of each slot as a
    // gap.
    m_series->setBarWidth(m_numbered ? 1.0 : 0.8);
    std::int64_t highest = 0;
    for (const Series& s : series) {
        auto* set = new QBarSet(s.name);
        set->setColor(s.colour);
        set->setBorderColor(QColor(40, 40, 40));
        for (std::int64_t v : s.values) {
            set->append(static_cast<qreal>(v));
            highest = std::max(highest, v);
        }
        // The size is captured before this series' values are added, so it equals their coming
        // index in m_values: the first series captures 0, the second 1.
        connect(set, &QBarSet::hovered, this, [this, at = m_values.size()](bool status, int index) {
            if (status)
                QToolTip::showText(QCursor::pos(), valueText(at, index), this);
            else
                QToolTip::hideText();
        });
        m_series->append(set);
        m_values.push_back(s.values);
    }
    c->addSeries(m_series);
    c->legend()->setVisible(series.size() > 1);

    QAbstractAxis* below = nullptr;
    if (m_numbered) {
        auto* numbers = new QValueAxis;
        // A bar is centred on its number, so the axis extends half a unit past both ends: 5
        // categories give -0.5 to 4.5. With no categories the upper end is held at 0.5, which
        // keeps the range from being empty.
        numbers->setRange(-0.5, std::max<qreal>(static_cast<qreal>(categories.size()) - 0.5, 0.5));
        numbers->setLabelFormat(QStringLiteral("%.0f"));
        // The anchor and interval take effect only with dynamic ticks. Anchored at 0, the labels
        // are multiples of the interval: 20 categories label every number, 21 every tenth, 101
        // every twentieth and 201 every fiftieth.
        numbers->setTickType(QValueAxis::TicksDynamic);
        numbers->setTickAnchor(0);
        const int count = static_cast<int>(categories.size());
        numbers->setTickInterval(count <= 20 ? 1 : count <= 100 ? 10 : count <= 200 ? 20 : 50);
        below = numbers;
    } else {
        auto* names = new QBarCategoryAxis;
        names->append(categories);
        // Many short labels (the 32 squares) in a smaller type, so that each fits under its bars.
        if (categories.size() > 12) {
            QFont small = names->labelsFont();
            small.setPointSizeF(small.pointSizeF() * 0.85);
            names->setLabelsFont(small);
        }
        below = names;
    }
    below->setTitleText(m_categoryTitle);
    // The axis has to belong to the chart before the series, itself already added, can be attached
    // to it.
    c->addAxis(below, Qt::AlignBottom);
    m_series->attachAxis(below);

    auto* values = new QValueAxis;
    values->setTitleText(m_valueTitle);
    // With no bars or only zeros the top is 1, so the axis still has a height; rounding to nice
    // numbers may then widen the range.
    values->setRange(0, std::max<qreal>(static_cast<qreal>(highest), 1.0));
    values->applyNiceNumbers();
    values->setLabelFormat(QStringLiteral("%.0f"));
    c->addAxis(values, Qt::AlignLeft);
    m_series->attachAxis(values);
}

QString BarGraph::valueText(std::size_t series, int index) const
{
    if (series >= m_values.size() || index < 0 || static_cast<std::size_t>(index) >= m_values[series].size())
        return {};
    // The text grows from the inside out, and empty parts are left out. A bar without a category
    // label falls back to its index.
    QString where = index < m_categories.size() ? m_categories.at(index) : QString::number(index);
    if (!m_itemName.isEmpty()) where = m_itemName + QLatin1Char(' ') + where;
    const QString name = m_series->barSets().at(static_cast<qsizetype>(series))->label();
    if (!name.isEmpty()) where = name + QStringLiteral(", ") + where;
    return QStringLiteral("%1: %2").arg(where).arg(m_values[series][static_cast<std::size_t>(index)]);
}

} // namespace cb
