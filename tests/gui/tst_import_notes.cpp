// File > "&Import Notes...": its key from the note pane, the note being typed written
// before the merge and joined with the other's, the box that tells the counts, All Notes left open
// on the joined notes, and a refused file told with nothing changed.

#include "core/reading/note_merge.h"
#include "gui/platform/text_box.h"
#include "gui/reading/main_window.h"
#include "gui/search/frmAllNotes.h"
#include "scripted_services.h"
#include "test_support.h"
#include "window_support.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QTreeWidget>
#include <QtTest>

using namespace testing;

namespace {

QList<FixtureRow> rows(const QVariant& first, const QVariant& second, const QVariant& third)
{
    QList<FixtureRow> list = simpleRows(8);
    list[0].note = first;
    list[1].note = second;
    list[2].note = third;
    return list;
}

}  // namespace

class TestImportNotes : public ReadingWindowTest {
    Q_OBJECT

private slots:
    void itemAfterExportTakesCtrlIFromTheNote()
    {
        // The key works from the note box too (its place and caption are tst_commands'); a
        // cancelled dialog does nothing.
        QVERIFY(openOn(simpleRows(4)));
        const QByteArray book = fileBytes(workBookPath());
        m_window->txtNote->setFocus();
        QTest::keyClick(m_window->txtNote, Qt::Key_I, Qt::ControlModifier);
        QCOMPARE(m_ui->openDialogs.size(), 1);
        QCOMPARE(m_ui->openDialogs[0].title, QStringLiteral("Import Notes"));
        QVERIFY(m_ui->messages.isEmpty());
        QVERIFY(m_window->txtNote->text().isEmpty());
        QCOMPARE(fileBytes(workBookPath()), book);
    }

    void typedNoteWrittenThenJoined()
    {
        QVERIFY(openOn(rows(QVariant(), QStringLiteral("here two"), QVariant())));
        const QString other = workFile(QStringLiteral("laptop.mdb"));
        makeFixtureBook(other, rows(QStringLiteral("theirs one"), QStringLiteral("here two"), QStringLiteral("theirs three")));
        // Typed into section 1 and not written yet when the import starts.
        m_window->txtNote->setFocus();
        QTest::keyClicks(m_window->txtNote, QStringLiteral("typed one"));
        QVERIFY(m_window->noteChanged());
        m_ui->openNames.enqueue(other);
        m_window->mnuImportNotes->trigger();

        const QString joined =
            QStringLiteral("typed one\r\n") + core::noteMergeSeparator() + QStringLiteral("\r\ntheirs one");
        QCOMPARE(readField(workBookPath(), 1, QStringLiteral("note")).toString(), joined);
        QCOMPARE(readField(workBookPath(), 3, QStringLiteral("note")).toString(), QStringLiteral("theirs three"));
        QCOMPARE(m_window->txtNote->text(), joined);
        QVERIFY(!m_window->noteChanged());

        QCOMPARE(m_ui->messages.size(), 1);
        QCOMPARE(m_ui->messages[0].title, QStringLiteral("Velathra"));
        QCOMPARE(m_ui->messages[0].icon, platform::Icon::Information);
        for (const char* part : {"Added (no note here before): 1", "Joined with the note here: 1", "Already here: 1",
                                 "Not matched by any section of this book: 0"})
            QVERIFY2(m_ui->messages[0].text.contains(QLatin1String(part)), qPrintable(m_ui->messages[0].text));

        // All Notes is left open on the joined note.
        auto* notes = qobject_cast<frmAllNotes*>(m_window->openWindow(QStringLiteral("frmAllNotes")));
        QVERIFY(notes);
        QCOMPARE(notes->txtFilter->text(), core::noteMergeSeparator());
        QCOMPARE(notes->listed().size(), 1);
        QCOMPARE(notes->listed()[0].id.toInt(), 1);
    }

    void refusedFileToldNothingChanged()
    {
        QVERIFY(openOn(rows(QStringLiteral("one"), QVariant(), QVariant())));
        const QString other = workFile(QStringLiteral("letter.txt"));
        writeFile(other, "Dear reader,\n");
        const QByteArray book = fileBytes(workBookPath());
        m_ui->openNames.enqueue(other);
        m_window->mnuImportNotes->trigger();
        QCOMPARE(m_ui->messages.size(), 1);
        QCOMPARE(m_ui->messages[0].title, QStringLiteral("Velathra"));
        QCOMPARE(m_ui->messages[0].icon, platform::Icon::Exclamation);
        QVERIFY2(m_ui->messages[0].text.contains(QStringLiteral("neither a book nor a notes file")),
                 qPrintable(m_ui->messages[0].text));
        QCOMPARE(fileBytes(workBookPath()), book);
        QVERIFY(!m_window->openWindow(QStringLiteral("frmAllNotes")));
    }
};

VELATHRA_TEST_MAIN(TestImportNotes)
#include "tst_import_notes.moc"
