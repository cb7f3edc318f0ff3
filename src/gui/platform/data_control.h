#pragma once
// The data control: four buttons that move a record set to its first, previous, next and last
// row, with a caption between them. It only reports the clicks; its owner moves the record set.

#include <QFrame>

class QLabel;
class QToolButton;

namespace platform {

class DataControl : public QFrame {
    Q_OBJECT
public:
    explicit DataControl(QWidget* parent = nullptr);

    void setCaption(const QString& caption);
    QString caption() const;

    QToolButton* firstButton() const { return m_first; }
    QToolButton* previousButton() const { return m_previous; }
    QToolButton* nextButton() const { return m_next; }
    QToolButton* lastButton() const { return m_last; }

signals:
    void moveFirstRequested();
    void movePreviousRequested();
    void moveNextRequested();
    void moveLastRequested();

private:
    QToolButton* m_first;
    QToolButton* m_previous;
    QToolButton* m_next;
    QToolButton* m_last;
    QLabel* m_caption;
};

}  // namespace platform
