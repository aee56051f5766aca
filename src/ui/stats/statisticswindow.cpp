/*
 * Runs a walk from the event loop with two timers, one reading rows and one redrawing. Both work
 * through the m_walk pointer, so a derived window can swap walks and call startWalk() again. When
 * a slice reports the end, the reading timer stops, a last display step shows the final result and
 * stops the other timer, and an error is reported.
 */
#include "statisticswindow.h"

#include "appcontext.h"
#include "centreform.h"
#include "prompter.h"
#include "statisticswalk.h"
#include "windowhost.h"

#include <QPushButton>

namespace cb {

StatisticsWindow::StatisticsWindow(AppContext& context, QString title, std::int64_t total, StatisticsWalk& walk,
                                   QWidget* parent)
    : QDialog(parent), m_context(context), m_walk(&walk), m_title(std::move(title)), m_total(total)
{
    setWindowTitle(m_title);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    m_cmdOK = new QPushButton(QStringLiteral("OK"), this);
    m_cmdOK->setObjectName(QStringLiteral("cmdOK"));
    m_cmdOK->setDefault(true);
    m_cmdOK->setMinimumWidth(81);
    connect(m_cmdOK, &QPushButton::clicked, this, &QDialog::close);

    m_timAccumulate.setInterval(AccumulateIntervalMs);
    m_timDisplay.setInterval(DisplayIntervalMs);
    connect(&m_timAccumulate, &QTimer::timeout, this, &StatisticsWindow::timAccumulate_Timer);
    connect(&m_timDisplay, &QTimer::timeout, this, &StatisticsWindow::timDisplay_Timer);
}

StatisticsWindow::~StatisticsWindow() = default;

QString StatisticsWindow::progressCaption(const QString& title, std::int64_t processed, std::int64_t total)
{
    // Without a percentage the bare title is returned; 50 of 200 rows gives "<title> - 25%".
    const std::optional<std::int64_t> percent = StatisticsWalk::percent(processed, total);
    return percent ? QStringLiteral("%1 - %2%").arg(title).arg(*percent) : title;
}

std::int64_t StatisticsWindow::progressCount() const
{
    return m_walk->processed();
}

bool StatisticsWindow::finished() const
{
    return m_walk->atEnd();
}

void StatisticsWindow::startWalk()
{
    // Done on the first start only, so a restarted walk leaves the window where the user has moved
    // it.
    if (!m_centred) {
        CentreForm(*this, m_context.host ? m_context.host->mainWidget() : nullptr);
        m_centred = true;
    }
    // Reset for each start, so a new walk can report its own error.
    m_failureShown = false;
    setWindowTitle(m_title + QStringLiteral(" - 0%"));
    m_walk->start(m_context.database);
    m_timAccumulate.start();
    m_timDisplay.start();
}

void StatisticsWindow::timAccumulate_Timer()
{
    if (!m_walk->runSlice()) return;
    // Stopped before the result and any message are shown, so no further slice is asked of a walk
    // that has ended.
    m_timAccumulate.stop();
    displayStep();
    reportFailure();
}

void StatisticsWindow::timDisplay_Timer()
{
    displayStep();
}

void StatisticsWindow::displayStep()
{
    showResult(true);
    if (m_walk->atEnd()) {
        setWindowTitle(m_title);
        m_timDisplay.stop();
    } else if (m_total != 0) {
        setWindowTitle(progressCaption(m_title, progressCount(), m_total));
    }
}

void StatisticsWindow::reportFailure()
{
    if (m_failureShown || !m_walk->error()) return;
    // Set before the message is shown, so a call arriving meanwhile returns at the test above.
    m_failureShown = true;
    m_context.prompter.error(m_walk->error()->toStdString());
}

} // namespace cb
