/*
 * Lists the occurrences of a position in stored games and hands the chosen one back through the
 * record buffer. The constructor makes the widgets, then load() fills them from the slots the
 * caller set, then place() positions the window. load() puts the lines into m_list and the list
 * widget in the same order, so a widget row is also an index into m_list.lines; openLine() relies
 * on this. The same two slots carry the input in and the answer out.
 */
#include "frmfromtoposition.h"

#include "appcontext.h"
#include "busycursor.h"
#include "centreform.h"
#include "database.h"
#include "mainmenus.h"
#include "recordbuffer.h"
#include "windowhost.h"

#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace cb {

frmFromToPosition::frmFromToPosition(AppContext& context, FromToKind kind, QWidget* anchor, QWidget* parent)
    : QDialog(parent), m_buffer(context.buffer)
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    auto* hint = new QLabel(tr("(Double click to open a particular game)"), this);
    hint->setObjectName(QStringLiteral("lblHint"));
    m_lstGames = new QListWidget(this);
    m_lstGames->setObjectName(QStringLiteral("lstGames"));
    m_lstGames->setUniformItemSizes(true);
    connect(m_lstGames, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { openLine(m_lstGames->row(item)); });
    m_lblSummary = new QLabel(this);
    m_lblSummary->setObjectName(QStringLiteral("lblSummary"));
    m_lblSummary->setWordWrap(true);
    m_lblSummary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_lblSummary->hide();
    m_cmdDone = new QPushButton(tr("Done"), this);
    m_cmdDone->setObjectName(QStringLiteral("cmdDone"));
    m_cmdDone->setDefault(true);
    m_cmdDone->setAutoDefault(true);
    connect(m_cmdDone, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(hint);
    layout->addWidget(m_lstGames, 1);
    layout->addWidget(m_lblSummary);
    layout->addWidget(m_cmdDone, 0, Qt::AlignHCenter);
    resize(twipsToPixels(WidthTwips), twipsToPixels(HeightTwips));

    load(context, kind);
    // Runs after resize(), because place() works from size() when it fits the window to the
    // screen.
    place(anchor);
}

void frmFromToPosition::load(AppContext& context, FromToKind kind)
{
    BusyCursor busy;
    const QByteArray games = m_buffer[0].toByteArray();
    const int side = m_buffer[1].toInt();
    // Slot 0 has to be read before this write, as it brings the games bytes in. Set ahead of the
    // lookup, -1 also stands when the lookup fails or the window is closed without a choice;
    // openLine() replaces it.
    m_buffer[0] = -1;
    std::optional<FromToList> list = fromToPosition(context.database, kind, side, games);
    if (!list) {
        m_error = context.database.lastError();
        return;
    }
    m_list = std::move(*list);
    // One insertion of all the lines: a position most games pass through has 100,000 of them.
    QStringList texts;
    texts.reserve(static_cast<qsizetype>(m_list.lines.size()));
    for (const FromToLine& line : m_list.lines) texts << line.text;
    m_lstGames->addItems(texts);
    if (!m_list.lines.empty()) m_lstGames->setCurrentRow(0);
    const QString summary = m_list.summaryText();
    if (!summary.isEmpty()) {
        m_lblSummary->setText(summary);
        m_lblSummary->show();
    }
}

void frmFromToPosition::place(QWidget* anchor)
{
    if (!anchor) {
        CentreForm(*this);
        return;
    }
    const QPoint corner = anchor->mapToGlobal(QPoint(0, 0));
    const QScreen* screen = QGuiApplication::screenAt(corner);
    if (!screen) screen = anchor->screen();
    // The window's own frame is not known before it is first shown; the frame of the window
    // the anchor stands in tells how much the window system adds around the inside.
    const QWidget* top = anchor->window();
    const QSize frame = top->frameGeometry().size() - top->geometry().size();
    // With a frame of 816 x 639 around an inside of 800 x 600, 16 and 39 pixels are added to the
    // size; expandedTo() turns a negative difference into zero.
    const QRect wanted(corner, size() + frame.expandedTo(QSize(0, 0)));
    move(screen ? KeepOnScreen(wanted, screen->availableGeometry()).topLeft() : corner);
}

void frmFromToPosition::openLine(int row)
{
    // Also covers a failed load, where m_list is empty and no row is valid.
    if (row < 0 || row >= static_cast<int>(m_list.lines.size())) return;
    const FromToLine& line = m_list.lines[static_cast<std::size_t>(row)];
    m_buffer[0] = QVariant::fromValue(line.gameId);
    // Entry 12 becomes one character with code 12, not the two digits.
    m_buffer[1] = QString(QChar(line.entry));
    accept();
}

} // namespace cb
