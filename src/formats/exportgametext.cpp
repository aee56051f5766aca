#include "exportgametext.h"

#include "boardstring.h"
#include "checkerfont.h"
#include "datenumber.h"
#include "fen.h"

#include <algorithm>

namespace cb {

namespace {

constexpr const char* LineEnd = "\r\n";

bool isBlank(const std::string& text)
{
    return text.find_first_not_of(' ') == std::string::npos;
}

class HeaderWriter {
public:
    explicit HeaderWriter(bool pdnStyle) : m_pdnStyle(pdnStyle) {}
    // A tag pair [Tag "value"] in PDN style, the label directly followed by the value otherwise.
    void line(const char* tag, const char* label, const std::string& value)
    {
        if (m_pdnStyle)
            m_text += std::string("[") + tag + " \"" + value + "\"]";
        else
            m_text += label + value;
        m_text += LineEnd;
    }
    std::string& text() { return m_text; }

private:
    bool m_pdnStyle;
    std::string m_text;
};

std::string header(const GameExportInput& game, bool pdnStyle)
{
    HeaderWriter header(pdnStyle);
    if (!isBlank(game.event)) header.line("Event", "Event:", game.event);
    if (game.date != 0) header.line("Date", "Date:", pdnStyle ? pdnDate(game.date) : writtenDate(game.date));
    if (!isBlank(game.round)) header.line("Round", "Round/Game:", game.round);
    const bool eitherSpecified = game.blackSpecified || game.whiteSpecified;
    if (pdnStyle ? game.blackSpecified : eitherSpecified) header.line("Black", "Black:", game.blackName);
    if (pdnStyle ? game.whiteSpecified : eitherSpecified) header.line("White", "White:", game.whiteName);
    if (pdnStyle)
        header.line("Result", "", game.fundamentalResult);
    else if (!isBlank(game.result))
        header.line("", "Result:", game.result);
    if (!pdnStyle && !isBlank(game.notes)) header.line("", "Notes:", game.notes);
    // The start position travels in the file, so that a set-up game imports again.
    if (pdnStyle && game.start) {
        header.line("SetUp", "", "1");
        header.line("FEN", "", toFen(*game.start));
    }
    return std::move(header.text());
}

// The move number written before a ply, or nothing: every Black ply counted from a Black first
// mover gets its number, from a White first mover the first ply gets "1... " and every Black
// ply its number.
void appendMoveNumber(std::string& text, int ply, bool whiteFirst)
{
    if (whiteFirst && ply == 1)
        text += "1... ";
    else if (!whiteFirst && ply % 2 != 0)
        text += std::to_string((ply + 1) / 2) + ". ";
    else if (whiteFirst && ply % 2 == 0)
        text += std::to_string((ply + 2) / 2) + ". ";
}

} // namespace

std::string exportGameText(const GameExportInput& game, const GameExportOptions& options,
                           const CheckerFont& font)
{
    std::string text = header(game, options.pdnStyle);
    if (!text.empty()) text += LineEnd;

    if (game.start) {
        const std::string diagram = BoardString(game.start->toBoard(), font);
        if (!options.pdnStyle) {
            text += diagram;
        } else if (diagram.find('}') == std::string::npos) {
            // In PDN style the diagram is a comment, which the reader drops before the moves.
            text += std::string("{") + LineEnd + diagram + "}" + LineEnd;
        }
    }

    const std::string result =
        options.pdnStyle ? game.fundamentalResult : (isBlank(game.result) ? std::string() : game.result);
    const bool whiteFirst = game.start && game.start->side == SideWhite;

    int deepest = 1;
    for (const ExportMove& move : game.moves) deepest = std::max(deepest, move.level);
    // ply[level]: the ply of the next move at that level; a variation starts at the ply of the
    // move it replaces.
    std::vector<int> ply(static_cast<std::size_t>(deepest) + 1, 1);

    // A PDN game ends with its result token even without moves (a problem position), or the
    // text would not import again.
    if (game.moves.empty() && options.pdnStyle) text += result + LineEnd;

    for (std::size_t i = 0; i < game.moves.size(); ++i) {
        const ExportMove& move = game.moves[i];
        const int level = std::max(move.level, 1);
        const bool last = i + 1 == game.moves.size();
        if (i > 0 && level > game.moves[i - 1].level) {
            text += "( ";
            ply[level] = ply[level - 1] - 1;
        }
        if (options.includeMoveNumbers) appendMoveNumber(text, ply[level], whiteFirst);
        text += move.text;
        text += move.marker;
        if (!move.comment.empty()) text += " {" + move.comment + "}";
        text += ' ';
        ++ply[level];

        const int nextLevel = last ? 1 : game.moves[i + 1].level;
        if (level > 1 && level > nextLevel)
            for (int k = level; k >= std::max(nextLevel + 1, 2); --k) text += ") ";
        if (last) text += result + LineEnd;
        if (move.current && options.includeBoard) {
            if (!last) text += LineEnd;
            text += BoardString(game.currentBoard, font);
        }
    }
    return text;
}

} // namespace cb
