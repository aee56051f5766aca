#pragma once

#include "boardview.h"
#include "childwindow.h"
#include "gamedocument.h"
#include "gamelistener.h"
#include "gamewindowhooks.h"
#include "variationchooser.h"

#include <QTimer>

#include <functional>

class QLabel;

namespace cb {

class MoveTextBox;
class OpeningExplorer;

// The game window: one game shown on a board of square pictures with the move text beside
// or below it. Every change to the game is an operation of its GameDocument; the window draws
// the document, turns clicks and keys into its operations and hands values to its dialogs
// (information, board editor, annotation, variation chooser) through the record buffer.
//
// Opening reads the game number from slot 0 of the record buffer: -1 (or nothing) for a new
// game, otherwise a stored game that the load hook reads, at the entry mark in slot 1.
//
// Game > "Opening E&xplorer" (selection 10) shows or hides the opening explorer beside the move
// text (OpeningExplorer), which follows the board; the choice is kept under [Settings]
// OpeningExplorer and new windows open with it. The window's status note (the main window's
// status line, beside the status text) names the opening of the line that leads to the board's
// position: the deepest named position from the start to the current entry.
class frmGame : public ChildWindow, private GameListener, private VariationChooser {
    Q_OBJECT

public:
    static constexpr int HelpTopic = 108;
    static constexpr int ReplayInterval = 1000; // milliseconds per move
    // The smallest outer size; a smaller window snaps back to SnapTwips.
    static constexpr int MinimumTwips = 2000;
    static constexpr int SnapTwips = 2200;
    // A new window's board squares in pixels, and the width of its move text in characters.
    static constexpr int NewWindowSquare = 48;
    static constexpr int NewWindowPaneCharacters = 34;
    // The move text beside the board of a window that opens in the main window: this many
    // average characters when there is room, never fewer than NewWindowPaneCharacters.
    static constexpr int OpeningPaneCharacters = 44;
    // The size the user last gave a game window, inside its frame, in twips ([Settings]).
    static constexpr const char* WidthSetting = "GameWindowWidth";
    static constexpr const char* HeightSetting = "GameWindowHeight";

    // Selections of ProcessMenuSelection handled by the window itself (the document's own
    // are in gamecommand).
    enum Selection {
        Information = 0,
        Save = 1,
        Export = 2,
        ExportWebPage = 161,
        ExportGameFile = 162,
        ColourMonochrome = 102,
        EditBoard = 103,
        Annotate = 129,
        FindPosition = 140,
        FindRunUp = 141,
        FindMask = 142,
        FindSimilar = 143,
        FromThisPosition = 145,
        ToThisPosition = 146,
        Undo = 7,
        Redo = 8,
        ToggleOpeningExplorer = 10,
    };
    // The settings key of the explorer's choice ("Shown" or "Hidden").
    static constexpr const char* ExplorerSetting = "OpeningExplorer";
    // How many changes Undo can take back.
    static constexpr int UndoLevels = 200;

    // context is not owned and must outlive the window.
    explicit frmGame(AppContext& context, GameWindowHooks hooks = {}, QWidget* parent = nullptr);
    ~frmGame() override;

    // The factory the main window registers for ChildKind::Game.
    static std::function<ChildWindow*(AppContext&)> factory(GameWindowHooks hooks);

    GameDocument& document() { return m_doc; }
    const GameDocument& document() const { return m_doc; }

    // Runs the command, then sets the status line to "Ready", unless the command said its
    // result there (keepStatus).
    void ProcessMenuSelection() override;
    // A new game window opens at the size the user last gave one (GameWindowWidth and
    // GameWindowHeight), as far as the room allows; before any, it takes the room's height, so
    // that the board fills most of the main window, with a move text of OpeningPaneCharacters
    // beside it (the board shrinks where the room is too narrow for both).
    QSize openingSize(QSize room) const override;
    // Keeps the size for the next game window.
    void resizedByUser(QSize inside) override;
    // Called by a command that has put its result on the status line ("Game #12 saved as #40"):
    // the running command then ends without "Ready" over it.
    void keepStatus() { m_keepStatus = true; }
    // Undo and Redo while there is something to undo or redo.
    bool isCommandEnabled(int code) const override;
    // The window's game on paper, through the print hook.
    bool canPrint() const override { return static_cast<bool>(m_hooks.print); }
    void print(bool preview) override;
    // The opening explorer's item is ticked while the explorer is shown.
    std::optional<bool> isCommandChecked(int code) const override;
    // "Opening: NAME" for the opening of the line to the board's position; empty for none.
    QString statusNote() const override;
    // Gives the focus to the move text, whose caret is never shown; only while the window is
    // visible and, inside the main window, the active child.
    void HideCursor() override;
    // A modified game asks "Save game changes?" (Yes, No, Cancel) while the session is
    // interactive; Yes saves, and a save that fails keeps the window open; Cancel keeps it
    // open and stops a closing main window.
    bool queryClose() override;

    void UpdateCaption();
    // Lays the window out for its size (also on every resize).
    void Form_Resize();
    void DrawSquare(int viewIndex, PieceCode code);
    void RedrawAll();
    void RedrawChanged();
    // A click on the square with that view index.
    void imgBoard_Click(int viewIndex);

    // The game information dialog, the board editor and the annotation dialog, each with its
    // hand-over through the record buffer.
    void showInformation();
    void editBoard();
    void annotate();

    // Shows or hides the opening explorer and keeps the choice in the settings file.
    void setExplorerShown(bool shown);
    bool explorerShown() const { return m_explorerShown; }
    OpeningExplorer& openingExplorer() { return *m_explorer; }
    // What the explorer's choices do: a move played as its two board clicks would play it, and
    // a games list of the games of a move, each opening at this position.
    void playExplorerMove(int from, int to);
    void openGamesOfMove(int from, int to);

    bool monochrome() const { return m_view.monochrome(); }
    int squareSize() const { return m_view.squareSize(); }
    BoardView& boardView() { return m_view; }
    MoveTextBox& moveTextBox() { return *m_txtMoves; }
    const QTimer& replayTimer() const { return m_timReplay; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    // GameListener
    void squaresChanged() override;
    void allSquaresChanged() override;
    void moveTextChanged() override;
    void highlightChanged() override;
    void captionChanged() override;
    void hideCaret() override;
    void replayStateChanged(bool running) override;
    void undoStateChanged() override;
    // VariationChooser: the modal "Select Variation" dialog.
    int chooseVariation(const std::vector<std::string>& choices) override;

    BoardLook look() const;
    void setStatus(const QString& text);
    void showSelection();
    QWidget* outerWindow();
    void loadFromBuffer();
    // The board's position changed: the status note and the explorer follow.
    void positionChanged();

    GameWindowHooks m_hooks;
    GameDocument m_doc;
    BoardView m_view;
    MoveTextBox* m_txtMoves = nullptr;
    OpeningExplorer* m_explorer = nullptr;
    bool m_explorerShown = false;
    QString m_statusNote;
    QTimer m_timReplay;
    bool m_keepStatus = false;
};

} // namespace cb
