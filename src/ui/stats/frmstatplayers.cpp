/*
 * Lists the players' results from a walk over the games, in the order the user selects. The base
 * class timers call showResult with a tick, which also renews the count label; an order button
 * calls it without one and only refills the list. Producing the lines can fail separately from the
 * walk itself, and that failure is reported here through the prompter.
 */
#include "frmstatplayers.h"

#include "appcontext.h"
#include "database.h"
#include "listparts.h"
#include "prompter.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QVBoxLayout>

namespace cb {

frmStatPlayers::frmStatPlayers(AppContext& context, std::int64_t games, QWidget* parent)
    : StatisticsWindow(context, QString::fromLatin1(Title), games, m_walk, parent)
{
    setObjectName(QStringLiteral("frmStatPlayers"));
    const OrderOptions order = makeOrderOptions(QStringLiteral("Name"), QStringLiteral("Win percentage"), this,
                                                [this] { showResult(false); });
    m_optName = order.first;
    m_optPercentage = order.second;
    m_lblPlayers = new QLabel(QStringLiteral("Players"), this);
    m_lblPlayers->setObjectName(QStringLiteral("lblPlayers"));
    m_lstPlayers = statisticsList(QStringLiteral("lstPlayers"), this);

    auto* top = new QHBoxLayout;
    top->addWidget(order.frame);
    top->addStretch(1);
    top->addWidget(m_lblPlayers, 0, Qt::AlignBottom);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cmdOK);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_lstPlayers, 1);
    layout->addLayout(buttons);
    resize(640, 460);
    // The base constructor cannot do this itself: m_walk is a member of this class and is
    // constructed only after the base.
    startWalk();
}

void frmStatPlayers::showResult(bool tick)
{
    if (tick) m_lblPlayers->setText(m_walk.countText());
    const std::optional<QStringList> lines =
        m_walk.lines(m_optPercentage->isChecked() ? PlayerOrder::WinPercentage : PlayerOrder::Name);
    // No value means failure, while an empty list of lines is a valid result and clears the list.
    // On failure the old lines stay, and m_namesFailed stays set, so later display steps that fail
    // add no further message.
    if (!lines) {
        if (!m_namesFailed) context().prompter.error(context().database.lastError().toStdString());
        m_namesFailed = true;
        return;
    }
    fillList(*m_lstPlayers, *lines);
}

} // namespace cb
