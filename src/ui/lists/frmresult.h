#pragma once

#include "frmreferenceeditor.h"

class QComboBox;

namespace cb {

// The result editor: the description and its meaning, one of the fundamental results
// (DBcmbScore, over qryResultsScore). It hands back the description and the ResultID of the
// meaning, which the caller stores as "Result Score"; both are required.
class frmResult : public frmReferenceEditor {
    Q_OBJECT

public:
    QComboBox* meaningBox() const { return m_cmbScore; }

protected:
    void showRow(const QVariantList& row) override;
    QVariantList values() const override;
    bool requiredGiven() const override;

private:
    friend class frmReferenceEditor;
    frmResult(AppContext& context, QWidget* parent);

    QComboBox* m_cmbScore = nullptr;
};

} // namespace cb
