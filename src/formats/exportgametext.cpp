#include "exportgametext.h"

#include "boardstring.h"
#include "checkerfont.h"
#include "datenumber.h"
#include "fen.h"
#include "movegen.h"
#include "squares.h"

#include <algorithm>

namespace cb {

namespace {

constexpr const char* LineEnd = "\r\n";
constexpr std::size_t StandardLineLength = 80;

bool isBlank(const std::string& text)
{
    return text.find_first_not_of(' ') == std::string::npos;
}

// Every line end of a text (CR LF, a lone CR or LF) as CR LF, the file's line end.
std::string withFileLineEnds(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 8);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            out += LineEnd;
        } else {
            out += text[i];
        }
    }
    return out;
}

class HeaderWriter {
public:
    explicit HeaderWriter(bool pdnStyle) : m_pdnStyle(pdnStyle) {}
    // A tag pair [Tag "value"] in PDN style, the label directly followed by the value otherwise.
    void line(const char* tag, const char* label, const std::string& value)
    {
        if (m_pdnStyle)
            m_text += std::string("[") + tag + " \"" + pdnTagValue(value) + "\"]";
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
    if (pdnStyle && !isBlank(game.site)) header.line("Site", "", game.site);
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

// A diagram in PDN style: every line an escape line ("%" first), which a reader passes over,
// so the game reads back as it was written whatever glyphs the diagram holds.
std::string diagramText(const Board& board, const CheckerFont& font, bool pdnStyle)
{
    const std::string diagram = BoardString(board, font);
    if (!pdnStyle) return diagram;
    std::string out;
    out.reserve(diagram.size() + 12);
    bool lineStart = true;
    for (char c : diagram) {
        if (lineStart) out += '%';
        out += c;
        lineStart = c == '\n';
    }
    return out;
}

// The move text, token by token, each followed by one blank. With a line length, a token that
// would pass it starts a new line (a longer token stands on a line of its own), and no line
// ends in a blank.
class MoveTextWriter {
public:
    MoveTextWriter(std::string& out, std::size_t lineLength) : m_out(out), m_lineLength(lineLength)
    {
        const std::size_t lastLineEnd = m_out.rfind('\n');
        m_lineStart = lastLineEnd == std::string::npos ? 0 : lastLineEnd + 1;
    }

    void token(std::string_view text)
    {
        place(text);
        m_out += ' ';
    }
    // A token followed by the line end: the last one, or a line comment.
    void tokenEndingLine(std::string_view text)
    {
        place(text);
        m_out += LineEnd;
        m_lineStart = m_out.size();
    }
    // Ends the line here (after a line comment, before a diagram).
    void endLine()
    {
        if (m_lineLength != 0 && !m_out.empty() && m_out.back() == ' ') m_out.pop_back();
        m_out += LineEnd;
        m_lineStart = m_out.size();
    }
    // Text of whole lines, such as a diagram, at the start of a line.
    void lines(const std::string& text)
    {
        m_out += text;
        m_lineStart = m_out.size();
    }

private:
    void place(std::string_view text)
    {
        if (m_lineLength != 0) {
            const std::size_t firstLine = std::min(text.find('\r'), text.size());
            const std::size_t used = m_out.size() - m_lineStart;
            if (used > 0 && used + firstLine > m_lineLength) endLine();
        }
        m_out += text;
        if (const std::size_t lastLineEnd = text.rfind('\n'); lastLineEnd != std::string_view::npos)
            m_lineStart = m_out.size() - (text.size() - lastLineEnd - 1);
    }

    std::string& m_out;
    std::size_t m_lineLength;
    std::size_t m_lineStart = 0;
};

// Whether a line of the comment after its first begins with "[" (after blanks): in braces such
// a line could stand where a reader that closes an open comment before the next game's tag
// pairs sees that game begin.
bool hasLineStartingWithBracket(const std::string& comment)
{
    for (std::size_t end = comment.find_first_of("\r\n"); end != std::string::npos;
         end = comment.find_first_of("\r\n", end + 1)) {
        const std::size_t next = comment.find_first_not_of(" \t\r\n", end + 1);
        if (next != std::string::npos && comment[next] == '[') return true;
    }
    return false;
}

// A comment that reads back as written: in braces, its line breaks as line ends; one holding
// a "}", which would close the braces, or a line that begins with "[", as line comments, one for
// each of its lines.
void writeComment(MoveTextWriter& writer, const std::string& comment)
{
    if (comment.find('}') == std::string::npos && !hasLineStartingWithBracket(comment)) {
        writer.token("{" + withFileLineEnds(comment) + "}");
        return;
    }
    std::size_t start = 0;
    for (;;) {
        std::size_t end = comment.find_first_of("\r\n", start);
        writer.tokenEndingLine(";" + comment.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return;
        if (comment[end] == '\r' && end + 1 < comment.size() && comment[end + 1] == '\n') ++end;
        start = end + 1;
    }
}

bool isStrengthMark(char c)
{
    return c == '!' || c == '?';
}

// A marker as the reader takes it back: a run of "!" and "?" glued to the move is read as a
// marker only up to two characters, so a longer run, or one after a glyph ("$14!"), is written
// as a strength in parentheses ("11-15(!?!!!)"); glyphs and anything else stay as they are.
std::string pdnMarker(const std::string& marker)
{
    std::string out;
    for (std::size_t i = 0; i < marker.size();) {
        if (!isStrengthMark(marker[i])) {
            out += marker[i++];
            continue;
        }
        const std::size_t start = i;
        while (i < marker.size() && isStrengthMark(marker[i])) ++i;
        const std::string run = marker.substr(start, i - start);
        out += start == 0 && run.size() <= 2 ? run : "(" + run + ")";
    }
    return out;
}

// The move number written before a ply, or nothing: every Black ply counted from a Black first
// mover gets its number, from a White first mover the first ply gets "1..." and every Black
// ply its number.
std::string moveNumber(int ply, bool whiteFirst)
{
    if (whiteFirst && ply == 1) return "1...";
    if (!whiteFirst && ply % 2 != 0) return std::to_string((ply + 1) / 2) + ".";
    if (whiteFirst && ply % 2 == 0) return std::to_string((ply + 2) / 2) + ".";
    return {};
}

} // namespace

std::string pdnTagValue(std::string_view value)
{
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c == '\r' || c == '\n' || c == '\0') {
            if (c == '\r' && i + 1 < value.size() && value[i + 1] == '\n') ++i;
            out += ' ';
            continue;
        }
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

std::string pdnMoveText(const Position& before, int fromStandard, int toStandard)
{
    MoveList list;
    generateMoves(before, list);
    for (const Move& move : list) {
        if (move.from != fromStandard || move.to != toStandard) continue;
        if (!move.isCapture()) break;
        std::string text = std::to_string(fromStandard);
        for (int i = 0; i < move.landingCount; ++i) text += "x" + std::to_string(move.landings[i]);
        return text;
    }
    return std::to_string(fromStandard) + "-" + std::to_string(toStandard);
}

std::vector<MoveToken> moveTokens(const GameExportInput& game, bool numbers)
{
    const bool whiteFirst = game.start && game.start->side == SideWhite;
    int deepest = 1;
    for (const ExportMove& move : game.moves) deepest = std::max(deepest, move.level);
    // ply[level]: the ply of the next move at that level; a variation starts at the ply of the
    // move it replaces.
    std::vector<int> ply(static_cast<std::size_t>(deepest) + 1, 1);

    std::vector<MoveToken> tokens;
    tokens.reserve(game.moves.size() + 8);
    for (std::size_t i = 0; i < game.moves.size(); ++i) {
        const int level = std::max(game.moves[i].level, 1);
        if (i > 0 && level > game.moves[i - 1].level) {
            tokens.push_back({MoveToken::Kind::OpenVariation, i, {}});
            ply[level] = ply[level - 1] - 1;
        }
        tokens.push_back(
            {MoveToken::Kind::Move, i, numbers ? moveNumber(ply[level], whiteFirst) : std::string()});
        ++ply[level];
        const int nextLevel = i + 1 == game.moves.size() ? 1 : game.moves[i + 1].level;
        if (level > 1 && level > nextLevel)
            for (int k = level; k >= std::max(nextLevel + 1, 2); --k)
                tokens.push_back({MoveToken::Kind::CloseVariation, i, {}});
    }
    return tokens;
}

std::string exportGameText(const GameExportInput& game, const GameExportOptions& options,
                           const CheckerFont& font)
{
    const bool pdnStyle = options.pdnStyle || options.standardForm;
    const bool numbers = options.includeMoveNumbers || options.standardForm;
    const bool board = options.includeBoard && !options.standardForm;
    std::string text = header(game, pdnStyle);
    if (!text.empty()) text += LineEnd;

    if (game.start && !options.standardForm) {
        const std::string diagram = BoardString(game.start->toBoard(), font);
        if (!pdnStyle)
            text += diagram;
        else if (diagram.find('}') == std::string::npos)
            // A comment before the first move, which the reader drops.
            text += std::string("{") + LineEnd + diagram + "}" + LineEnd;
        else
            text += diagramText(game.start->toBoard(), font, true);
    }

    const std::string result =
        pdnStyle ? game.fundamentalResult : (isBlank(game.result) ? std::string() : game.result);

    // A PDN game ends with its result token even without moves (a problem position), or the
    // text would not import again.
    if (game.moves.empty() && pdnStyle) text += result + LineEnd;

    MoveTextWriter writer(text, options.standardForm ? StandardLineLength : 0);
    const std::vector<MoveToken> tokens = moveTokens(game, numbers);
    for (std::size_t t = 0; t < tokens.size(); ++t) {
        const MoveToken& token = tokens[t];
        const ExportMove& move = game.moves[token.move];
        switch (token.kind) {
        case MoveToken::Kind::OpenVariation:
            writer.token("(");
            continue;
        case MoveToken::Kind::CloseVariation:
            writer.token(")");
            break;
        case MoveToken::Kind::Move:
            // A move number is written with its move as one token, so no line ends between them.
            writer.token((token.number.empty() ? token.number : token.number + ' ') + move.text +
                         (pdnStyle ? pdnMarker(move.marker) : move.marker));
            if (!move.comment.empty()) {
                if (pdnStyle)
                    writeComment(writer, move.comment);
                else
                    writer.token("{" + move.comment + "}");
            }
            break;
        }
        // A move and the variations it closes make one group; what follows the move comes after it.
        if (t + 1 < tokens.size() && tokens[t + 1].kind == MoveToken::Kind::CloseVariation) continue;
        const bool last = token.move + 1 == game.moves.size();
        if (last) {
            // An informal game without a result ends with the blank after its last move.
            if (result.empty())
                text += LineEnd;
            else
                writer.tokenEndingLine(result);
        }
        if (move.current && board) {
            if (!last) writer.endLine();
            writer.lines(diagramText(game.currentBoard, font, pdnStyle));
        }
    }
    return text;
}

} // namespace cb
