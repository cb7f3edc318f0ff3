// Text pasted or dropped into the note pane is held to the limits of a note loaded into it: a
// text that would make the note longer than the pane edits, or a line longer than it lays out
// quickly, is refused whole with a message saying why and how much fits; the pane and the book
// keep what they held. A text within the limits goes in as typed text does.

#include "core/reader_settings.h"
#include "core/reading/note_binding.h"
#include "core/settings.h"
#include "gui/platform/text_box.h"
#include "gui/reading/main_window.h"
#include "scripted_services.h"
#include "window_support.h"
#include "test_support.h"

#include <QClipboard>
#include <QDropEvent>
#include <QMimeData>
#include <QtTest>

#include <memory>

using namespace testing;

namespace {

// lines lines of width characters each ("a" to "z" in turn), CR LF between them.
QString linesOf(int lines, int width)
{
    QStringList all;
    for (int i = 0; i < lines; ++i)
        all << QString(width, QChar(u'a' + i % 26));
    return all.join(QStringLiteral("\r\n"));
}

}  // namespace

class TestNotePaste : public QObject {
    Q_OBJECT

    std::unique_ptr<ScriptedServices> m_ui;
    std::unique_ptr<frmMain> m_window;

private slots:
    void initTestCase() { frmMain::setEndProgramHook([] {}); }
    void init()
    {
        m_ui = std::make_unique<ScriptedServices>();
        TestEnvironment::instance().clearSettings();
        QList<FixtureRow> rows = simpleRows(6);
        rows[2].note = QStringLiteral("Kept note, line one.\r\nline two.");
        makeFixtureBook(workBookPath(), rows);
        testing::resetProgramState();
        core::LoadSettings();
        m_window = std::make_unique<frmMain>();
        QVERIFY(m_window->Form_Load());
        m_window->show();
        QVERIFY(m_window->openRecordSet());
        m_window->records().FindFirst(QStringLiteral("ID = 3"));
    }
    void cleanup()
    {
        m_window.reset();
        m_ui.reset();
    }

    void pastedOrDropped_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("dropped");
        QTest::addColumn<int>("at");          // the insertion point in the pane, from its start
        QTest::addColumn<QStringList>("told");  // empty: the text goes in

        const int lineLimit = int(core::NoteBinding::kPaneLineLimit);
        QTest::newRow("a few words") << QStringLiteral("pasted words ") << false << 0 << QStringList();
        QTest::newRow("five million characters in one line")
            << QString(5000000, QLatin1Char('x')) << false << 0
            << QStringList{QStringLiteral("not pasted"), QStringLiteral("5,000,000 characters"),
                           QStringLiteral("up to 1,000,000 characters"), QStringLiteral("Up to 999,969 more")};
        QTest::newRow("five million characters dropped")
            << QString(5000000, QLatin1Char('x')) << true << 0
            << QStringList{QStringLiteral("not dropped"), QStringLiteral("5,000,000 characters")};
        QTest::newRow("a million characters in lines of 100")
            << linesOf(10000, 100) << false << 0
            << QStringList{QStringLiteral("not pasted"), QStringLiteral("1,019,998 characters")};
        QTest::newRow("half a million characters in lines of 100") << linesOf(5000, 100) << false << 0 << QStringList();
        QTest::newRow("one line a little too long")
            << QString(lineLimit + 1, QLatin1Char('y')) << false << 0
            << QStringList{QStringLiteral("not pasted"), QStringLiteral("a line of 20,021 characters"),
                           QStringLiteral("lines of up to 20,000"), QStringLiteral("Up to 19,980 characters")};
        QTest::newRow("the longest line, at the end of a line")
            << QString(lineLimit - 20, QLatin1Char('y')) << false << 20 << QStringList();
        QTest::newRow("a long line among short ones")
            << QStringLiteral("short\r\n") + QString(lineLimit + 5, QLatin1Char('z')) + QStringLiteral("\r\nshort")
            << true << 0 << QStringList{QStringLiteral("not dropped"), QStringLiteral("a line of 20,005 characters")};
    }
    void pastedOrDropped()
    {
        QFETCH(QString, text);
        QFETCH(bool, dropped);
        QFETCH(int, at);
        QFETCH(QStringList, told);

        platform::TextBox* pane = m_window->txtNote;
        const QString before = pane->text();
        QCOMPARE(before, QStringLiteral("Kept note, line one.\r\nline two."));
        pane->setFocus();
        pane->setSelStart(at);
        if (dropped) {
            QMimeData data;
            data.setText(text);
            const QPoint where = pane->cursorRect().center();
            QDragEnterEvent enter(where, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(pane->viewport(), &enter);
            QDropEvent drop(QPointF(where), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(pane->viewport(), &drop);
            // Where a drop puts the text is the box's own affair; what matters is what it holds.
            at = told.isEmpty() ? int(pane->text().indexOf(text.left(10))) : at;
        } else {
            QGuiApplication::clipboard()->setText(text);
            pane->paste();
        }

        if (told.isEmpty()) {
            QVERIFY(m_ui->messages.isEmpty());
            QString expected = before;
            expected.insert(at, text);
            QCOMPARE(pane->text(), expected);
            QVERIFY(m_window->noteChanged());
            m_window->records().FindFirst(QStringLiteral("ID = 4"));
            QCOMPARE(readField(workBookPath(), 3, QStringLiteral("note")).toString(), expected);
            return;
        }
        QCOMPARE(m_ui->messages.size(), 1);
        QCOMPARE(m_ui->messages[0].title, QStringLiteral("Velathra"));
        for (const QString& part : told)
            QVERIFY2(m_ui->messages[0].text.contains(part), qPrintable(m_ui->messages[0].text));
        QCOMPARE(pane->text(), before);
        QVERIFY(!m_window->noteChanged());
        // The pane takes typing at once, and nothing of the refused text reaches the book.
        QTest::keyClicks(pane, QStringLiteral("ok"));
        m_window->records().FindFirst(QStringLiteral("ID = 4"));
        QString typed = before;
        typed.insert(at, QStringLiteral("ok"));
        QCOMPARE(readField(workBookPath(), 3, QStringLiteral("note")).toString(), typed);
    }
};

VELATHRA_TEST_MAIN(TestNotePaste)
#include "tst_note_paste.moc"
