/*
 * Edits the header data of a game in a modal dialog. Event, site, date, round, the two players,
 * result and notes travel in slots 1 to 8 of the shared record buffer, and slot 9 holds the id
 * that means "player not specified". The constructor builds the controls before filling them from
 * the slots; OK writes them back, while Cancel leaves the slots and sets the cancelled flag. A "+"
 * button runs another dialog over the same buffer, so the slots are saved and restored around it.
 * editGameInformation adds the steps from and to the game document.
 */
#include "frmgameinformation.h"

#include "informationslots.h"

#include "appcontext.h"
#include "centreform.h"
#include "frmreferencelist.h"
#include "gamedocument.h"
#include "mainmenus.h"
#include "modaldialog.h"
#include "playernames.h"
#include "prompter.h"
#include "recordbuffer.h"
#include "referencedata.h"
#include "windowhost.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

#include <algorithm>

namespace cb {
namespace {

constexpr int MaxTextLength = 20;
constexpr int MaxNotesLength = 32767;
// Row pitch of the controls (360 twips); a control is never taller than that.
constexpr int RowPixels = 24;
// The largest year whose date number still fits in 32 bits.
constexpr int MaxYear = 32767;

// Fixed English names, independent of the locale. The position in the array plus one is the month
// number kept in the date.
const char* const MonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                  "July",    "August",   "September", "October", "November", "December"};

// The fields' column starts at 1200 twips; where the platform's font makes the widest label
// longer than the room before it, that column and everything right of it moves right by
// `shift` pixels and the dialog grows by as much.
constexpr int FieldColumnTwips = 1200;

// Converts horizontal positions. With a shift of 6 and 15 twips a pixel, a label at 120 twips
// stays at pixel 8 while a field at 1200 moves from 80 to 86.
struct Grid {
    int shift = 0;
    int x(int twips) const { return twipsToPixels(twips) + (twips >= FieldColumnTwips ? shift : 0); }
};

// Places a control at a position given in twips. Single-line controls may grow to the height
// they need, up to the row pitch.
void place(const Grid& grid, QWidget* widget, int left, int top, int width, int height)
{
    int h = twipsToPixels(height);
    // A height of 300 twips is 20 pixels: a control that asks for 22 gets 22, one that asks for 26
    // gets 24. The notes box, at 1815 twips, is already higher than a row and keeps its height.
    if (h < RowPixels) h = std::clamp(widget->sizeHint().height(), h, RowPixels);
    widget->setGeometry(grid.x(left), twipsToPixels(top), twipsToPixels(width), h);
}

QLabel* label(const Grid& grid, QWidget* parent, const char* text, int index, int left, int top,
              bool italic = false)
{
    auto* l = new QLabel(QString::fromLatin1(text), parent);
    l->setObjectName(QStringLiteral("lblInformation%1").arg(index));
    if (italic) {
        QFont f = l->font();
        f.setItalic(true);
        l->setFont(f);
    }
    // Measured after the font is set, because italic text can need a different width.
    l->adjustSize();
    l->move(grid.x(left), twipsToPixels(top) + 2);
    return l;
}

// Selects the last line that matches (none when no line does).
template <typename Matches> void selectLast(QComboBox* list, Matches matches)
{
    // Where a text occurs twice the later line wins. An index of -1 clears the selection, so a
    // value left from before is not shown as if it matched.
    int chosen = -1;
    for (int i = 0; i < list->count(); ++i)
        if (matches(i)) chosen = i;
    list->setCurrentIndex(chosen);
}

// Both values must convert to numbers. Otherwise two empty slots would each yield 0 and count as
// the same player.
bool samePlayer(const QVariant& a, const QVariant& b)
{
    bool okA = false;
    bool okB = false;
    const qint64 x = a.toLongLong(&okA);
    const qint64 y = b.toLongLong(&okB);
    return okA && okB && x == y;
}

} // namespace

