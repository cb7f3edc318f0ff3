#pragma once
// A multi-line text box whose text, selection start and selection length count every line
// break as CR LF, two characters, as the composed texts do. Whatever the editor keeps inside,
// a position handed to it selects exactly the characters of the text at that position.

#include <QPlainTextEdit>
#include <functional>

namespace platform {

class TextBox : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TextBox(QWidget* parent = nullptr);

    // The text with CR LF line breaks.
    QString text() const;
    // Takes CR LF, LF or CR line breaks; shows the text from its beginning.
    void setText(const QString& text);

    int selStart() const;
    int selLength() const;
    QString selText() const;
    void setSelStart(int start);      // collapses the selection at start
    void setSelLength(int length);    // from selStart
    void select(int start, int length);

    // Text positions (CR LF counted as two) to and from editor positions.
    int toEditorPosition(int textPosition) const;
    int fromEditorPosition(int editorPosition) const;

    // True when the box holds no text, without building it.
    bool isEmpty() const;

    // Asked before text is pasted or dropped into the box, with that text and the editor
    // positions of what it replaces (from == to for a drop); the text is inserted only when it
    // answers true. A move of the box's own text within it is not asked about.
    using InsertionGuard = std::function<bool(const QString& text, bool dropped, int from, int to)>;
    void setInsertionGuard(InsertionGuard guard) { m_insertionGuard = std::move(guard); }

signals:
    void mouseMoved();
    void focusGained();
    void focusLost();

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    void dropEvent(QDropEvent* event) override;

private:
    InsertionGuard m_insertionGuard;
    bool m_dropping = false;
};

}  // namespace platform
