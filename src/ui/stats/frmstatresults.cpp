/*
 * Shows the game results of a walk as five text labels and a graph of three bars. The constructor
 * lays out the controls and starts the walk; from then on the base class timers call showResult,
 * which copies the walk's current figures into the labels and the graph. There are no options to
 * choose from, so the display steps are the only source of redraws.
 */
#include "frmstatresults.h"

#include "bargraph.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QLabel>
#include <QVBoxLayout>

namespace cb {

namespace {

// Makes a label that the parent widget owns; the text given here stands only until the first
// display step replaces it.
QLabel* label(const char* name, const char* text, QWidget* parent)
{
    auto* l = new QLabel(QString::fromLatin1(text), parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

} // namespace

frmStatResults::frmStatResults(AppContext& context, std::int64_t games, QWidget* parent)
    : StatisticsWindow(context, QString::fromLatin1(Title), games, m_walk, parent)
{
    setObjectName(QStringLiteral("frmStatResults"));
    m_lblBlackWins = label("lblBlackWins", "Black Wins", this);
    m_lblWhiteWins = label("lblWhiteWins", "White Wins", this);
    m_lblDraws = label("lblDraws", "Draws", this);
    m_lblOthers = label("lblOthers", "Others", this);
    m_lblDecisive = label("lblDecisive", "Every", this);
    m_gphGames = new BarGraph(QString(), QStringLiteral("Games"), QString(), false, this);
    m_gphGames->setObjectName(QStringLiteral("gphGames"));

    auto* counts = new QGridLayout;
    counts->addWidget(m_lblBlackWins, 0, 0);
    counts->addWidget(m_lblWhiteWins, 0, 1);
    counts->addWidget(m_lblDraws, 0, 2);
    // The last two labels take one row each and span the three columns, so a long sentence does
    // not widen a single count's column.
    counts->addWidget(m_lblOthers, 1, 0, 1, 3);
    counts->addWidget(m_lblDecisive, 2, 0, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cmdOK);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(counts);
    layout->addWidget(m_gphGames, 1);
    layout->addLayout(buttons);
    resize(520, 420);
    // Display steps write through the label and graph pointers unchecked, so the controls have to
    // exist before the timers start.
    startWalk();
}

void frmStatResults::showResult(bool)
{
    const ResultTexts t = m_walk.texts();
    m_lblDraws->setText(t.draws);
    m_lblWhiteWins->setText(t.whiteWins);
    m_lblBlackWins->setText(t.blackWins);
    m_lblOthers->setText(t.others);
    m_lblDecisive->setText(t.decisive);
    // The bar names and the values are matched by position: Black wins, White wins, draws. A
    // change to one list needs the same change in the other. The single series has no name of its
    // own.
    m_gphGames->setData({QStringLiteral("Black Wins"), QStringLiteral("White Wins"), QStringLiteral("Draws")},
                        {{QString(), graphColour(BarColour), {m_walk.blackWins(), m_walk.whiteWins(), m_walk.draws()}}});
}

} // namespace cb
