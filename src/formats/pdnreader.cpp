#include "pdnreader.h"

#include "fen.h"
#include "pdngamesink.h"
#include "position.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace cb {

namespace {

constexpr int EndOfText = -1;

// Thrown inside the reader only; readGame turns it into its result.
struct ParseFailure {
    PdnError error;
};

constexpr std::string_view SymbolCharacters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_+#=:-/";

constexpr std::array<bool, 256> makeSymbolTable()
{
    std::array<bool, 256> table{};
    for (char c : SymbolCharacters) table[static_cast<unsigned char>(c)] = true;
    return table;
}
constexpr std::array<bool, 256> SymbolTable = makeSymbolTable();

bool isSymbolCharacter(char c)
{
    return SymbolTable[static_cast<unsigned char>(c)];
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool startsSymbol(int c)
{
    return isDigit(static_cast<char>(c)) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool isNumber(std::string_view text)
{
    if (text.empty()) return false;
    for (char c : text)
        if (!isDigit(c)) return false;
    return true;
}

bool isGameResult(std::string_view text)
{
    return text == "1-0" || text == "0-1" || text == "1/2-1/2" || text == "*";
}

// Tag names compare without regard to case; upper is given in capitals.
bool sameName(std::string_view name, std::string_view upper)
{
    if (name.size() != upper.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c != upper[i]) return false;
    }
    return true;
}

std::string_view trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

bool isAscii(std::string_view text)
{
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// Well-formed UTF-8: no stray continuation bytes, no overlong forms, no surrogates, nothing
// above U+10FFFF.
bool isValidUtf8(std::string_view text)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int length = 0;
        std::uint32_t code = 0;
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
            code = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            code = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            code = c & 0x07;
        } else {
            return false;
        }
        if (end - p < length) return false;
        for (int i = 1; i < length; ++i) {
            if ((p[i] & 0xC0) != 0x80) return false;
            code = (code << 6) | (p[i] & 0x3F);
        }
        if ((length == 3 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) ||
            (length == 4 && (code < 0x10000 || code > 0x10FFFF)))
            return false;
        p += length;
    }
    return true;
}

} // namespace

PdnReader::PdnReader(std::string_view bytes) : m_bytes(bytes)
{
    if (m_bytes.substr(0, 3) == "\xEF\xBB\xBF") m_next = 3;
    m_latin1 = !isValidUtf8(m_bytes);
}

// ---- characters -----------------------------------------------------------------------------

void PdnReader::fetchLine()
{
    if (m_endOfFile) return;
    if (m_next >= m_bytes.size()) {
        m_endOfFile = true;
        return;
    }
    const char* data = m_bytes.data();
    const std::size_t size = m_bytes.size();
    std::size_t end = m_next;
    while (end < size && data[end] != '\n' && data[end] != '\r') ++end;
    m_pos = m_next;
    m_lineEnd = end;
    if (end < size && data[end] == '\r' && end + 1 < size && data[end + 1] == '\n')
        m_next = end + 2;
    else
        m_next = end < size ? end + 1 : size;
    ++m_lineCount;
}

int PdnReader::peek()
{
    if (m_pos > m_lineEnd) fetchLine();
    if (m_endOfFile) return EndOfText;
    return m_pos == m_lineEnd ? '\r' : static_cast<unsigned char>(m_bytes[m_pos]);
}

void PdnReader::skipBlanks()
{
    const char* data = m_bytes.data();
    for (;;) {
        if (m_pos > m_lineEnd) {
            fetchLine();
            if (m_endOfFile) return;
        }
        while (m_pos < m_lineEnd && (data[m_pos] == ' ' || data[m_pos] == '\t')) ++m_pos;
        if (m_pos < m_lineEnd) return;
        ++m_pos; // the carriage return that ends the line
    }
}

// ---- tokens ---------------------------------------------------------------------------------

// Reads up to the closing character, which is taken too; the end of the file also ends the text.
// A text inside one line is a view into the file; one that spans lines is gathered with a
// carriage return for every line end.
std::string_view PdnReader::readDelimited(char close)
{
    const char* data = m_bytes.data();
    const std::size_t start = m_pos;
    if (const void* found = std::memchr(data + m_pos, close, m_lineEnd - m_pos)) {
        const std::size_t at = static_cast<const char*>(found) - data;
        m_pos = at + 1;
        return m_bytes.substr(start, at - start);
    }
    m_gathered.assign(data + start, m_lineEnd - start);
    m_gathered += '\r';
    m_pos = m_lineEnd + 1;
    for (;;) {
        fetchLine();
        if (m_endOfFile) return m_gathered;
        if (const void* found = std::memchr(data + m_pos, close, m_lineEnd - m_pos)) {
            const std::size_t at = static_cast<const char*>(found) - data;
            m_gathered.append(data + m_pos, at - m_pos);
            m_pos = at + 1;
            return m_gathered;
        }
        m_gathered.append(data + m_pos, m_lineEnd - m_pos);
        m_gathered += '\r';
        m_pos = m_lineEnd + 1;
    }
}

