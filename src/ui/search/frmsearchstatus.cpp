/*
 * Runs a long job inside a modal window on the window's own thread while still letting the user
 * stop it. showEvent() arms the timer, start() calls the job from the timer's event, and the job
 * calls back into progressPoint(), which pumps the event queue. Interruption is cooperative: a
 * click, Escape or the close button only raises the shared flag, and the job has to stop itself
 * when progressPoint() returns false.
 */
#include "frmsearchstatus.h"

#include "appcontext.h"
#include "centreform.h"
#include "sessionflags.h"
#include "windowhost.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace cb {

frmSearchStatus::frmSearchStatus(AppContext& context, Job job, QWidget* parent)
    : QDialog(parent), m_context(context), m_job(std::move(job))
{
    setObjectName(QStringLiteral("frmSearchStatus"));
    setWindowTitle(QStringLiteral("Search Status"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::yellow);
    palette.setColor(QPalette::WindowText, Qt::black);
    setPalette(palette);
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);

    m_lblStatus = new QLabel(this);
    m_lblStatus->setObjectName(QStringLiteral("lblStatus"));
    m_lblStatus->setAlignment(Qt::AlignCenter);
    m_lblStatus->setAttribute(Qt::WA_TranslucentBackground);
    m_cmdInterrupt = new QPushButton(QStringLiteral("Interrupt"), this);
    m_cmdInterrupt->setObjectName(QStringLiteral("cmdInterrupt"));
    m_cmdInterrupt->setMinimumSize(97, 27);
    m_timStart = new QTimer(this);
    m_timStart->setObjectName(QStringLiteral("timStart"));
    m_timStart->setInterval(1);
    m_timStart->setSingleShot(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_lblStatus);
    layout->addWidget(m_cmdInterrupt, 0, Qt::AlignHCenter);
    // Room for the longest progress text.
    m_lblStatus->setMinimumWidth(m_lblStatus->fontMetrics().horizontalAdvance(progressText(99999999, 1200)) + 16);

    connect(m_cmdInterrupt, &QPushButton::clicked, this, &frmSearchStatus::interrupt);
    connect(m_timStart, &QTimer::timeout, this, &frmSearchStatus::start);

    setFixedSize(sizeHint());
    CentreForm(*this, context.host ? context.host->mainWidget() : nullptr);
}

QString frmSearchStatus::progressText(std::int64_t examined, int found)
{
    return QStringLiteral("Positions examined=") + QString::number(examined) + QStringLiteral("   Games found=") +
           QString::number(found);
}

void frmSearchStatus::setStatusText(const QString& text)
{
    m_lblStatus->setText(text);
    repaint();
}

QString frmSearchStatus::statusText() const
{
    return m_lblStatus->text();
}

bool frmSearchStatus::interrupted() const
{
    return m_context.flags.interrupted;
}

void frmSearchStatus::interrupt()
{
    m_context.flags.interrupted = true;
}

bool frmSearchStatus::progressPoint(std::int64_t examined, int found)
{
    // The first call passes because nothing has been shown yet. After a refresh, calls at 10 and
    // 39 ms skip the block and one at 40 ms enters it.
    if (!m_shownProgress || m_sinceRefresh.elapsed() >= RefreshMilliseconds) {
        m_shownProgress = true;
        setStatusText(progressText(examined, found));
        QApplication::processEvents();
        // Restarted after the events have run, so the time they took does not count towards the
        // next interval.
        m_sinceRefresh.restart();
    }
    return !interrupted();
}

void frmSearchStatus::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A later show event must neither clear an interrupt already raised nor run the job a second
    // time.
    if (m_started) return;
    m_started = true;
    m_context.flags.interrupted = false;
    m_timStart->start();
}

void frmSearchStatus::start()
{
    m_timStart->stop();
    m_running = true;
    m_sinceRefresh.start();
    if (m_job) m_job(*this);
    m_running = false;
    // reject() and closeEvent() do not close the window, so this is what ends it once the job is
    // back.
    accept();
}

void frmSearchStatus::closeEvent(QCloseEvent* event)
{
    // The close is refused because a running job is still on the call stack and uses this window;
    // when no job runs, the request is simply dropped.
    event->ignore();
    if (m_running) interrupt();
}

void frmSearchStatus::reject()
{
    // Escape while the scan runs interrupts it; the window closes when the scan returns.
    if (m_running) interrupt();
}

} // namespace cb
