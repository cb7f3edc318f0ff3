#include "gui/platform/text_box.h"

#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

namespace platform {

TextBox::TextBox(QWidget* parent) : QPlainTextEdit(parent)
{
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Every new text changes the scroll bar's range, so the bar is painted again with it. The
    // bar paints its own background, and so does the box it stands in; yet each of the widgets
    // beneath it (this box's frame, the frame holding the box, the window) would paint its part
    // of the strip first, a frame drawn from a scaled border picture among them, which costs more
    // than the bar. The bar's own holder filling its background stops that at the bar. The bar
    // covers its holder whole, so the screen shows what it showed.
    verticalScrollBar()->parentWidget()->setAutoFillBackground(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
}

void TextBox::insertFromMimeData(const QMimeData* source)
{
    if (m_insertionGuard && !m_dropping && source && source->hasText()) {
        const QTextCursor cursor = textCursor();
        if (!m_insertionGuard(source->text(), false, cursor.selectionStart(), cursor.selectionEnd()))
            return;
    }
    QPlainTextEdit::insertFromMimeData(source);
}

void TextBox::dropEvent(QDropEvent* event)
{
    // Asked before the box begins the drop, where the text is dropped: a drop it refuses leaves
    // the text untouched, not even an empty change.
    const QMimeData* source = event->mimeData();
    const bool moveWithin = (event->source() == this || event->source() == viewport()) &&
                            event->dropAction() == Qt::MoveAction;
    if (m_insertionGuard && source && source->hasText() && !isReadOnly() && !moveWithin) {
        const int at = cursorForPosition(event->position().toPoint()).position();
        if (!m_insertionGuard(source->text(), true, at, at)) {
            event->ignore();
            return;
        }
    }
    m_dropping = true;
    QPlainTextEdit::dropEvent(event);
    m_dropping = false;
}

QString TextBox::text() const
{
    QString t = toPlainText();
    t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return t;
}

void TextBox::setText(const QString& text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    setPlainText(t);
    moveCursor(QTextCursor::Start);
    ensureCursorVisible();
}

int TextBox::toEditorPosition(int textPosition) const
{
    // Each block ends with one editor character for its break, which the text counts as two.
    const QTextDocument* doc = document();
    int text = 0;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        const int len = b.length() - 1;  // without the break
        if (textPosition <= text + len)
            return b.position() + (textPosition - text);
        text += len;
        if (!b.next().isValid())
            return b.position() + len;
        if (textPosition <= text + 1)  // inside the CR LF pair
            return b.position() + len;
        text += 2;
    }
    return 0;
}

int TextBox::fromEditorPosition(int editorPosition) const
{
    const QTextBlock b = document()->findBlock(editorPosition);
    if (!b.isValid())
        return text().size();
    return editorPosition + b.blockNumber();
}

int TextBox::selStart() const
{
    return fromEditorPosition(textCursor().selectionStart());
}

int TextBox::selLength() const
{
    const QTextCursor c = textCursor();
    return fromEditorPosition(c.selectionEnd()) - fromEditorPosition(c.selectionStart());
}

QString TextBox::selText() const
{
    return text().mid(selStart(), selLength());
}

void TextBox::select(int start, int length)
{
    const int total = text().size();
    start = qBound(0, start, total);
    length = qBound(0, length, total - start);
    QTextCursor c(document());
    c.setPosition(toEditorPosition(start));
    c.setPosition(toEditorPosition(start + length), QTextCursor::KeepAnchor);
    setTextCursor(c);
}

void TextBox::setSelStart(int start)
{
    select(start, 0);
}

void TextBox::setSelLength(int length)
{
    select(selStart(), length);
}

void TextBox::mouseMoveEvent(QMouseEvent* event)
{
    QPlainTextEdit::mouseMoveEvent(event);
    emit mouseMoved();
}

bool TextBox::isEmpty() const
{
    return document()->isEmpty();
}

void TextBox::focusInEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusInEvent(event);
    emit focusGained();
}

void TextBox::focusOutEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusOutEvent(event);
    emit focusLost();
}

}  // namespace platform
