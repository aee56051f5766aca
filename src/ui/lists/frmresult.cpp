/*
 * Adds a second input to the shared reference editor: a combo box of scores, filled once in the
 * constructor. The base class holds the description as text field 0, and the overrides combine it
 * with the box.
 */
#include "frmresult.h"

#include "appcontext.h"
#include "prompter.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>

namespace cb {

frmResult::frmResult(AppContext& context, QWidget* parent)
    : frmReferenceEditor(context, ReferenceTable::Results, parent)
{
    m_cmbScore = new QComboBox(this);
    m_cmbScore->setObjectName("DBcmbScore");
    if (const std::optional<std::vector<ReferenceChoice>> scores = data().scoreChoices()) {
        for (const ReferenceChoice& c : *scores) m_cmbScore->addItem(c.text, c.key);
    } else {
        context.prompter.error(data().lastError().toStdString());
    }
    // Qt selects the first item added to an empty box, so the selection is cleared and the user
    // has to choose.
    m_cmbScore->setCurrentIndex(-1);
    auto* label = new QLabel(QStringLiteral("Meaning:"), this);
    label->setBuddy(m_cmbScore);
    form()->addRow(label, m_cmbScore);
}

void frmResult::showRow(const QVariantList& row)
{
    frmReferenceEditor::showRow(row);
    // A null, absent or unlisted score ends as index -1, for which requiredGiven() is false.
    m_cmbScore->setCurrentIndex(row.size() > 1 && !row[1].isNull() ? m_cmbScore->findData(row[1].toLongLong())
                                                                   : -1);
}

QVariantList frmResult::values() const
{
    const QVariant score = m_cmbScore->currentIndex() < 0 ? QVariant() : m_cmbScore->currentData();
    return {text(0), score};
}

bool frmResult::requiredGiven() const
{
    return !text(0).isEmpty() && m_cmbScore->currentIndex() >= 0;
}

} // namespace cb