frmGameInformation::frmGameInformation(AppContext& context, QWidget* parent)
    : QDialog(parent), m_context(context)
{
    setObjectName("frmGameInformation");
    setWindowTitle("Game Information");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    buildControls();

    RecordBuffer& buffer = m_context.buffer;
    // Clears a flag left by an earlier dialog that used the same buffer.
    buffer.cancelled = false;
    RefreshEvents();
    RefreshSites();
    for (int day = 1; day <= 31; ++day) combo(DayList)->addItem(QString::number(day));
    for (const char* month : MonthNames) combo(MonthList)->addItem(QString::fromLatin1(month));
    showDate(buffer[3].toLongLong());

    // A longer round text (an imported one) is shown whole; typing stays within the limit.
    const QString round = buffer[4].toString();
    // The limit is raised before the text is set, since QLineEdit cuts a text to its maximum
    // length. A stored round of 35 characters gives max(20, 35) = 35.
    textBox(RoundBox)->setMaxLength(std::max(MaxTextLength, static_cast<int>(round.size())));
    textBox(RoundBox)->setText(round);
    RefreshPlayers();
    RefreshResults();
    // The same for the notes: a stored text longer than the typing limit is kept whole.
    const QString notes = buffer[8].toString();
    textBox(NotesBox)->setMaxLength(std::max(MaxNotesLength, static_cast<int>(notes.size())));
    textBox(NotesBox)->setText(notes);

    CentreForm(*this, m_context.host ? m_context.host->mainWidget() : nullptr);
}