// Reads the next token, or leaves an unrecognised character unread and returns false. At the
// end of the file the token is EndOfFile, which every parser step refuses with its own error.
bool PdnReader::tryReadToken(Token& token)
{
    if (m_bracketPushedBack) {
        m_bracketPushedBack = false;
        token = {PdnTokenKind::OpenBracket, "[", m_lineCount};
        return true;
    }
    skipBlanks();
    token.line = m_lineCount;
    const int c = peek();
    const char* data = m_bytes.data();
    switch (c) {
    case EndOfText:
        token.kind = PdnTokenKind::EndOfFile;
        token.text = {};
        return true;
    case '"':
        ++m_pos;
        token.kind = PdnTokenKind::String;
        token.text = readDelimited('"');
        break;
    case '.':
    case '*':
    case '[':
    case ']':
    case '(':
    case ')':
    case '<':
    case '>': {
        static constexpr std::string_view Singles = ".*[]()<>";
        static constexpr PdnTokenKind Kinds[] = {
            PdnTokenKind::Period,       PdnTokenKind::Asterisk,        PdnTokenKind::OpenBracket,
            PdnTokenKind::CloseBracket, PdnTokenKind::OpenParenthesis, PdnTokenKind::CloseParenthesis,
            PdnTokenKind::OpenAngle,    PdnTokenKind::CloseAngle};
        token.kind = Kinds[Singles.find(static_cast<char>(c))];
        token.text = m_bytes.substr(m_pos, 1);
        ++m_pos;
        break;
    }
    case '$': {
        const std::size_t start = m_pos++;
        while (m_pos < m_lineEnd && isDigit(data[m_pos])) ++m_pos;
        token.kind = PdnTokenKind::AnnotationGlyph;
        token.text = m_bytes.substr(start, m_pos - start);
        break;
    }
    case ';':
        ++m_pos;
        token.kind = PdnTokenKind::Comment;
        token.text = m_bytes.substr(m_pos, m_lineEnd - m_pos);
        m_pos = m_lineEnd + 1; // the carriage return is taken too
        break;
    case '{':
        ++m_pos;
        token.kind = PdnTokenKind::Comment;
        token.text = readDelimited('}');
        break;
    default: {
        if (!startsSymbol(c)) return false;
        // A symbol never spans lines: the carriage return is no symbol character.
        const std::size_t start = m_pos;
        while (m_pos < m_lineEnd && isSymbolCharacter(data[m_pos])) ++m_pos;
        token.kind = PdnTokenKind::Symbol;
        token.text = m_bytes.substr(start, m_pos - start);
        m_symbolEnd = m_pos;
        break;
    }
    }
    skipBlanks();
    return true;
}

PdnReader::Token PdnReader::readToken()
{
    Token token;
    if (!tryReadToken(token)) {
        m_haveFailedToken = false;
        throw ParseFailure{{"Unrecognised character", PdnError::Base}};
    }
    return token;
}

PdnReader::Token PdnReader::readTokenSkippingComments()
{
    Token token = readToken();
    while (token.kind == PdnTokenKind::Comment) token = readToken();
    return token;
}

// Used only to move past a failed game: an unrecognised character is skipped.
PdnReader::Token PdnReader::readLenientToken()
{
    Token token;
    while (!tryReadToken(token)) ++m_pos;
    return token;
}

bool PdnReader::atEnd()
{
    if (m_bracketPushedBack) return false;
    for (;;) {
        skipBlanks();
        const int c = peek();
        if (c == EndOfText) return true;
        if (c != '{' && c != ';') return false;
        Token comment;
        tryReadToken(comment);
    }
}

// ---- parsers --------------------------------------------------------------------------------

namespace {

[[noreturn]] void raise(std::string message, int number = PdnError::Base, bool fatal = false)
{
    throw ParseFailure{{std::move(message), number, fatal}};
}

int expected(PdnTokenKind kind)
{
    return PdnError::Base + static_cast<int>(kind);
}

// An error of the sink ends the game like a parse error.
void check(const SinkError& error)
{
    if (error) raise(error->message, PdnError::Base, error->fatal);
}

} // namespace

std::string_view PdnReader::toUtf8(std::string_view text)
{
    if (!m_latin1 || isAscii(text)) return text;
    m_converted.clear();
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            m_converted += c;
        } else {
            m_converted += static_cast<char>(0xC0 | (byte >> 6));
            m_converted += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return m_converted;
}

