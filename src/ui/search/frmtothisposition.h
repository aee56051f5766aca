#pragma once

#include "frmfromtoposition.h"

namespace cb {

// "To this position...": the move that led into the position in every stored game.
class frmToThisPosition : public frmFromToPosition {
    Q_OBJECT

public:
    frmToThisPosition(AppContext& context, QWidget* anchor, QWidget* parent = nullptr);
};

} // namespace cb