// Creates the controls at positions given in twips and records them in the member arrays by index.
// It must run before anything calls combo() or textBox(). The dialog is the parent of each control
// and deletes it.
void frmGameInformation::buildControls()
{
    Grid grid;
    // The space for a label runs from 120 to 1200 twips, less 4 pixels: 80 - 8 - 4 = 68. A
    // "Game/Round:" 75 pixels wide therefore gives a shift of 7, and a narrower one gives 0.
    const int room = twipsToPixels(FieldColumnTwips) - twipsToPixels(120) - 4;
    grid.shift = std::max(0, fontMetrics().horizontalAdvance(QStringLiteral("Game/Round:")) - room);
    setFixedSize(twipsToPixels(7455) + grid.shift, twipsToPixels(5175));

    auto makeCombo = [this, &grid](int index, int left, int top, int width, int height) {
        auto* c = new QComboBox(this);
        c->setObjectName(QStringLiteral("cmbInformation%1").arg(index));
        // Lets eventFilter see the Backspace key, which clears the selection of a list.
        c->installEventFilter(this);
        place(grid, c, left, top, width, height);
        m_cmbInformation[static_cast<std::size_t>(index)] = c;
    };
    auto makeText = [this, &grid](int index, int left, int top, int width, int height) {
        auto* t = new QLineEdit(this);
        t->setObjectName(QStringLiteral("txtInformation%1").arg(index));
        t->setMaxLength(MaxTextLength);
        place(grid, t, left, top, width, height);
        m_txtInformation[static_cast<std::size_t>(index)] = t;
    };
    auto makeAdd = [this, &grid](int index, int top) {
        auto* b = new QPushButton(QStringLiteral("+"), this);
        b->setObjectName(QStringLiteral("cmdAdd%1").arg(index));
        QFont bold = b->font();
        bold.setBold(true);
        b->setFont(bold);
        // Keeps Enter for the OK button; with autoDefault a focused "+" would become the default
        // button.
        b->setAutoDefault(false);
        b->setGeometry(grid.x(7080), twipsToPixels(top), twipsToPixels(285), twipsToPixels(285));
        connect(b, &QPushButton::clicked, this, [this, index] { cmdAdd_Click(index); });
        m_cmdAdd[static_cast<std::size_t>(index)] = b;
    };

    // The five lists with a "+" beside them.
    const struct {
        // The label numbers do not follow the rows. They are indexes into m_lblInformation and
        // part of the object names, so the site label has 11 though it stands second.
        int label;
        const char* text;
        Combo list;
        Addition add;
        int top;
    } listRows[] = {{0, "Event:", EventList, AddEvent, 120},
                    {11, "Site:", SiteList, AddSite, 480},
                    {3, "Black:", BlackList, AddBlack, 1560},
                    {4, "White:", WhiteList, AddWhite, 1920},
                    {5, "Result:", ResultList, AddResult, 2280}};
    for (const auto& row : listRows) {
        m_lblInformation[static_cast<std::size_t>(row.label)] =
            label(grid, this, row.text, row.label, 120, row.top);
        makeCombo(row.list, 1200, row.top, 5895, 300);
        makeAdd(row.add, row.top);
    }
    m_lblInformation[1] = label(grid, this, "Date:", 1, 120, 840);
    m_lblInformation[8] = label(grid, this, "Day", 8, 1200, 840, true);
    makeCombo(DayList, 1680, 840, 855, 300);
    m_lblInformation[9] = label(grid, this, "Month", 9, 2760, 840, true);
    makeCombo(MonthList, 3360, 840, 1695, 315);
    m_lblInformation[7] = label(grid, this, "Year", 7, 5400, 840, true);
    makeText(YearBox, 5880, 840, 1455, 285);
    // Years whose date number fits in 32 bits; a longer number would wrap round. Digits only,
    // whatever the user's locale: the year is read back as plain digits, so a group separator
    // that the locale writes in numbers ("1,997", "1.997") would turn the year into 0.
    auto* years = new QIntValidator(0, MaxYear, textBox(YearBox));
    QLocale digits = QLocale::c();
    digits.setNumberOptions(QLocale::RejectGroupSeparator);
    years->setLocale(digits);
    textBox(YearBox)->setValidator(years);
    m_lblInformation[2] = label(grid, this, "Game/Round:", 2, 120, 1200);
    makeText(RoundBox, 1200, 1200, 6135, 285);
    m_lblInformation[6] = label(grid, this, "Notes:", 6, 120, 2640);
    makeText(NotesBox, 1200, 2640, 6135, 1815);
    // Replaces the limit of MaxTextLength that makeText gives to each box.
    textBox(NotesBox)->setMaxLength(MaxNotesLength);
    textBox(NotesBox)->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // "Date:" and "Day" both belong to the day list, the first field of the date.
    const std::pair<int, QWidget*> buddies[] = {
        {0, combo(EventList)}, {11, combo(SiteList)},  {1, combo(DayList)},    {8, combo(DayList)},
        {9, combo(MonthList)}, {7, textBox(YearBox)},  {2, textBox(RoundBox)}, {3, combo(BlackList)},
        {4, combo(WhiteList)}, {5, combo(ResultList)}, {6, textBox(NotesBox)}};
    for (const auto& [index, buddy] : buddies)
        m_lblInformation[static_cast<std::size_t>(index)]->setBuddy(buddy);

    m_cmdOK = new QPushButton(QStringLiteral("OK"), this);
    m_cmdOK->setObjectName("cmdOK");
    m_cmdOK->setDefault(true);
    // Half the shift keeps the two buttons in the middle of the widened dialog.
    m_cmdOK->setGeometry(twipsToPixels(2400) + grid.shift / 2, twipsToPixels(4560), twipsToPixels(1215),
                         twipsToPixels(495));
    m_cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cmdCancel->setObjectName("cmdCancel");
    m_cmdCancel->setAutoDefault(false);
    m_cmdCancel->setGeometry(twipsToPixels(3840) + grid.shift / 2, twipsToPixels(4560), twipsToPixels(1215),
                             twipsToPixels(495));
    connect(m_cmdOK, &QPushButton::clicked, this, &frmGameInformation::confirm);
    connect(m_cmdCancel, &QPushButton::clicked, this, &frmGameInformation::cancel);

    // The "+" buttons come last, so that Tab runs through the fields and on to OK without stopping
    // at them. setTabOrder links pairs, so the chain has to be built from front to back.
    QWidget* order[] = {combo(EventList),
                        combo(SiteList),
                        combo(DayList),
                        combo(MonthList),
                        textBox(YearBox),
                        textBox(RoundBox),
                        combo(BlackList),
                        combo(WhiteList),
                        combo(ResultList),
                        textBox(NotesBox),
                        m_cmdOK,
                        m_cmdCancel,
                        addButton(AddEvent),
                        addButton(AddSite),
                        addButton(AddBlack),
                        addButton(AddWhite),
                        addButton(AddResult)};
    for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
    combo(EventList)->setFocus();
}

