// The note pane: the reader's note of the section at the top of the page, written back into the
// book file when the reading position moves and when the program closes, the empty-note rule,
// and a write the file refuses.

#include "core/reader_settings.h"
#include "core/text.h"
#include "core/settings.h"
#include "gui/platform/data_control.h"
#include "gui/platform/text_box.h"
#include "gui/reading/main_window.h"
#include "scripted_services.h"
#include "window_support.h"
#include "test_support.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QToolButton>
#include <QtTest>

#include <fcntl.h>
#include <linux/capability.h>
#include <sqlite3.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <memory>

using namespace testing;

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Twelve sections, two a page; section 5 has a note of its own.
QList<FixtureRow> noteRows()
{
    QList<FixtureRow> rows = simpleRows(12);
    rows[4].note = QStringLiteral("An old note.");
    return rows;
}

QVariant storedNote(int id)
{
    return readField(workBookPath(), id, QStringLiteral("note"));
}

// Root writes to any file whatever its permissions, by the capability CAP_DAC_OVERRIDE; the
// tests run as root on the build machines. While this guard lives, the calling thread does
// without that capability, so a file without write permission is read-only to it as to any
// other reader; the guard's end takes the capability back. (Capabilities belong to a thread;
// the book file is opened on this one.) For a reader who is not root there is nothing to do.
class WithoutPermissionOverride {
public:
    WithoutPermissionOverride()
    {
        if (geteuid() != 0) {
            m_ok = true;
            return;
        }
        if (syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct reduced[2] = {m_saved[0], m_saved[1]};
        reduced[0].effective &= ~(1u << CAP_DAC_OVERRIDE);
        m_dropped = syscall(SYS_capset, &m_header, reduced) == 0;
        m_ok = m_dropped;
    }
    ~WithoutPermissionOverride()
    {
        if (m_dropped)
            syscall(SYS_capset, &m_header, m_saved);
    }
    WithoutPermissionOverride(const WithoutPermissionOverride&) = delete;
    WithoutPermissionOverride& operator=(const WithoutPermissionOverride&) = delete;
    bool ok() const { return m_ok; }

private:
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2]{};
    bool m_dropped = false;
    bool m_ok = false;
};

}  // namespace

class TestNotes : public QObject {
    Q_OBJECT

    std::unique_ptr<ScriptedServices> m_ui;
    std::unique_ptr<frmMain> m_window;
    sqlite3* m_otherProgram = nullptr;

    // The program's start: a fresh run over the same settings store and book file.
    frmMain* startProgram(bool openRecords = true)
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
        if (openRecords && !m_window->openRecordSet())
            return nullptr;
        return m_window.get();
    }
    // Closing the main window is the program's normal end.
    void endProgram()
    {
        m_window->close();
        m_window.reset();
    }

    void clickNext() { QTest::mouseClick(m_window->datMain->nextButton(), Qt::LeftButton); }
    void clickPrevious() { QTest::mouseClick(m_window->datMain->previousButton(), Qt::LeftButton); }
    void goToId(int id) { m_window->records().FindFirst(QStringLiteral("ID = %1").arg(id)); }
    int currentId() const { return m_window->records().field(QStringLiteral("ID")).toInt(); }
    QString pane() const { return m_window->txtNote->text(); }

    void typeIntoPane(const QString& firstLine, const QString& secondLine = QString())
    {
        platform::TextBox* note = m_window->txtNote;
        note->setFocus();
        note->moveCursor(QTextCursor::End);
        QTest::keyClicks(note, firstLine);
        if (!secondLine.isEmpty()) {
            QTest::keyClick(note, Qt::Key_Return);
            QTest::keyClicks(note, secondLine);
        }
    }

