#pragma once

#include "fromtoposition.h"

#include <QDialog>
#include <QString>

#include <optional>

class QLabel;
class QListWidget;
class QPushButton;

namespace cb {

class RecordBuffer;
struct AppContext;

// The result window of From this position and To this position: one line per occurrence of
// the position in a stored game, ordered by the move, then the entry and the line's text,
// and a summary of how often each move was played below the list (shown only when a move was
// played). Moves are written in standard numbers, whatever the game window's notation.
//
// Opening reads the position's "Games" bytes from slot 0 of the record buffer and the side to
// move from slot 1, builds the list, and leaves -1 (no game to open) in slot 0. A double click
// on a line puts the line's game number into slot 0 and its entry mark (one
// character whose code is the entry after which the position stands) into slot 1 and closes
// the window; Done, the default button, closes it leaving -1.
class frmFromToPosition : public QDialog {
    Q_OBJECT

public:
    // The game window's topic, as for the game window's other dialogs.
    static constexpr int HelpTopic = 108;
    // The design size, in twips.
    static constexpr int WidthTwips = 7800;
    static constexpr int HeightTwips = 5400;

    // context is not owned and must outlive the window. The window stands with its top-left
    // corner at the top-left corner of anchor (the game window's move text; none: centred),
    // moved left and up as far as needed to keep it whole on the screen.
    frmFromToPosition(AppContext& context, FromToKind kind, QWidget* anchor, QWidget* parent);

    // The engine's message when the list could not be built; the window then shows nothing.
    const std::optional<QString>& loadError() const { return m_error; }
    const FromToList& fromToList() const { return m_list; }

    QListWidget& lstGames() { return *m_lstGames; }
    QLabel& lblSummary() { return *m_lblSummary; }
    QPushButton& cmdDone() { return *m_cmdDone; }

    // What a double click on line `row` does.
    void openLine(int row);

private:
    void load(AppContext& context, FromToKind kind);
    void place(QWidget* anchor);

    RecordBuffer& m_buffer;
    FromToList m_list;
    std::optional<QString> m_error;
    QListWidget* m_lstGames = nullptr;
    QLabel* m_lblSummary = nullptr;
    QPushButton* m_cmdDone = nullptr;
};

} // namespace cb
