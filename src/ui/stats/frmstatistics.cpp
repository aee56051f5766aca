/*
 * Counts the library's contents, shows the totals and opens one statistics window per button. A
 * button's index runs through ButtonCaptions, m_cmdStats, m_windows and makeWindow(), so these
 * have to agree on the order. A window is made at the first click and kept in m_windows for later
 * clicks, until it asks to be unloaded or this dialog closes. The counts are taken in the
 * constructor, and ok() tells showStatistics() whether to show the dialog at all.
 */
#include "frmstatistics.h"

#include "appcontext.h"
#include "busycursor.h"
#include "centreform.h"
#include "database.h"
#include "frmstatgames.h"
#include "frmstatopenings.h"
#include "frmstatplacement.h"
#include "frmstatplayers.h"
#include "frmstatresults.h"
#include "modaldialog.h"
#include "prompter.h"
#include "sessionflags.h"
#include "windowhost.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace cb {

namespace {

constexpr std::array<const char*, frmStatistics::ButtonCount> ButtonCaptions{"Games", "Openings", "Results", "Players",
                                                                              "Placement"};

} // namespace

frmStatistics::frmStatistics(AppContext& context, QWidget* parent) : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("frmStatistics"));
    setWindowTitle(QStringLiteral("Statistics"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    m_lblGames = new QLabel(this);
    m_lblGames->setObjectName(QStringLiteral("lblGames"));
    auto* frame = new QGroupBox(QStringLiteral("Generate further statistics about :-"), this);
    frame->setObjectName(QStringLiteral("fraStats"));
    auto* grid = new QGridLayout(frame);
    for (int i = 0; i < ButtonCount; ++i) {
        auto* button = new QPushButton(QString::fromLatin1(ButtonCaptions[static_cast<std::size_t>(i)]), frame);
        button->setObjectName(QStringLiteral("cmdStats%1").arg(i));
        // Otherwise a focused button would become the dialog's default, and Enter would press it
        // instead of Done.
        button->setAutoDefault(false);
        button->setMinimumWidth(100);
        connect(button, &QPushButton::clicked, this, [this, i] { cmdStats_Click(i); });
        // Two to a row: button 3 goes to row 1, column 1 and button 4 to row 2, column 0.
        grid->addWidget(button, i / 2, i % 2);
        m_cmdStats[static_cast<std::size_t>(i)] = button;
    }
    m_cmdDone = new QPushButton(QStringLiteral("Done"), this);
    m_cmdDone->setObjectName(QStringLiteral("cmdDone"));
    m_cmdDone->setDefault(true);
    m_cmdDone->setMinimumWidth(81);
    connect(m_cmdDone, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cmdDone);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_lblGames);
    layout->addWidget(frame);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    BusyCursor busy;
    const std::optional<LibraryCounts> counts = libraryCounts(context.database);
    if (counts) {
        m_counts = *counts;
        m_ok = true;
        m_lblGames->setText(m_counts.text());
    }
    // The label text must be set by now, as the centring needs the final size.
    adjustSize();
    CentreForm(*this, context.host ? context.host->mainWidget() : nullptr);
    busy.restore();
    // Told only after busy.restore(), so that the message does not wait under a busy cursor.
    if (!counts) context.prompter.error(context.database.lastError().toStdString());
}

frmStatistics::~frmStatistics() = default;

StatisticsWindow* frmStatistics::statisticsWindow(int index) const
{
    if (index < 0 || index >= ButtonCount) return nullptr;
    return m_windows[static_cast<std::size_t>(index)].data();
}

StatisticsWindow* frmStatistics::makeWindow(int index)
{
    switch (index) {
    case Games:
        return new frmStatGames(m_context, m_counts.games, this);
    case Openings:
        return new frmStatOpenings(m_context, m_counts.games, this);
    case Results:
        return new frmStatResults(m_context, m_counts.games, this);
    case Players:
        return new frmStatPlayers(m_context, m_counts.games, this);
    default:
        // Progress here is measured against the count of positions, not of games.
        return new frmStatPlacement(m_context, m_counts.positions, this);
    }
}

void frmStatistics::cmdStats_Click(int index)
{
    if (index < 0 || index >= ButtonCount) return;
    QPointer<StatisticsWindow>& window = m_windows[static_cast<std::size_t>(index)];
    if (!window) window = makeWindow(index);
    showModal(*window);
    // The QPointer is tested again because the window may have been deleted while it was open.
    // Deleting it clears the pointer, so the next click builds a fresh window; otherwise the same
    // one is shown again.
    if (window && window->unloadRequested()) delete window.data();
}

void frmStatistics::done(int result)
{
    // Done, Escape and the close button all arrive here. Deleting a null pointer does nothing, so
    // buttons that were not clicked need no test.
    for (QPointer<StatisticsWindow>& window : m_windows) delete window.data();
    QDialog::done(result);
}

void frmStatistics::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // The flag is shared through the context, so a scan that polls it stops as well.
        m_context.flags.interrupted = true;
        event->accept();
        // As "Done": the statistics windows go with it.
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void showStatistics(AppContext& context)
{
    QWidget* main = context.host ? context.host->mainWidget() : nullptr;
    frmStatistics statistics(context, main);
    if (statistics.ok()) showModal(statistics);
}

} // namespace cb
