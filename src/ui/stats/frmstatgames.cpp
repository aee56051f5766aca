/*
 * Shows the length statistics of the library's games: the base class is handed m_walk, which
 * gathers the figures, and showResult() copies them into the labels, the two texts and the graph.
 * The constructor builds and lays out the widgets first and starts the walk last.
 */
#include "frmstatgames.h"

#include "bargraph.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace cb {

namespace {

QPlainTextEdit* gamesText(const char* name, QWidget* parent)
{
    auto* text = new QPlainTextEdit(parent);
    text->setObjectName(QLatin1String(name));
    text->setReadOnly(true);
    text->setFrameShape(QFrame::NoFrame);
    text->setBackgroundVisible(false);
    text->viewport()->setAutoFillBackground(false);
    // Two lines of text plus 8 pixels: a line spacing of 16 gives a height of 40. Longer texts
    // scroll.
    text->setFixedHeight(QFontMetrics(text->font()).lineSpacing() * 2 + 8);
    return text;
}

} // namespace

frmStatGames::frmStatGames(AppContext& context, std::int64_t games, QWidget* parent)
    : StatisticsWindow(context, QString::fromLatin1(Title), games, m_walk, parent)
{
    setObjectName(QStringLiteral("frmStatGames"));
    m_lblShortest = new QLabel(this);
    m_lblShortest->setObjectName(QStringLiteral("lblShortest"));
    m_lblLongest = new QLabel(this);
    m_lblLongest->setObjectName(QStringLiteral("lblLongest"));
    m_lblAverage = new QLabel(this);
    m_lblAverage->setObjectName(QStringLiteral("lblAverage"));
    m_lblShortestGame = gamesText("lblShortestGame", this);
    m_lblLongestGame = gamesText("lblLongestGame", this);
    m_gphGames = new BarGraph(QStringLiteral("Length"), QStringLiteral("Games"), QStringLiteral("Length"), true, this);
    m_gphGames->setObjectName(QStringLiteral("gphGames"));

    auto* extremes = new QGridLayout;
    extremes->addWidget(m_lblShortest, 0, 0, Qt::AlignTop);
    extremes->addWidget(m_lblShortestGame, 0, 1);
    extremes->addWidget(m_lblLongest, 1, 0, Qt::AlignTop);
    extremes->addWidget(m_lblLongestGame, 1, 1);
    extremes->addWidget(m_lblAverage, 2, 0);
    extremes->setColumnStretch(1, 1);
    // Reserves room for a long label, so that shorter figures do not make the column narrower.
    extremes->setColumnMinimumWidth(0, QFontMetrics(font()).horizontalAdvance(QStringLiteral("Shortest game=255 moves")) + 8);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cmdOK);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(extremes);
    layout->addWidget(m_gphGames, 1);
    layout->addLayout(buttons);
    resize(720, 500);
    // showResult() writes through the widget pointers, so they all have to be set before the walk
    // starts.
    startWalk();
}

std::int64_t frmStatGames::progressCount() const
{
    return m_walk.measured();
}

void frmStatGames::showResult(bool)
{
    const GameLengthTexts t = m_walk.texts();
    m_lblShortest->setText(t.shortest);
    m_lblLongest->setText(t.longest);
    m_lblAverage->setText(t.average);
    // setPlainText() would send the reader back to the top and drop a selection, so a text that
    // has not changed is left alone.
    if (m_lblShortestGame->toPlainText() != t.shortestGames) m_lblShortestGame->setPlainText(t.shortestGames);
    if (m_lblLongestGame->toPlainText() != t.longestGames) m_lblLongestGame->setPlainText(t.longestGames);
    const std::vector<std::int64_t> histogram = m_walk.histogram();
    QStringList lengths;
    for (std::size_t l = 0; l < histogram.size(); ++l) lengths << QString::number(l);
    // The single series needs no name, as a legend appears only with two or more. A histogram of
    // four values gets the labels 0 to 3, one bar for each length.
    m_gphGames->setData(lengths, {{QString(), graphColour(BarColour), histogram}});
}

} // namespace cb
