/*
 * Fills the openings window and picks which of its two walks the inherited timers drive. The
 * choice is read back from the "Opening names" box through byName(), and showResult takes count
 * and lines from the matching walk, so the box and setWalk() have to change together. Typing
 * passes through m_edited and the settle timer to txtMoves_Change, which sets the move count. Both
 * ways to a new walk end in startWalk().
 */
#include "frmstatopenings.h"

#include "appcontext.h"
#include "listparts.h"
#include "sessionflags.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QVBoxLayout>

namespace cb {

// m_walk is handed to the base before it is constructed, which works because the base constructor
// only keeps its address. startWalk() comes last, once the controls that showResult writes to
// exist and resize() has run, since the first start also centres the window.
frmStatOpenings::frmStatOpenings(AppContext& context, std::int64_t games, QWidget* parent)
    : StatisticsWindow(context, QString::fromLatin1(Title), games, m_walk, parent)
{
    setObjectName(QStringLiteral("frmStatOpenings"));
    m_txtMoves = new QLineEdit(QString::number(OpeningStatistics::DefaultMoves), this);
    m_txtMoves->setObjectName(QStringLiteral("txtMoves"));
    m_txtMoves->setMaxLength(2);
    m_txtMoves->setFixedWidth(36);
    m_settle.setSingleShot(true);
    m_settle.setInterval(SettleMs);
    connect(m_txtMoves, &QLineEdit::textEdited, this, [this] {
        m_edited = true;
        // Each edit restarts the single shot: "1" typed at 0 ms and "0" at 200 ms give one
        // timeout, at 800 ms.
        m_settle.start();
    });
    connect(&m_settle, &QTimer::timeout, this, &frmStatOpenings::txtMoves_Change);
    m_txtMoves->installEventFilter(this);
    auto* movesLabel = new QLabel(QStringLiteral("move openings"), this);
    movesLabel->setBuddy(m_txtMoves);

    const OrderOptions order = makeOrderOptions(QStringLiteral("Opening"), QStringLiteral("Strength"), this,
                                                [this] { showResult(false); });
    m_optOpening = order.first;
    m_optStrength = order.second;
    m_lblOpenings = new QLabel(QStringLiteral("Openings"), this);
    m_lblOpenings->setObjectName(QStringLiteral("lblOpenings"));
    m_lstOpenings = statisticsList(QStringLiteral("lstOpenings"), this);
    m_chkNames = new QCheckBox(QStringLiteral("Opening &names"), this);
    m_chkNames->setObjectName(QStringLiteral("chkNames"));
    connect(m_chkNames, &QCheckBox::clicked, this, &frmStatOpenings::chkNames_Click);

    auto* top = new QHBoxLayout;
    top->addWidget(m_txtMoves);
    top->addWidget(movesLabel);
    top->addSpacing(16);
    top->addWidget(m_chkNames);
    top->addSpacing(16);
    top->addWidget(order.frame);
    top->addStretch(1);
    top->addWidget(m_lblOpenings, 0, Qt::AlignBottom);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cmdOK);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_lstOpenings, 1);
    layout->addLayout(buttons);
    resize(720, 460);
    startWalk();
}

void frmStatOpenings::txtMoves_Change()
{
    m_settle.stop();
    if (!m_edited) return;
    // Cleared before the text is checked, so a refused text is not tried again until the next
    // edit.
    m_edited = false;
    const std::optional<int> moves = OpeningStatistics::movesFromText(m_txtMoves->text());
    if (!moves || byName()) return;
    m_walkMoves = *moves;
    m_walk.setMoves(*moves);
    startWalk();
}

bool frmStatOpenings::eventFilter(QObject* watched, QEvent* event)
{
    // Enter in txtMoves takes the number now; it does not close the window through OK.
    if (watched == m_txtMoves && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            txtMoves_Change();
            return true;
        }
    }
    return StatisticsWindow::eventFilter(watched, event);
}

void frmStatOpenings::done(int result)
{
    // The OK button arrives here too, through close() and reject(). The request is made before the
    // base call ends the modal loop, so it is already set when the owner gets control back.
    if (context().flags.interrupted) requestUnload();
    StatisticsWindow::done(result);
}

bool frmStatOpenings::byName() const
{
    return m_chkNames->isChecked();
}

void frmStatOpenings::chkNames_Click()
{
    m_txtMoves->setEnabled(!byName());
    // Has to precede setWalk(): afterwards walk() would return the new walk and the old one would
    // not be stopped.
    walk().stop();
    setWalk(byName() ? static_cast<StatisticsWalk&>(m_namesWalk) : m_walk);
    m_lstOpenings->clear();
    startWalk();
}

void frmStatOpenings::showResult(bool tick)
{
    const OpeningOrder order = m_optStrength->isChecked() ? OpeningOrder::Strength : OpeningOrder::Opening;
    if (byName()) {
        // A click on an order button redraws the lines gathered so far and leaves the count as the
        // last display step wrote it.
        if (tick) m_lblOpenings->setText(m_namesWalk.countText());
        fillList(*m_lstOpenings, m_namesWalk.lines(order));
        return;
    }
    if (tick) m_lblOpenings->setText(m_walk.countText());
    fillList(*m_lstOpenings, m_walk.lines(order));
}

} // namespace cb
