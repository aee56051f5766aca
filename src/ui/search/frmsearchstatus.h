#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdint>
#include <functional>

class QLabel;
class QPushButton;

namespace cb {

struct AppContext;

// "Search Status": the small modal window a scan runs under. When it opens, the program's
// shared interrupt flag (SessionFlags::interrupted, which Escape in the Statistics window
// raises too) is cleared and the one-shot timer timStart (1 ms) starts; when it fires, the
// window, already visible, runs its job and closes itself when the job returns. The job reports
// to progressPoint(), which shows "Positions examined=... Games found=..." and lets pending
// window events run (so that a click on Interrupt is seen), and tells the scan whether to go
// on. Interrupt raises the shared flag, and it stays raised after the window closes; the
// window's close button counts as Interrupt.
class frmSearchStatus : public QDialog {
    Q_OBJECT

public:
    using Job = std::function<void(frmSearchStatus&)>;
    // While a scan runs, the label and the window events are attended to at most this often
    // (and at the first progress point): a scan reaches a progress point every few
    // microseconds, far more often than anyone can read.
    static constexpr int RefreshMilliseconds = 40;

    // context is not owned and must outlive the window.
    frmSearchStatus(AppContext& context, Job job, QWidget* parent = nullptr);

    // Sets the status label and repaints the window at once.
    void setStatusText(const QString& text);
    QString statusText() const;

    // A progress point of the scan: shows the counts when due, runs pending events, and
    // returns false once Interrupt has been pressed.
    bool progressPoint(std::int64_t examined, int found);

    // The shared interrupt flag.
    bool interrupted() const;
    // What Interrupt does: raises the shared flag.
    void interrupt();

    // The text of a progress point.
    static QString progressText(std::int64_t examined, int found);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void start();

    AppContext& m_context;
    Job m_job;
    bool m_running = false;
    bool m_started = false;
    bool m_shownProgress = false;
    QElapsedTimer m_sinceRefresh;

    QLabel* m_lblStatus = nullptr;
    QPushButton* m_cmdInterrupt = nullptr;
    QTimer* m_timStart = nullptr;
};

} // namespace cb
