/*
 * Lets the user choose players, results, events, openings and a range of dates, and turns the
 * choices into a filter. The constructor fills each list from a query and marks the entries that
 * the given filter names, so the dialog opens showing the filter in force. Each list item carries
 * its database key beside its text, and only the keys go back into the filter. Nothing is written
 * to the stored filter until accept() has passed both dates, so a cancelled or refused dialog
 * leaves it unchanged.
 */
#include "frmgamesfilter.h"

#include "database.h"
#include "gamesquery.h"
#include "prompter.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace cb {
namespace {

// The role under which an item holds its database key. fill() writes it and selectedKeys() reads
// it, so both must use the same role.
constexpr int KeyRole = Qt::UserRole;

// MultiSelection makes a plain click toggle one entry and leave the others alone, so no modifier
// key is needed to choose several.
QListWidget* choiceList(const char* name, QWidget* parent)
{
    auto* list = new QListWidget(parent);
    list->setObjectName(QLatin1String(name));
    list->setSelectionMode(QAbstractItemView::MultiSelection);
    list->setUniformItemSizes(true);
    return list;
}

// Fills the list with the choices and selects those whose keys are chosen. A list that could
// not be read is left empty after the engine's message.
void fill(QListWidget& list, const std::optional<std::vector<ReferenceChoice>>& choices,
          const QList<qint64>& chosen, Database& db, Prompter& prompter)
{
    // No value means that the query failed, while an empty vector is a valid answer and just gives
    // an empty list without a message.
    if (!choices) {
        prompter.error(db.lastError().toStdString());
        return;
    }
    for (const ReferenceChoice& choice : *choices) {
        // Giving the list as parent appends the item and makes the list its owner. This has to
        // come before setSelected(), which works through the list and does nothing for an item
        // outside one.
        auto* item = new QListWidgetItem(choice.text, &list);
        item->setData(KeyRole, choice.key);
        // A key that matches no choice is dropped: with 3 and 7 chosen and the choices 1, 3 and 5,
        // only 3 is selected and only 3 comes back from selectedKeys().
        item->setSelected(chosen.contains(choice.key));
    }
}

// Walks the rows instead of asking for the selected items, so the keys come in list order, and
// entries hidden by a find box are included.
QList<qint64> selectedKeys(const QListWidget& list)
{
    QList<qint64> keys;
    for (int i = 0; i < list.count(); ++i)
        if (list.item(i)->isSelected()) keys << list.item(i)->data(KeyRole).toLongLong();
    return keys;
}

// The label's buddy is the list, so the caption's shortcut key goes there and not to the find box
// between them. The returned column has no owner until the caller adds it to a layout.
QVBoxLayout* labelled(const QString& caption, QWidget* control, QWidget* parent, QLineEdit* find = nullptr)
{
    auto* label = new QLabel(caption, parent);
    label->setBuddy(control);
    auto* column = new QVBoxLayout;
    column->addWidget(label);
    if (find) column->addWidget(find);
    column->addWidget(control, 1);
    return column;
}

// A find box over a long list: as one types, the list shows only the entries that hold the
// text, without regard to letter case. Entries chosen stay chosen while they are hidden.
QLineEdit* findBox(const char* name, QListWidget& list, QWidget* parent)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setPlaceholderText(QStringLiteral("Find: type part of the name"));
    box->setClearButtonEnabled(true);
    // The text is trimmed first, so blanks alone show the whole list, and " lin " still finds
    // "Berlin Open". Only the hidden flag changes, which is why the selection survives.
    QObject::connect(box, &QLineEdit::textChanged, &list, [&list](const QString& typed) {
        const QString text = typed.trimmed();
        for (int i = 0; i < list.count(); ++i)
            list.item(i)->setHidden(!text.isEmpty() &&
                                    !list.item(i)->text().contains(text, Qt::CaseInsensitive));
    });
    return box;
}

} // namespace

