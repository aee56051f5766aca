#pragma once

#include "placementstatistics.h"
#include "statisticswindow.h"

#include <array>

class QCheckBox;

namespace cb {

class BarGraph;

// The placement window ("Statistics (Placement)"): for every playable square, how many distinct
// positions of the library hold a black man, a black king, a white man, a white king or an
// empty square there, as a bar graph with one series per ticked box. Walks "Positions".
class frmStatPlacement : public StatisticsWindow {
    Q_OBJECT

public:
    static constexpr const char* Title = "Statistics (Placement)";

    // The check boxes chkPieces in their order, with the group each shows and the colour index
    // of its series.
    struct PieceBox {
        const char* caption;
        PlacementGroup group;
        int colour;
        bool ticked; // at the start
    };
    static constexpr std::array<PieceBox, 5> PieceBoxes{{{"Black Men", PlacementGroup::BlackMen, 12, true},
                                                          {"Black Kings", PlacementGroup::BlackKings, 4, true},
                                                          {"White Men", PlacementGroup::WhiteMen, 15, true},
                                                          {"White Kings", PlacementGroup::WhiteKings, 8, true},
                                                          {"Empty", PlacementGroup::Empty, 10, false}}};

    // positions: the library's count of distinct positions, the total of the progress.
    frmStatPlacement(AppContext& context, std::int64_t positions, QWidget* parent = nullptr);

    QCheckBox* pieceBox(int index) const { return m_chkPieces.at(static_cast<std::size_t>(index)); }
    BarGraph* graph() const { return m_gphPlacement; }
    const PlacementStatistics& statistics() const { return m_walk; }

protected:
    // With no box ticked the graph keeps its drawing.
    void showResult(bool tick) override;

private:
    PlacementStatistics m_walk;
    std::array<QCheckBox*, 5> m_chkPieces{};
    BarGraph* m_gphPlacement = nullptr;
};

} // namespace cb
