#pragma once

#include "frmfromtoposition.h"

namespace cb {

// "From this position...": what was played from the position in every stored game.
class frmFromThisPosition : public frmFromToPosition {
    Q_OBJECT

public:
    frmFromThisPosition(AppContext& context, QWidget* anchor, QWidget* parent = nullptr);
};

} // namespace cb
