/*
 * Builds the dialog that asks whether the listed games are printed one by one or as a table,
 * starts it on the form passed in, and reads the choice back from the radio buttons.
 */
#include "frmprintlist.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace cb {

frmPrintList::frmPrintList(Form form, int games, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPrintList"));
    setWindowTitle(QStringLiteral("Print Listed Games"));
    auto* layout = new QVBoxLayout(this);
    // Only a count of 1 gets the singular wording; 0 reads "the 0 listed games".
    layout->addWidget(new QLabel(games == 1 ? QStringLiteral("Print the 1 listed game as:")
                                            : QStringLiteral("Print the %1 listed games as:").arg(games),
                                 this));
    // Both buttons have the dialog as parent, which makes Qt treat them as one exclusive group:
    // checking one clears the other.
    m_optEachGame = new QRadioButton(QStringLiteral("&Each game with its moves and diagrams"), this);
    m_optEachGame->setObjectName(QStringLiteral("optEachGame"));
    m_optTable = new QRadioButton(QStringLiteral("The list as a &table, a line per game"), this);
    m_optTable->setObjectName(QStringLiteral("optTable"));
    (form == Form::Table ? m_optTable : m_optEachGame)->setChecked(true);
    layout->addWidget(m_optEachGame);
    layout->addWidget(m_optTable);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    setSizeGripEnabled(false);
}

frmPrintList::Form frmPrintList::form() const
{
    // One button of the pair is always checked, so testing the table button settles both cases.
    return m_optTable->isChecked() ? Form::Table : Form::EachGame;
}

} // namespace cb