// Refills one text list through the query given as a member pointer and selects the line equal to
// the text in the slot. It reads the slot, not the earlier selection, so a caller that wants a new
// line selected writes the slot first.
void frmGameInformation::refreshTextList(int index, std::optional<QStringList> (ReferenceData::*choices)(),
                                         int slot)
{
    QComboBox* list = combo(index);
    list->clear();
    ReferenceData data(m_context.database);
    const std::optional<QStringList> lines = (data.*choices)();
    // A failed query shows its error and leaves the list empty; the dialog stays usable.
    if (!lines) m_context.prompter.error(data.lastError().toStdString());
    list->addItems(lines.value_or(QStringList()));
    const QString wanted = m_context.buffer[slot].toString();
    // A text that is not in the list selects nothing, and writeSlots then writes an empty text for
    // it.
    selectLast(list, [&](int i) { return list->itemText(i) == wanted; });
}

void frmGameInformation::RefreshEvents()
{
    refreshTextList(EventList, &ReferenceData::eventChoices, 1);
}

void frmGameInformation::RefreshSites()
{
    refreshTextList(SiteList, &ReferenceData::siteChoices, 2);
}

// Unlike the text lists, players are matched by key, kept as item data, so two players with the
// same name stay distinct.
void frmGameInformation::refreshPlayerList(QComboBox* list, const QVariant& player)
{
    list->clear();
    ReferenceData data(m_context.database);
    const std::optional<std::vector<ReferenceChoice>> players = data.playerChoices();
    if (!players) m_context.prompter.error(data.lastError().toStdString());
    for (const ReferenceChoice& p : players.value_or(std::vector<ReferenceChoice>()))
        list->addItem(p.text, p.key);
    // The id in slot 9 stands for no player, so the list is shown without a selection even if it
    // has a line with that key.
    const bool notSpecified = samePlayer(player, m_context.buffer[9]);
    selectLast(list, [&](int i) { return !notSpecified && samePlayer(list->itemData(i), player); });
}

void frmGameInformation::RefreshPlayers()
{
    refreshPlayerList(combo(BlackList), m_context.buffer[5]);
    refreshPlayerList(combo(WhiteList), m_context.buffer[6]);
}

void frmGameInformation::RefreshResults()
{
    refreshTextList(ResultList, &ReferenceData::resultChoices, 7);
}

// Takes the date apart as day + 256 * month + 65536 * year. For 130876172 the low byte is 12, the
// next one 3 and the rest 1997: 12 March 1997. A part that is 0 or out of range leaves its list
// unselected, and year 0 leaves the box empty, so partly known dates can be shown.
void frmGameInformation::showDate(qint64 date)
{
    const int day = static_cast<int>(date & 255);
    const int month = static_cast<int>((date / 256) & 255);
    const qint64 year = date / 65536;
    combo(DayList)->setCurrentIndex(day > 0 && day <= 31 ? day - 1 : -1);
    combo(MonthList)->setCurrentIndex(month > 0 && month <= 12 ? month - 1 : -1);
    textBox(YearBox)->setText(year != 0 ? QString::number(year) : QString());
}

void frmGameInformation::cmdAdd_Click(int index)
{
    // The button's index selects the table, so the order must match the button numbers. Black and
    // White both add to the players.
    static constexpr ReferenceTable tables[] = {ReferenceTable::Events, ReferenceTable::Sites,
                                                ReferenceTable::Players, ReferenceTable::Players,
                                                ReferenceTable::Results};
    if (index < 0 || index >= static_cast<int>(std::size(tables))) return;

    // The record editor hands its fields back in slots 1 onwards, over this dialog's own
    // values; they are put back, so that a player list without a selection still holds its
    // player when the dialog closes. Only the new row is taken from the addition.
    RecordBuffer& buffer = m_context.buffer;
    const RecordBuffer saved = buffer;
    const std::optional<qint64> key =
        frmReferenceList::runAddition(m_context, tables[static_cast<std::size_t>(index)], this);
    // Read before the next line restores the buffer, which puts this dialog's own event text back
    // into slot 1.
    const QVariant description = buffer[1];
    buffer = saved;
    // Without a key no row was added; the slots are already restored and the lists stay as they
    // are.
    if (!key) return;

    switch (index) {
    case AddEvent:
        // The key is not needed here, because text lists select by the description in their slot.
        buffer[1] = description;
        RefreshEvents();
        break;
    case AddSite:
        buffer[2] = description;
        RefreshSites();
        break;
    case AddBlack:
    case AddWhite:
        // RefreshPlayers rebuilds both lists from the slots. The current choices are stored first,
        // since otherwise adding a Black player would also undo a White player chosen but not yet
        // confirmed.
        if (combo(BlackList)->currentIndex() >= 0) buffer[5] = combo(BlackList)->currentData();
        if (combo(WhiteList)->currentIndex() >= 0) buffer[6] = combo(WhiteList)->currentData();
        // Written after the current choices, so that the new player replaces the old one on the
        // side whose button was pressed.
        buffer[index == AddBlack ? 5 : 6] = *key;
        RefreshPlayers();
        break;
    case AddResult:
        buffer[7] = description;
        RefreshResults();
        break;
    default:
        break;
    }
}

