#pragma once
// The reader's place: the ID of the section at the top of the page, kept in the settings store
// (section "Resume", key "SectionID") when the program ends and, while it runs, at the latest
// two seconds (the note's longest wait) after the top changed, so that a crash loses at most
// those seconds of it. The place kept by the last run is where "Resume Reading" goes.
//
// The first page of a start is not a place the reader chose: it is kept only once the reader
// has moved, so that starting and ending the program without reading loses no place. Two copies
// of the program each write their own place; the one that writes last wins, as with every
// setting.

#include <QObject>
#include <QString>
#include <optional>

class QTimer;

namespace core {

class ResumePlace : public QObject {
    Q_OBJECT
public:
    static inline const QString kSection = QStringLiteral("Resume");
    static inline const QString kKey = QStringLiteral("SectionID");

    explicit ResumePlace(QObject* parent = nullptr);

    // Reads the place the store holds: from now on the place "Resume Reading" goes to.
    void load();
    // The ID of that place; nothing when none is kept.
    const std::optional<qint64>& target() const { return m_target; }

    // The page shown now begins with the section of this ID (as the book gives it).
    void topShown(const QString& id);
    // Writes the place now if it changed since it was last written. False when the store could
    // not be written (error says why); it is tried again at the next change and at the end.
    bool keepNow(QString* error = nullptr);

    // Writes the place at the latest this long after the top changed (objectName "tmrResumeWrite").
    QTimer* writeTimer() const { return m_timer; }

private:
    std::optional<qint64> m_target;
    QString m_first;      // the top of the first page of this run
    QString m_top;        // the top shown now
    QString m_written;    // the place last written
    bool m_moved = false; // the reader has left the first page
    QTimer* m_timer;
};

}  // namespace core
