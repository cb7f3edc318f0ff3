// A note being typed reaches the book file two seconds after the last keystroke at the latest,
// and while the typing goes on at least every two seconds, without the reader seeing anything
// happen: no box, no change of the page, the pane or its caret.

#include "core/reader_settings.h"
#include "core/settings.h"
#include "gui/reading/main_window.h"
#include "gui/platform/text_box.h"
#include "scripted_services.h"
#include "window_support.h"
#include "test_support.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QtTest>

#include <memory>

using namespace testing;

namespace {

QVariant storedNote(int id)
{
    return readField(workBookPath(), id, QStringLiteral("note"));
}

// Waits until the section's note in the file is the expected one; the time it took, or -1.
qint64 msUntilStored(int id, const QString& expected, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() <= timeoutMs) {
        if (storedNote(id).toString() == expected)
            return clock.elapsed();
        QTest::qWait(20);
    }
    return -1;
}

}  // namespace

class TestNoteAutosave : public QObject {
    Q_OBJECT

    std::unique_ptr<ScriptedServices> m_ui;
    std::unique_ptr<frmMain> m_window;

    frmMain* startProgram()
    {
        m_window.reset();
        testing::resetProgramState();
        core::LoadSettings();
        m_window = std::make_unique<frmMain>();
        if (!m_window->Form_Load())
            return nullptr;
        m_window->show();
        if (!QTest::qWaitForWindowActive(m_window.get()))
            return nullptr;
        return m_window->openRecordSet() ? m_window.get() : nullptr;
    }
    void goToId(int id) { m_window->records().FindFirst(QStringLiteral("ID = %1").arg(id)); }
    int currentId() const { return m_window->records().field(QStringLiteral("ID")).toInt(); }
    void type(const QString& text)
    {
        platform::TextBox* note = m_window->txtNote;
        note->setFocus();
        QTest::keyClicks(note, text);
    }

private slots:
    void initTestCase() { frmMain::setEndProgramHook([] {}); }
    void init()
    {
        m_ui = std::make_unique<ScriptedServices>();
        TestEnvironment::instance().clearSettings();
        makeFixtureBook(workBookPath(), simpleRows(12));
    }
    void cleanup()
    {
        m_window.reset();
        m_ui.reset();
    }

    void writtenTwoSecondsAfterTheLastKeystroke()
    {
        QVERIFY(startProgram());
        goToId(3);
        type(QStringLiteral("Typed and left"));
        QElapsedTimer sinceLastKey;
        sinceLastKey.start();
        QVERIFY(storedNote(3).isNull());
        const qint64 waited = msUntilStored(3, QStringLiteral("Typed and left"), 3000);
        QVERIFY2(waited >= 0, "the note was not written");
        const qint64 total = sinceLastKey.elapsed();
        QVERIFY2(total <= 2000 + 300, qPrintable(QStringLiteral("written %1 ms after the last key").arg(total)));
        QVERIFY(!m_window->noteChanged());
    }

    // Typing on within the two seconds does not put the write off: the note is written two
    // seconds after its first keystroke that no write has covered, not two seconds after the last.
    void typingOnDoesNotPutTheWriteOff()
    {
        QVERIFY(startProgram());
        goToId(3);
        type(QStringLiteral("Typed and left"));
        QElapsedTimer sinceFirstKey;
        sinceFirstKey.start();
        QTest::qWait(1200);
        QVERIFY(storedNote(3).isNull());
        type(QStringLiteral(" for a while"));
        const qint64 waited = msUntilStored(3, QStringLiteral("Typed and left for a while"), 3000);
        QVERIFY2(waited >= 0, "the note was not written");
        const qint64 total = sinceFirstKey.elapsed();
        QVERIFY2(total <= 2000 + 300, qPrintable(QStringLiteral("written %1 ms after the first key").arg(total)));
        QVERIFY(!m_window->noteChanged());
    }