// The reverse of the filling in the constructor. Only confirm calls it, so after Cancel the slots
// do not carry the values typed here.
void frmGameInformation::writeSlots()
{
    RecordBuffer& buffer = m_context.buffer;
    buffer[1] = combo(EventList)->currentText();
    buffer[2] = combo(SiteList)->currentText();

    bool numeric = false;
    // An empty box does not convert and gives year 0, which showDate shows as an empty box again.
    const int typed = textBox(YearBox)->text().trimmed().toInt(&numeric);
    const int year = numeric && typed >= 0 && typed <= MaxYear ? typed : 0;
    // No selection is index -1 and so adds 0, the mark for an unknown day or month. The largest
    // result, 31 + 256 * 12 + 65536 * 32767 = 2147421215, still fits in a 32-bit int.
    buffer[3] =
        (combo(DayList)->currentIndex() + 1) + 256 * (combo(MonthList)->currentIndex() + 1) + 65536 * year;

    buffer[4] = textBox(RoundBox)->text();
    // Without a selection the slot keeps the id it had, so a player who is not specified, or whom
    // the list does not contain, survives OK.
    if (combo(BlackList)->currentIndex() >= 0) buffer[5] = combo(BlackList)->currentData();
    if (combo(WhiteList)->currentIndex() >= 0) buffer[6] = combo(WhiteList)->currentData();
    buffer[7] = combo(ResultList)->currentText();
    buffer[8] = textBox(NotesBox)->text();
}

// Shared by the OK button and the window's close button. The slots are filled before accept() ends
// the dialog, as the caller reads them right afterwards.
void frmGameInformation::confirm()
{
    m_context.buffer.cancelled = false;
    writeSlots();
    accept();
}

void frmGameInformation::cancel()
{
    m_context.buffer.cancelled = true;
    // Calls the base class directly, because this class's own reject() leads back here and would
    // recurse without end.
    QDialog::reject();
}

// QDialog calls this for Escape, which thereby sets the cancelled flag just as the Cancel button
// does.
void frmGameInformation::reject()
{
    cancel();
}

void frmGameInformation::closeEvent(QCloseEvent* event)
{
    // The window's close button counts as OK.
    confirm();
    // The base class handler is not called: QDialog's would go through reject() and turn the
    // confirmed input into a cancel.
    event->accept();
}

// Backspace in a list takes its selection away, which the mouse cannot do once a line is chosen.
// Returning true ends the handling of the key there; other events go on as usual.
bool frmGameInformation::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Backspace) {
        if (auto* list = qobject_cast<QComboBox*>(watched)) {
            list->setCurrentIndex(-1);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Expects the slots to be filled already. It returns after the dialog has closed, with the outcome
// in the buffer and its cancelled flag.
void showGameInformation(AppContext& context, QWidget* parent)
{
    frmGameInformation dialog(context, parent);
    showModal(dialog);
}

// The whole round trip: document to slots, dialog, slots to document. It returns false after a
// cancel, in which case nothing is applied to the document.
bool editGameInformation(AppContext& context, GameDocument& document, QWidget* parent)
{
    fillInformationSlots(context.buffer, document);
    showGameInformation(context, parent);
    if (context.buffer.cancelled) return false;
    applyInformationSlots(context, document);
    return true;
}

} // namespace cb
