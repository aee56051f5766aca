/*
 * Asks how many squares may differ in a similar position and hands the typed text on through slot
 * 1 of the record buffer, with the buffer's cancelled flag telling OK from Cancel. OK calls done()
 * directly; Cancel, Escape and the close button reach it through reject(). done() is therefore the
 * one place where the text is checked, stored and the window allowed to close.
 */
#include "frmthreshhold.h"

#include "appcontext.h"
#include "centreform.h"
#include "positionsearch.h"
#include "prompter.h"
#include "recordbuffer.h"
#include "settingsfile.h"
#include "windowhost.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace cb {
namespace {

const QString Section = QStringLiteral("Settings");
// Reading and writing share this key; a changed spelling would lose the value users have stored.
const QString Key = QStringLiteral("Threshhold");

} // namespace

frmThreshhold::frmThreshhold(AppContext& context, QWidget* parent)
    : QDialog(parent), m_buffer(context.buffer), m_settings(context.settings), m_prompter(context.prompter)
{
    setObjectName(QStringLiteral("frmThreshhold"));
    setWindowTitle(QStringLiteral("Define 'Similarity' Threshhold"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    m_label1 = new QLabel(QStringLiteral("A 'similar' position can have up to"), this);
    m_txtThreshhold = new QLineEdit(this);
    m_txtThreshhold->setObjectName(QStringLiteral("txtThreshhold"));
    m_txtThreshhold->setFixedWidth(40);
    m_label2 = new QLabel(QStringLiteral("squares different"), this);
    m_cmdOK = new QPushButton(QStringLiteral("OK"), this);
    m_cmdOK->setObjectName(QStringLiteral("cmdOK"));
    m_cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cmdCancel->setObjectName(QStringLiteral("cmdCancel"));

    auto* line = new QHBoxLayout;
    line->addWidget(m_label1);
    line->addWidget(m_txtThreshhold);
    line->addWidget(m_label2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cmdOK);
    buttons->addSpacing(16);
    buttons->addWidget(m_cmdCancel);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(line);
    layout->addLayout(buttons);
    for (QPushButton* button : {m_cmdOK, m_cmdCancel}) button->setMinimumSize(81, 27);
    setTabOrder(m_txtThreshhold, m_cmdOK);
    setTabOrder(m_cmdOK, m_cmdCancel);
    m_cmdOK->setDefault(true);

    connect(m_cmdOK, &QPushButton::clicked, this, [this] {
        // Needed although the constructor clears the flag too: Cancel with "abc" in the field sets
        // it and leaves the dialog open, and a later OK with "3" must not still count as
        // cancelled.
        m_buffer.cancelled = false;
        done(Accepted);
    });
    connect(m_cmdCancel, &QPushButton::clicked, this, &frmThreshhold::reject);

    m_buffer.cancelled = false;
    // The field starts with the text stored last, or "2" when there is none, selected so that
    // typing replaces it.
    m_txtThreshhold->setText(m_settings.ReadSetting(Section, Key, QStringLiteral("2")));
    m_txtThreshhold->selectAll();
    m_txtThreshhold->setFocus();

    setFixedSize(sizeHint());
    CentreForm(*this, context.host ? context.host->mainWidget() : nullptr);
}

// Reads the field as it stands now, and is empty when the text gives no usable threshold.
std::optional<int> frmThreshhold::threshold() const
{
    return thresholdFromText(m_txtThreshhold->text());
}

void frmThreshhold::done(int result)
{
    // Cancel and Escape come here through reject().
    if (result == Rejected) m_buffer.cancelled = true;
    const QString text = m_txtThreshhold->text();
    // Slot 1 receives the text on Cancel as well, so a caller has to look at the cancelled flag
    // first.
    m_buffer[1] = text;
    const bool usable = threshold().has_value();
    if (!usable) {
        // The text is selected again so that the user can type over it straight away.
        m_prompter.error(NotNumericMessage);
        m_txtThreshhold->setFocus();
        m_txtThreshhold->selectAll();
    }
    m_settings.WriteSetting(Section, Key, text);
    // Without the base call the dialog stays open, whichever button led here.
    if (usable) QDialog::done(result);
}

void frmThreshhold::closeEvent(QCloseEvent* event)
{
    // The window's close button is a Cancel; the dialog stays while its text is not usable.
    event->ignore();
    // A close event for a window already hidden must not run the check and its message a second
    // time.
    if (isVisible()) reject();
}

} // namespace cb