    // A key every 60 ms for five seconds, never a pause: the file catches up at least every two
    // seconds while the typing goes on, and holds all of it two seconds after the last key.
    void steadyTypingIsWrittenAsItGoesOn()
    {
        QVERIFY(startProgram());
        goToId(4);
        platform::TextBox* note = m_window->txtNote;
        note->setFocus();
        QString typed;
        QVariant last = storedNote(4);
        QElapsedTimer clock;
        clock.start();
        qint64 lastChange = 0;
        qint64 longestGap = 0;
        int changes = 0;
        while (clock.elapsed() < 5000) {
            const QChar key = QLatin1Char("steady typing "[typed.size() % 14]);
            QTest::keyClicks(note, QString(key));
            typed += key;
            QTest::qWait(60);
            const QVariant stored = storedNote(4);
            if (stored != last) {
                // What is written is what had been typed by then.
                QVERIFY2(typed.startsWith(stored.toString()), qPrintable(stored.toString()));
                last = stored;
                longestGap = qMax(longestGap, clock.elapsed() - lastChange);
                lastChange = clock.elapsed();
                ++changes;
            }
        }
        longestGap = qMax(longestGap, clock.elapsed() - lastChange);
        QVERIFY2(changes >= 2, qPrintable(QString::number(changes)));
        QVERIFY2(longestGap <= 2000 + 400, qPrintable(QStringLiteral("%1 ms without a write").arg(longestGap)));
        QVERIFY(msUntilStored(4, typed, 2300) >= 0);
        QVERIFY(m_ui->messages.isEmpty());
    }

    void theReaderSeesNothingOfIt()
    {
        QVERIFY(startProgram());
        goToId(5);
        const QString page = m_window->pageText();
        const QString caption = m_window->windowTitle();
        platform::TextBox* note = m_window->txtNote;
        type(QStringLiteral("First line"));
        QTest::keyClick(note, Qt::Key_Return);
        type(QStringLiteral("second line"));
        // The caret stands in the middle of the text, as a reader who went back to mend a word.
        note->select(3, 0);
        const QString typed = QStringLiteral("First line\r\nsecond line");
        QVERIFY(msUntilStored(5, typed, 3000) >= 0);

        QVERIFY(m_ui->messages.isEmpty());
        QCOMPARE(currentId(), 5);
        QCOMPARE(m_window->pageText(), page);
        QCOMPARE(m_window->windowTitle(), caption);
        QCOMPARE(note->text(), typed);
        QCOMPARE(note->selStart(), 3);
        QCOMPARE(note->selLength(), 0);
        QVERIFY(note->hasFocus());
        // Typing goes on where the caret is, and is written in its turn.
        QTest::keyClicks(note, QStringLiteral("!"));
        QVERIFY(msUntilStored(5, QStringLiteral("Fir!st line\r\nsecond line"), 3000) >= 0);
        QVERIFY(m_ui->messages.isEmpty());
    }

    void onlyTheTypedSectionIsWritten()
    {
        QVERIFY(startProgram());
        goToId(3);
        type(QStringLiteral("For three"));
        // The movement writes the note at once; nothing is left for the timer to write into the
        // section now shown.
        m_window->records().MoveNext();
        QCOMPARE(storedNote(3).toString(), QStringLiteral("For three"));
        QCOMPARE(currentId(), 4);
        QTest::qWait(2500);
        QVERIFY(storedNote(4).isNull());
        QCOMPARE(storedNote(3).toString(), QStringLiteral("For three"));

        // An emptied pane becomes one space when left, and that is written like any change.
        goToId(3);
        platform::TextBox* note = m_window->txtNote;
        note->setFocus();
        QTRY_VERIFY(note->hasFocus());
        note->selectAll();
        QTest::keyClick(note, Qt::Key_Delete);
        m_window->txtFind->setFocus();
        QTRY_COMPARE(note->text(), QStringLiteral(" "));
        QVERIFY(msUntilStored(3, QStringLiteral(" "), 3000) >= 0);
        QCOMPARE(currentId(), 3);
        QVERIFY(m_ui->messages.isEmpty());
    }
};

VELATHRA_TEST_MAIN(TestNoteAutosave)
#include "tst_note_autosave.moc"
