#include "movetextbox.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>

#include <algorithm>
#include <utility>

namespace cb {

MoveTextBox::MoveTextBox(QWidget* parent) : QPlainTextEdit(parent)
{
    setObjectName(QStringLiteral("txtMoves"));
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByKeyboard);
    setCursorWidth(0);
    setContextMenuPolicy(Qt::NoContextMenu);
    setUndoRedoEnabled(false);
    // A line breaks between words only, never inside a name or a move.
    setWordWrapMode(QTextOption::WordWrap);
    // The highlight is the current move: it must not fade when the focus is elsewhere.
    QPalette p = palette();
    p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Active, QPalette::Highlight));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText,
               p.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(p);
}

void MoveTextBox::setMoveText(const std::string& text)
{
    QString shown = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    m_byteAt.clear();
    if (shown.size() != static_cast<qsizetype>(text.size())) {
        // UTF-16 positions to UTF-8 offsets; a surrogate pair takes two positions and four bytes.
        m_byteAt.reserve(static_cast<std::size_t>(shown.size()) + 1);
        int bytes = 0;
        for (qsizetype i = 0; i < shown.size(); ++i) {
            m_byteAt.push_back(bytes);
            const char16_t c = shown.at(i).unicode();
            if (QChar::isHighSurrogate(c)) {
                m_byteAt.push_back(bytes);
                ++i;
                bytes += 4;
            } else {
                bytes += c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
            }
        }
        m_byteAt.push_back(bytes);
    }
    // Line breaks inside comments would become paragraph breaks, and CR LF a single one, which
    // shifts every later offset: they are shown as blanks, one for one. The byte offsets above
    // are those of the characters as they are, so a separator keeps its three bytes.
    for (QChar& c : shown) {
        if (c == u'\r' || c == u'\n' || c == QChar::ParagraphSeparator || c == QChar::LineSeparator) c = u' ';
    }
    setPlainText(shown);
}

int MoveTextBox::toPosition(int byteOffset) const
{
    if (m_byteAt.empty())
        return std::clamp(byteOffset, 0, static_cast<int>(document()->characterCount() - 1));
    const auto at = std::lower_bound(m_byteAt.begin(), m_byteAt.end(), byteOffset);
    return static_cast<int>(
        std::min(at - m_byteAt.begin(), static_cast<std::ptrdiff_t>(m_byteAt.size() - 1)));
}

int MoveTextBox::toByteOffset(int position) const
{
    if (m_byteAt.empty()) return position;
    return m_byteAt[static_cast<std::size_t>(std::clamp(position, 0, static_cast<int>(m_byteAt.size()) - 1))];
}

void MoveTextBox::highlightBytes(TextSpan span)
{
    QTextCursor cursor(document());
    cursor.setPosition(toPosition(span.end));
    cursor.setPosition(toPosition(span.start), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
    ensureCursorVisible();
}

int MoveTextBox::cursorByteOffset() const
{
    return toByteOffset(textCursor().position());
}

int MoveTextBox::byteOffsetAt(const QPoint& viewportPoint) const
{
    return toByteOffset(cursorForPosition(viewportPoint).position());
}

void MoveTextBox::keyPressEvent(QKeyEvent* event)
{
    using Key = GameDocument::MoveKey;
    static constexpr std::pair<int, Key> moveKeys[] = {
        {Qt::Key_Home, Key::Home},     {Qt::Key_End, Key::End},     {Qt::Key_Left, Key::Left},
        {Qt::Key_Up, Key::Up},         {Qt::Key_Right, Key::Right}, {Qt::Key_Down, Key::Down},
        {Qt::Key_Delete, Key::Delete},
    };
    for (const auto& [code, key] : moveKeys) {
        if (event->key() == code) {
            emit moveKey(key);
            event->accept();
            return;
        }
    }
    if (event->matches(QKeySequence::Copy)) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    // Every other key ends here: nothing typed reaches the text, nothing scrolls by itself.
    event->accept();
}

void MoveTextBox::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    if (event->button() == Qt::LeftButton) emit clickedAt(byteOffsetAt(event->position().toPoint()));
    // The selection is the current move's: a press never starts one of its own.
    event->accept();
}

void MoveTextBox::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
}

void MoveTextBox::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
}

void MoveTextBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) emit doubleClicked();
    event->accept();
}

void MoveTextBox::focusInEvent(QFocusEvent* event)
{
    // The highlight stays as it is, whatever the reason for the focus.
    const QTextCursor keep = textCursor();
    QPlainTextEdit::focusInEvent(event);
    setTextCursor(keep);
}

} // namespace cb
