/*
 * Shows the placement counts of the walk as a bar graph over the board squares, one series for
 * each ticked piece group. The PieceBoxes table drives both the making of the check boxes and the
 * drawing, tied together by index. Timer steps and box toggles meet in showResult, which builds
 * the graph data anew from the walk's current counts.
 */
#include "frmstatplacement.h"

#include "bargraph.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace cb {

frmStatPlacement::frmStatPlacement(AppContext& context, std::int64_t positions, QWidget* parent)
    : StatisticsWindow(context, QString::fromLatin1(Title), positions, m_walk, parent)
{
    setObjectName(QStringLiteral("frmStatPlacement"));
    m_gphPlacement = new BarGraph(QStringLiteral("Squares"), QStringLiteral("Population"), QStringLiteral("Square"),
                                  false, this);
    m_gphPlacement->setObjectName(QStringLiteral("gphPlacement"));

    auto* boxes = new QHBoxLayout;
    for (std::size_t i = 0; i < PieceBoxes.size(); ++i) {
        auto* box = new QCheckBox(QString::fromLatin1(PieceBoxes[i].caption), this);
        box->setObjectName(QStringLiteral("chkPieces%1").arg(i));
        box->setChecked(PieceBoxes[i].ticked);
        // Connected after setChecked, because ticking a box emits toggled and showResult reads the
        // whole of m_chkPieces, whose later entries are still null during this loop.
        connect(box, &QCheckBox::toggled, this, [this] { showResult(false); });
        boxes->addWidget(box);
        m_chkPieces[i] = box;
    }
    boxes->addStretch(1);
    boxes->addWidget(m_cmdOK);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_gphPlacement, 1);
    layout->addLayout(boxes);
    resize(920, 520);
    startWalk();
}

// The tick flag makes no difference here: a toggled box and a timer step need the same full
// redraw.
void frmStatPlacement::showResult(bool)
{
    std::vector<BarGraph::Series> series;
    for (std::size_t i = 0; i < PieceBoxes.size(); ++i) {
        if (!m_chkPieces[i]->isChecked()) continue;
        const PlacementStatistics::Counts counts = m_walk.group(PieceBoxes[i].group);
        // Caption and colour come from the table entry, so unticking one box removes its series
        // without recolouring the others.
        series.push_back({QString::fromLatin1(PieceBoxes[i].caption), graphColour(PieceBoxes[i].colour),
                          std::vector<std::int64_t>(counts.begin(), counts.end())});
    }
    if (series.empty()) return;
    QStringList squares;
    for (int s = 1; s <= PlacementStatistics::SquareCount; ++s) squares << QString::number(s);
    m_gphPlacement->setData(squares, series);
}

} // namespace cb