frmGamesFilter::frmGamesFilter(Database& db, Prompter& prompter, const GamesFilter& filter, QWidget* parent)
    : QDialog(parent), m_prompter(prompter), m_filter(filter)
{
    setObjectName(QStringLiteral("frmGamesFilter"));
    setWindowTitle(QStringLiteral("Filter Games List"));
    m_lstPlayers = choiceList("lstPlayers", this);
    m_lstResults = choiceList("lstResults", this);
    m_lstEvents = choiceList("lstEvents", this);
    m_lstOpenings = choiceList("lstOpenings", this);
    m_txtStartDate = new QLineEdit(filter.startDate, this);
    m_txtStartDate->setObjectName(QStringLiteral("txtStartDate"));
    m_txtFinishDate = new QLineEdit(filter.finishDate, this);
    m_txtFinishDate->setObjectName(QStringLiteral("txtFinishDate"));
    // The find boxes connect to their lists, so the lists must exist by now.
    m_txtFindPlayer = findBox("txtFindPlayer", *m_lstPlayers, this);
    m_txtFindEvent = findBox("txtFindEvent", *m_lstEvents, this);
    for (QLineEdit* box : {m_txtStartDate, m_txtFinishDate})
        box->setPlaceholderText(QStringLiteral("21/5/1995 or 1995"));
    m_cmdOK = new QPushButton(QStringLiteral("OK"), this);
    m_cmdOK->setObjectName(QStringLiteral("cmdOK"));
    m_cmdOK->setDefault(true);
    m_cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    // Without this, Cancel would become the default button when it has the focus, and Enter would
    // press it instead of OK.
    m_cmdCancel->setAutoDefault(false);

    GamesQuery query(db);
    fill(*m_lstPlayers, query.playerChoices(), filter.players, db, prompter);
    fill(*m_lstResults, query.resultChoices(), filter.results, db, prompter);
    fill(*m_lstEvents, query.eventChoices(), filter.events, db, prompter);
    fill(*m_lstOpenings, query.openingChoices(), filter.openings, db, prompter);
    // The first chosen entry of each list is in sight when the dialog opens.
    for (QListWidget* list : {m_lstPlayers, m_lstResults, m_lstEvents, m_lstOpenings}) {
        const QList<QListWidgetItem*> chosen = list->selectedItems();
        if (!chosen.isEmpty()) list->scrollToItem(chosen.first());
    }

    auto* fraDates = new QGroupBox(QStringLiteral("Dates:"), this);
    auto* dates = new QGridLayout(fraDates);
    auto* lblFrom = new QLabel(QStringLiteral("&From:-"), fraDates);
    lblFrom->setBuddy(m_txtStartDate);
    auto* lblTo = new QLabel(QStringLiteral("&To:-"), fraDates);
    lblTo->setBuddy(m_txtFinishDate);
    dates->addWidget(lblFrom, 0, 0);
    dates->addWidget(m_txtStartDate, 0, 1);
    dates->addWidget(lblTo, 1, 0);
    dates->addWidget(m_txtFinishDate, 1, 1);

    // The dates sit under the results in one column; the list has the stretch, so it takes the
    // spare height and the group box keeps its own.
    auto* middle = labelled(QStringLiteral("&Results:"), m_lstResults, this);
    middle->addWidget(fraDates);
    auto* lists = new QHBoxLayout;
    lists->addLayout(labelled(QStringLiteral("&Players:"), m_lstPlayers, this, m_txtFindPlayer), 3);
    lists->addLayout(middle, 2);
    lists->addLayout(labelled(QStringLiteral("&Events:"), m_lstEvents, this, m_txtFindEvent), 3);
    lists->addLayout(labelled(QStringLiteral("&Openings:"), m_lstOpenings, this), 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cmdOK);
    buttons->addWidget(m_cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lists, 1);
    layout->addLayout(buttons);
    resize(900, 420);

    connect(m_cmdOK, &QPushButton::clicked, this, &frmGamesFilter::accept);
    connect(m_cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void frmGamesFilter::accept()
{
    // Both dates are tested before the first assignment, so a refusal cannot leave the filter half
    // changed. The test stops at the first bad box, so one message is shown at a time.
    if (!checkDate(m_txtStartDate) || !checkDate(m_txtFinishDate)) return;
    m_filter.players = selectedKeys(*m_lstPlayers);
    m_filter.results = selectedKeys(*m_lstResults);
    m_filter.startDate = m_txtStartDate->text();
    m_filter.finishDate = m_txtFinishDate->text();
    m_filter.events = selectedKeys(*m_lstEvents);
    m_filter.openings = selectedKeys(*m_lstOpenings);
    QDialog::accept();
}

void frmGamesFilter::closeEvent(QCloseEvent* event)
{
    // Closing the window counts as OK; a refused date keeps the dialog open.
    accept();
    // A successful accept() hides the dialog, so one that is still visible here was refused.
    if (isVisible())
        event->ignore();
    else
        event->accept();
}

bool frmGamesFilter::checkDate(QLineEdit* box)
{
    if (isAcceptableFilterDate(box->text())) return true;
    box->setFocus();
    m_prompter.error("Invalid date!");
    return false;
}

} // namespace cb