void PdnReader::setTag(std::string_view name, std::string_view rawValue)
{
    const std::string_view value = toUtf8(rawValue);
    if (sameName(name, "EVENT")) {
        m_event = value;
    } else if (sameName(name, "SITE")) {
        m_site = value;
    } else if (sameName(name, "DATE")) {
        m_date = value;
    } else if (sameName(name, "ROUND")) {
        m_round = value;
    } else if (sameName(name, "BLACK")) {
        m_black = value;
    } else if (sameName(name, "WHITE")) {
        m_white = value;
    } else if (sameName(name, "RESULT")) {
        if (!isGameResult(value)) raise("Invalid result", expected(PdnTokenKind::String));
        m_result = value;
    } else if (sameName(name, "SETUP")) { // also the "Setup" of real files
        m_setUp = value;
    } else if (sameName(name, "FEN")) {
        m_fen = value;
    }
}

PdnReader::Token PdnReader::readTagSection()
{
    m_phase = Phase::Tags;
    Token token = readTokenSkippingComments();
    while (token.kind == PdnTokenKind::OpenBracket) {
        m_tagOpenLine = token.line;
        m_failedAt = token;
        Token name = readTokenSkippingComments();
        m_failedAt = name;
        if (name.kind != PdnTokenKind::Symbol) raise("Missing tag name", expected(PdnTokenKind::Symbol));
        Token value = readTokenSkippingComments();
        m_failedAt = value;
        if (value.kind != PdnTokenKind::String) raise("Missing tag value", expected(PdnTokenKind::String));
        setTag(name.text, value.text);
        Token close = readTokenSkippingComments();
        m_failedAt = close;
        if (close.kind != PdnTokenKind::CloseBracket)
            raise("Missing right bracket", expected(PdnTokenKind::CloseBracket));
        token = readTokenSkippingComments();
        m_failedAt = token;
    }
    m_phase = Phase::MoveText;
    return token;
}

// A game with tags SetUp (or Setup) and FEN starts from that position, so that its moves can be
// entered; a SetUp of "0" says the FEN is not meant. A FEN alone also sets the game up, as the
// ballot files write it.
void PdnReader::startPosition(PdnGameSink& sink)
{
    if (m_fen.empty() || trimmed(m_setUp) == "0") return;
    Position start;
    if (auto error = parseFen(m_fen, start)) raise("Invalid FEN tag \"" + m_fen + "\": " + *error);
    if (auto error = positionLimitsError(start)) raise("Invalid FEN tag \"" + m_fen + "\": " + *error);
    check(sink.setStartPosition(start));
}

bool PdnReader::isTermination(const Token& token) const
{
    // Without a Result tag any of the four results ends the game; otherwise only the tag's own.
    if (m_result.empty())
        return token.kind == PdnTokenKind::Asterisk ||
               (token.kind == PdnTokenKind::Symbol && isGameResult(token.text));
    if (token.kind == PdnTokenKind::Asterisk) return m_result == "*";
    return token.kind == PdnTokenKind::Symbol && token.text == m_result;
}

// The export writes a move's marker directly after it ("11-15!", "9-14?!"); one or two of "!"
// and "?" glued to the move are read as its marker instead of ending the game.
std::string_view PdnReader::takeGluedMarker()
{
    if (m_pos != m_symbolEnd || m_pos >= m_lineEnd) return {};
    const std::size_t start = m_pos;
    const char* data = m_bytes.data();
    while (m_pos < m_lineEnd && m_pos - start < 2 && (data[m_pos] == '!' || data[m_pos] == '?')) ++m_pos;
    const std::string_view marker = m_bytes.substr(start, m_pos - start);
    if (!marker.empty()) skipBlanks();
    return marker;
}

// A multiple capture written with every landing square (11x18x25) is entered from its first
// square to its last: the board takes a move as its start and final landing square, and the
// first two squares alone are an incomplete capture that the rules refuse. The separator is not
// looked at, since real files write "x" for plain steps and "-" for captures.
void PdnReader::enterMove(PdnGameSink& sink, const Token& move, std::string_view marker)
{
    int squares[2] = {0, 0};
    int runs = 0;
    const std::string_view text = move.text;
    for (std::size_t i = 0; i < text.size();) {
        if (!isDigit(text[i])) {
            ++i;
            continue;
        }
        int value = 0;
        for (; i < text.size() && isDigit(text[i]); ++i)
            if (value < 1000) value = value * 10 + (text[i] - '0');
        squares[runs == 0 ? 0 : 1] = value;
        ++runs;
    }
    const int from = squares[0];
    const int to = runs > 1 ? squares[1] : 0;
    if (from < 1 || from > 32 || to < 1 || to > 32) raise("Invalid move");

    const MoveOutcome outcome = sink.enterMove(from, to);
    check(outcome.error);
    if (!outcome.made) raise("Illegal move (" + std::string(move.text) + ")");
    if (!marker.empty()) check(sink.annotate(marker, ""));
}

