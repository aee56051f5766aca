/*
 * Lists the alternatives for the next move and hands back the row that was chosen. The constructor
 * splits the choices in the record buffer into lines and sizes the dialog to fit them. Keys and
 * double clicks end in accept(), which, like reject(), runs through done(), the single place where
 * the answer is written.
 */
#include "frmgamevariation.h"

#include "appcontext.h"
#include "centreform.h"
#include "recordbuffer.h"
#include "windowhost.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace cb {

frmGameVariation::frmGameVariation(AppContext& context, QWidget* parent)
    : QDialog(parent), m_buffer(context.buffer)
{
    setObjectName(QStringLiteral("frmGameVariation"));
    setWindowTitle(tr("Select Variation"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    m_lstVariations = new QListWidget(this);
    m_lstVariations->setObjectName(QStringLiteral("lstVariations"));
    m_lstVariations->installEventFilter(this);
    connect(m_lstVariations, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(m_lstVariations);

    // Every text before a carriage return is a line; whatever follows the last one is not.
    const QString choices = m_buffer[1].toString();
    qsizetype from = 0;
    // "e4\rd4\r" gives two lines, whereas "e4\rd4" gives only "e4".
    for (qsizetype cr = choices.indexOf(QLatin1Char('\r')); cr >= 0;
         from = cr + 1, cr = choices.indexOf(QLatin1Char('\r'), from))
        m_lstVariations->addItem(choices.mid(from, cr - from));
    m_lstVariations->setCurrentRow(0);

    // The design is 2535 x 2295 twips; a longer list or wider texts get the room they need.
    const int rows = std::max(m_lstVariations->count(), 1);
    // An empty list reports -1 as its row height, so the height is raised to at least 1.
    const int rowHeight = std::max(m_lstVariations->sizeHintForRow(0), 1);
    // Ten rows of 18 pixels with a frame of 1 need 186. Thirty would need 546 and are held at 400,
    // leaving the list to scroll.
    const int listHeight = std::clamp(rows * rowHeight + 2 * m_lstVariations->frameWidth() + 4, 134, 400);
    const int listWidth =
        std::clamp(m_lstVariations->sizeHintForColumn(0) + 2 * m_lstVariations->frameWidth() + 24, 153, 400);
    m_lstVariations->setFixedSize(listWidth, listHeight);
    setFixedSize(sizeHint());
    CentreForm(*this, context.host ? context.host->mainWidget() : nullptr);
}

void frmGameVariation::done(int result)
{
    // An empty list has current row -1, which is stored as 0.
    m_buffer[2] = std::max(m_lstVariations->currentRow(), 0);
    QDialog::done(result);
}

bool frmGameVariation::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_lstVariations && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Right) {
            accept();
            // Consumes the key, so the list does not act on it as well.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace cb
