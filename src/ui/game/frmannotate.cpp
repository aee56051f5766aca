/*
 * Shows the marker and comment of one move for editing and hands both back through the shared
 * record buffer. The constructor loads slots 1 and 2 into the controls, and done writes them back
 * whichever way the dialog closes. The ways differ in the cancelled flag: OK clears it, reject
 * sets it before calling done, and closeEvent leaves it as it is.
 */
#include "frmannotate.h"

#include "appcontext.h"
#include "centreform.h"
#include "database.h"
#include "recordbuffer.h"
#include "referencedata.h"
#include "windowhost.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include <vector>

namespace cb {

namespace {

// The characters stay apart from the shown text so that the constructor can compare them exactly
// with slot 1.
struct MarkerLine {
    QVariant characters; // Null for a row without characters
    QString text;
};

// The rows of Markers in the table's own order, each as the line the list shows.
std::vector<MarkerLine> markerLines(Database& db)
{
    std::vector<MarkerLine> lines;
    if (db.isOpen()) {
        ReferenceData data(db);
        for (const MarkerRow& row : data.markers().value_or(std::vector<MarkerRow>{})) {
            QString text =
                row.characters.isNull() ? QString() : row.characters.toString() + QStringLiteral(" - ");
            lines.push_back({row.characters, text + row.description});
        }
    }
    if (lines.empty()) lines.push_back({QVariant(), QObject::tr("No marker")});
    return lines;
}

} // namespace

frmAnnotate::frmAnnotate(AppContext& context, QWidget* parent) : QDialog(parent), m_buffer(context.buffer)
{
    setObjectName(QStringLiteral("frmAnnotate"));
    setWindowTitle(tr("Annotate Move"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    m_lblMarker = new QLabel(tr("Marker"), this);
    m_cboMarkers = new QComboBox(this);
    m_cboMarkers->setObjectName(QStringLiteral("cboMarkers"));
    m_label1 = new QLabel(tr("Comment"), this);
    m_txtComment = new QPlainTextEdit(this);
    m_txtComment->setObjectName(QStringLiteral("txtComment"));
    m_txtComment->setTabChangesFocus(true);
    m_txtComment->installEventFilter(this);
    m_cmdOK = new QPushButton(tr("OK"), this);
    m_cmdOK->setObjectName(QStringLiteral("cmdOK"));
    m_cmdCancel = new QPushButton(tr("Cancel"), this);
    m_cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    m_lblMarker->setBuddy(m_cboMarkers);
    m_label1->setBuddy(m_txtComment);

    // The design: 8175 x 2775 twips, the list 3495 twips wide, the comment 7095 x 1455.
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(8, 8, 8, 8);
    grid->addWidget(m_lblMarker, 0, 0);
    grid->addWidget(m_cboMarkers, 0, 1, Qt::AlignLeft);
    grid->addWidget(m_label1, 1, 0, Qt::AlignTop);
    grid->addWidget(m_txtComment, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cmdOK);
    buttons->addSpacing(16);
    buttons->addWidget(m_cmdCancel);
    buttons->addStretch();
    grid->addLayout(buttons, 2, 0, 1, 2);
    // Twips become pixels at 15 to one: 3495 / 15 = 233, and 7095 x 1455 gives 473 x 97.
    m_cboMarkers->setMinimumWidth(233);
    m_txtComment->setMinimumSize(473, 97);
    for (QPushButton* button : {m_cmdOK, m_cmdCancel}) button->setMinimumSize(81, 33);
    setTabOrder(m_cboMarkers, m_txtComment);
    setTabOrder(m_txtComment, m_cmdOK);
    setTabOrder(m_cmdOK, m_cmdCancel);

    connect(m_cmdOK, &QPushButton::clicked, this, [this] {
        m_buffer.cancelled = false;
        accept();
    });
    connect(m_cmdCancel, &QPushButton::clicked, this, &frmAnnotate::reject);

    m_buffer.cancelled = false;
    const QString current = m_buffer[1].toString();
    int selected = 0;
    const std::vector<MarkerLine> lines = markerLines(context.database);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        m_cboMarkers->addItem(lines[i].text);
        if (!lines[i].characters.isNull() && lines[i].characters.toString() == current)
            selected = static_cast<int>(i);
    }
    m_cboMarkers->setCurrentIndex(selected);
    m_txtComment->setPlainText(m_buffer[2].toString());
    // Enter in the list is OK; in the comment it is discarded (the event filter).
    m_cmdOK->setDefault(true);

    setFixedSize(sizeHint().expandedTo(QSize(545, 185)));
    CentreForm(*this, context.host ? context.host->mainWidget() : nullptr);
}

// Works back from the shown text: "! - Good" has its first blank at 1, so left(1) gives "!". The
// index test also covers -1, which a combo box reports when nothing is selected.
QString frmAnnotate::chosenMarker() const
{
    const int index = m_cboMarkers->currentIndex();
    if (index <= 0) return {};
    const QString line = m_cboMarkers->itemText(index);
    const qsizetype blank = line.indexOf(QLatin1Char(' '));
    return blank < 0 ? line : line.left(blank);
}

// The slots are filled before QDialog::done, which hides the dialog and lets exec return to the
// caller that reads them.
void frmAnnotate::done(int result)
{
    m_buffer[1] = chosenMarker();
    m_buffer[2] = m_txtComment->toPlainText();
    QDialog::done(result);
}

void frmAnnotate::reject()
{
    m_buffer.cancelled = true;
    done(Rejected);
}

// QDialog's own handler would call reject and so set the cancelled flag. Since done hides the
// dialog, a close event that follows it finds the dialog invisible and does not write the slots
// again.
void frmAnnotate::closeEvent(QCloseEvent* event)
{
    // The window's close button keeps what was edited: the cancelled flag stays clear.
    if (isVisible()) done(Accepted);
    event->accept();
}

// Returning true swallows the key before the text field sees it, and the default button does not
// fire either. Key_Enter is the one on the keypad.
bool frmAnnotate::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_txtComment && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace cb