PdnReader::Token PdnReader::readMoveText(PdnGameSink& sink, Token token)
{
    int depth = 1;
    bool resultSeen = false;
    while (token.kind == PdnTokenKind::Symbol || isTermination(token)) {
        m_failedAt = token;
        if (isTermination(token)) {
            resultSeen = true;
            if (m_result.empty()) m_resultFromMoveText = token.text;
            break;
        }
        if (isNumber(token.text)) {
            token = readToken();
            m_failedAt = token;
            if (token.kind != PdnTokenKind::Period) raise("Missing period", expected(PdnTokenKind::Period));
            do token = readToken();
            while (token.kind == PdnTokenKind::Period);
            while (token.kind == PdnTokenKind::Comment) token = readToken();
            m_failedAt = token;
        }
        const std::string_view marker =
            token.kind == PdnTokenKind::Symbol ? takeGluedMarker() : std::string_view{};
        enterMove(sink, token, marker);

        token = readToken();
        m_failedAt = token;
        while (token.kind == PdnTokenKind::Comment) {
            // With a marker the comment keeps it; several comments after one move leave the last.
            check(sink.annotate(marker, toUtf8(token.text)));
            token = readToken();
            m_failedAt = token;
        }
        if (token.kind == PdnTokenKind::OpenParenthesis) {
            ++depth;
            check(sink.openVariation());
            token = readToken();
        } else {
            while (token.kind == PdnTokenKind::CloseParenthesis) {
                if (--depth == 0) raise("Extra closing bracket");
                check(sink.closeVariation());
                token = readToken();
                m_failedAt = token;
            }
        }
    }
    m_failedAt = token;
    if (depth > 1) raise(std::to_string(depth - 1) + " closing bracket(s) missing");
    if (!resultSeen) raise("Result not matching");
    return token;
}

std::optional<PdnError> PdnReader::readGame(PdnGameSink& sink)
{
    // Every game starts with empty tag values, so a game never takes a tag from the one before.
    for (std::string* tag : {&m_event, &m_site, &m_date, &m_round, &m_black, &m_white, &m_result, &m_setUp,
                             &m_fen, &m_resultFromMoveText})
        tag->clear();
    m_tagOpenLine = 0;
    m_haveFailedToken = true;
    m_failedAt = {};
    try {
        Token token = readTagSection();
        startPosition(sink);
        readMoveText(sink, token);
        // The information goes last, so a game that fails adds no players, events or sites.
        check(sink.importInformation({m_black, m_white, m_result.empty() ? m_resultFromMoveText : m_result,
                                      m_date, m_event + " - " + m_round, m_site}));
        return std::nullopt;
    } catch (ParseFailure& failure) {
        return std::move(failure.error);
    }
}

// ---- moving past a failed game --------------------------------------------------------------
//
// A failed game is skipped up to the first point where the next game can start: after its own
// result (the Result tag's value; any of the four results when it had none), or before the next
// "[", whichever comes first. A failure inside the tag section first passes the rest of that
// section: tokens of the broken tag pair on its own line and further tag pairs belong to the
// failed game, and the move text starts with the first token outside them. So a broken game
// never leaves its later tags or its moves behind to be read as a game of their own, and a
// following game on the same line as the failed game's result ("0-1[Event ...") is kept.

void PdnReader::skipFailedGame()
{
    if (m_phase == Phase::Tags)
        recoverInTags(m_failedAt, m_haveFailedToken);
    else
        recoverInMoveText(m_failedAt, m_haveFailedToken);
}

void PdnReader::recoverInTags(Token token, bool haveToken)
{
    // Before the game's first tag pair nothing of it has been read: what follows up to the next
    // "[" is stray text, and that "[" starts the game.
    if (m_tagOpenLine == 0) {
        recoverInMoveText(token, haveToken);
        return;
    }
    bool insideTag = true;
    int tagLine = m_tagOpenLine;
    if (!haveToken) token = readLenientToken();
    for (;;) {
        switch (token.kind) {
        case PdnTokenKind::EndOfFile:
            return;
        case PdnTokenKind::OpenBracket:
            insideTag = true;
            tagLine = token.line;
            break;
        case PdnTokenKind::CloseBracket:
            insideTag = false;
            break;
        default:
            if (!insideTag || token.line != tagLine) {
                recoverInMoveText(token, true);
                return;
            }
        }
        token = readLenientToken();
    }
}

void PdnReader::recoverInMoveText(Token token, bool haveToken)
{
    if (!haveToken) token = readLenientToken();
    for (;;) {
        if (token.kind == PdnTokenKind::EndOfFile || isTermination(token)) return;
        if (token.kind == PdnTokenKind::OpenBracket) {
            m_bracketPushedBack = true;
            return;
        }
        token = readLenientToken();
    }
}

} // namespace cb
