#pragma once

#include <QDialog>
#include <QString>
#include <QTimer>

#include <cstdint>

class QPushButton;

namespace cb {

struct AppContext;
class StatisticsWalk;

// What every statistics window shares: it walks a whole table of the library in time slices
// driven by its own timers, shows its partial result and its progress while it walks, and
// keeps its state when it is closed.
//
//   timAccumulate (1 ms) runs one slice of the walk per tick (about 0.3 s of work, so the
//   program stays responsive); at the end of the table it stops and runs the display step
//   once more.
//   timDisplay (2000 ms) runs the display step: the window's result redrawn from the walk and
//   the caption "<title> - N%" (N = progressCount() × 100 ÷ the total, left alone for a total
//   of 0); once the walk is at its end the caption is the bare title and the timer stops.
//
// Both timers start when the window is made (the walk starts then), and keep running while
// the window is hidden. Closing the window ("OK", Escape or the window's close button) hides
// it: the walk goes on, and showing the window again shows the current result. The window is
// destroyed with the Statistics window that owns it. An engine error ends the walk, keeps what
// was gathered and is shown under "Error!".
class StatisticsWindow : public QDialog {
    Q_OBJECT

public:
    static constexpr int HelpTopic = 110;
    static constexpr int AccumulateIntervalMs = 1;
    static constexpr int DisplayIntervalMs = 2000;

    ~StatisticsWindow() override;

    // The window's title, without the progress.
    const QString& title() const { return m_title; }
    // The caption while the walk is at `processed` of `total` rows: "<title> - N%".
    static QString progressCaption(const QString& title, std::int64_t processed, std::int64_t total);

    // The walk the window drives (a test may set its clock before the first tick).
    StatisticsWalk& walk() { return *m_walk; }
    const QTimer& accumulateTimer() const { return m_timAccumulate; }
    const QTimer& displayTimer() const { return m_timDisplay; }
    // True once the walk has reached the end of its table (or failed).
    bool finished() const;
    QPushButton* okButton() const { return m_cmdOK; }

    // True when closing has asked for the window to be destroyed rather than hidden (the
    // openings window after Escape in the Statistics window); the owner then destroys it.
    bool unloadRequested() const { return m_unloadRequested; }

public slots:
    // One tick of each timer.
    void timAccumulate_Timer();
    void timDisplay_Timer();

protected:
    // context is not owned and must outlive the window (the walk reads its database, errors go
    // to its prompter); total is the count of rows the walk goes through (games or distinct
    // positions); walk is the derived window's own walk, only bound here. Derived windows build
    // their controls, then call startWalk().
    StatisticsWindow(AppContext& context, QString title, std::int64_t total, StatisticsWalk& walk, QWidget* parent);
    // Redraws the result from the walk; `tick` is true for the display step of a timer tick
    // and of the end, false for a redraw the window asks for itself (an option clicked).
    virtual void showResult(bool tick) = 0;
    // The count the progress caption gives as a share of the total: the rows processed, unless
    // a window counts only the rows it takes.
    virtual std::int64_t progressCount() const;

    // Starts (or starts again) the walk and both timers, with the caption "<title> - 0%". The
    // first start centres the window over the main window.
    void startWalk();
    // The display step: the result and the progress caption.
    void displayStep();

    // Drives another walk of the window's own from now on (startWalk() starts it).
    void setWalk(StatisticsWalk& walk) { m_walk = &walk; }
    void requestUnload() { m_unloadRequested = true; }
    AppContext& context() { return m_context; }
    // The OK button; derived windows place it in their layouts.
    QPushButton* m_cmdOK = nullptr;

private:
    void reportFailure();

    AppContext& m_context;
    StatisticsWalk* m_walk;
    QString m_title;
    std::int64_t m_total;
    QTimer m_timAccumulate;
    QTimer m_timDisplay;
    bool m_unloadRequested = false;
    bool m_failureShown = false;
    bool m_centred = false;
};

} // namespace cb