private slots:
    void initTestCase()
    {
        frmMain::setEndProgramHook([] {});
    }
    void init()
    {
        m_ui = std::make_unique<ScriptedServices>();
        TestEnvironment::instance().clearSettings();
        QFile::setPermissions(workBookPath(), QFile::ReadOwner | QFile::WriteOwner);
        makeFixtureBook(workBookPath(), noteRows());
    }
    void cleanup()
    {
        m_window.reset();
        if (m_otherProgram) {
            sqlite3_close(m_otherProgram);
            m_otherProgram = nullptr;
        }
        QFile::setPermissions(workBookPath(), QFile::ReadOwner | QFile::WriteOwner);
        m_ui.reset();
    }

    void paneBeforeAndAfterOpening()
    {
        QVERIFY(startProgram(false));
        QCOMPARE(pane(), QStringLiteral("Enter Your Note Here") + kCrLf);
        QVERIFY(m_window->openRecordSet());
        // Section 1 has no note; the placeholder is never taken for one.
        QCOMPARE(pane(), QString());
        QVERIFY(!m_window->noteChanged());
        clickNext();
        QCOMPARE(currentId(), 2);
        QVERIFY(storedNote(1).isNull());
        goToId(5);
        QCOMPARE(pane(), QStringLiteral("An old note."));
    }

    void typedNoteIsKept_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("moved away and back") << QStringLiteral("back");
        QTest::newRow("restart after a move") << QStringLiteral("move, restart");
        QTest::newRow("restart with no move since typing") << QStringLiteral("restart");
    }
    void typedNoteIsKept()
    {
        QFETCH(QString, how);
        QVERIFY(startProgram());
        goToId(3);
        typeIntoPane(QStringLiteral("First line"), QStringLiteral("second line"));
        const QString typed = QStringLiteral("First line") + kCrLf + QStringLiteral("second line");
        QCOMPARE(pane(), typed);
        // Nothing is written before the position moves or the program ends.
        QVERIFY(storedNote(3).isNull());

        if (how.startsWith(QLatin1String("move")) || how == QLatin1String("back")) {
            clickNext();
            QCOMPARE(currentId(), 4);
            QCOMPARE(storedNote(3).toString(), typed);
            QCOMPARE(pane(), QString());
            QVERIFY(storedNote(4).isNull());
        }
        if (how == QLatin1String("back")) {
            clickPrevious();
            QCOMPARE(currentId(), 3);
            QCOMPARE(pane(), typed);
            return;
        }
        endProgram();
        QCOMPARE(storedNote(3).toString(), typed);
        QVERIFY(startProgram());
        QCOMPARE(pane(), QString());  // section 1 at the top
        goToId(3);
        QCOMPARE(pane(), typed);
        QVERIFY(m_ui->messages.isEmpty());
    }

    void clearedNoteBecomesOneSpace()
    {
        QVERIFY(startProgram());
        goToId(5);
        platform::TextBox* note = m_window->txtNote;
        // Leaving a pane that holds text changes nothing.
        note->setFocus();
        QTRY_VERIFY(note->hasFocus());
        m_window->txtFind->setFocus();
        QTRY_VERIFY(!note->hasFocus());
        QCOMPARE(pane(), QStringLiteral("An old note."));
        QVERIFY(!m_window->noteChanged());

        note->setFocus();
        QTRY_VERIFY(note->hasFocus());
        note->selectAll();
        QTest::keyClick(note, Qt::Key_Delete);
        QCOMPARE(pane(), QString());
        m_window->txtFind->setFocus();
        QTRY_COMPARE(pane(), QStringLiteral(" "));
        QCOMPARE(storedNote(5).toString(), QStringLiteral("An old note."));
        clickNext();
        QCOMPARE(storedNote(5).toString(), QStringLiteral(" "));
        clickPrevious();
        QCOMPARE(pane(), QStringLiteral(" "));
    }

    void mouseOverEmptyPane()
    {
        QVERIFY(startProgram());
        platform::TextBox* note = m_window->txtNote;
        QCOMPARE(pane(), QString());
        QTest::mouseMove(note->viewport(), QPoint(10, 10));
        QTest::mouseMove(note->viewport(), QPoint(30, 12));
        QTRY_COMPARE(pane(), QStringLiteral(" "));
        QVERIFY(storedNote(1).isNull());
        clickNext();
        QCOMPARE(storedNote(1).toString(), QStringLiteral(" "));
        QVERIFY(storedNote(2).isNull());

        // Over a pane with text, the pointer changes nothing.
        goToId(5);
        QTest::mouseMove(note->viewport(), QPoint(12, 14));
        QTest::mouseMove(note->viewport(), QPoint(40, 20));
        QCOMPARE(pane(), QStringLiteral("An old note."));
        QVERIFY(!m_window->noteChanged());
    }

    void noteShownOnlyAtTheTop()
    {
        QVERIFY(startProgram());
        QCOMPARE(core::readerSettings().display().ParagraphsPerPage, qint16(4));
        goToId(3);
        typeIntoPane(QStringLiteral("About section three"));
        m_window->records().MoveFirst();
        // Section 3 is on this page, lower down: the pane holds section 1's note.
        QVERIFY(m_window->pageText().contains(QStringLiteral("Section 3 body text.")));
        QCOMPARE(pane(), QString());
        clickNext();  // sections 2 to 5
        QVERIFY(m_window->pageText().contains(QStringLiteral("Section 3 body text.")));
        QCOMPARE(pane(), QString());
        clickNext();  // section 3 at the top again
        QCOMPARE(currentId(), 3);
        QCOMPARE(pane(), QStringLiteral("About section three"));
    }

    void failingWriteKeepsTheNote_data()
    {
        QTest::addColumn<QString>("cause");
        QTest::addColumn<QString>("reason");  // part of the engine's description in the message
        QTest::newRow("another program holds a lock") << QStringLiteral("lock") << QStringLiteral("locked");
        QTest::newRow("read-only database file") << QStringLiteral("read-only") << QStringLiteral("readonly");
    }
    void failingWriteKeepsTheNote()
    {
        QFETCH(QString, cause);
        QFETCH(QString, reason);
        if (cause == QLatin1String("read-only")) {
            QVERIFY(QFile::setPermissions(workBookPath(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
            WithoutPermissionOverride guard;
            if (!guard.ok())
                QSKIP("cannot give up the permission override of root here");
            // The file really is read-only to this program now.
            const int fd = ::open(QFile::encodeName(workBookPath()).constData(), O_RDWR);
            if (fd >= 0)
                ::close(fd);
            QVERIFY(fd < 0);
            QVERIFY(startProgram());
        } else {
            QVERIFY(startProgram());
            // Another program reserves the file for writing. (An exclusive lock would keep this
            // program from reading too, and the failure would no longer be the note's alone.)
            QCOMPARE(sqlite3_open(QFile::encodeName(workBookPath()).constData(), &m_otherProgram), SQLITE_OK);
            QCOMPARE(sqlite3_exec(m_otherProgram, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr), SQLITE_OK);
        }

        typeIntoPane(QStringLiteral("Words worth keeping"));
        clickNext();
        // The reader is told once for the one move, with the engine's reason.
        QCOMPARE(m_ui->messages.size(), 1);
        const ShownMessage& told = m_ui->messages.first();
        QCOMPARE(told.title, QStringLiteral("Velathra"));
        QCOMPARE(told.icon, platform::Icon::Exclamation);
        QVERIFY2(told.text.startsWith(QStringLiteral("Your note could not be saved.")), qPrintable(told.text));
        QVERIFY2(told.text.contains(reason), qPrintable(told.text));
        // The reading position moved, the note stayed in the pane, nothing reached the file.
        QCOMPARE(currentId(), 2);
        QVERIFY(m_window->pageText().startsWith(QStringLiteral("Section 2 body text.")));
        QCOMPARE(pane(), QStringLiteral("Words worth keeping"));
        QVERIFY(m_window->noteChanged());
        QVERIFY(storedNote(1).isNull());

        // More typing goes on belonging to section 1, whose note the pane still holds.
        typeIntoPane(QStringLiteral(", and more"));
        const QString whole = QStringLiteral("Words worth keeping, and more");

        if (cause == QLatin1String("lock")) {
            QCOMPARE(sqlite3_exec(m_otherProgram, "ROLLBACK;", nullptr, nullptr, nullptr), SQLITE_OK);
            clickNext();
            QCOMPARE(m_ui->messages.size(), 1);
            QCOMPARE(storedNote(1).toString(), whole);
            QVERIFY(storedNote(2).isNull());
            QCOMPARE(currentId(), 3);
            QCOMPARE(pane(), QString());  // now the current section's own note
            endProgram();
            QCOMPARE(m_ui->messages.size(), 1);
            return;
        }

        // Retried at the next move and at the end, and told again each time.
        clickNext();
        QCOMPARE(m_ui->messages.size(), 2);
        QCOMPARE(currentId(), 3);
        QCOMPARE(pane(), whole);
        endProgram();
        QCOMPARE(m_ui->messages.size(), 3);
        QVERIFY(m_ui->messages.last().text.contains(reason));
        QVERIFY(storedNote(1).isNull());
    }
};

VELATHRA_TEST_MAIN(TestNotes)
#include "tst_notes.moc"
