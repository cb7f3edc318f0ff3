// A note joined with the changes another program saved while the reader typed: the pane is edited
// where the other program changed the note, not filled afresh, so the caret and the selection stay
// in the text the reader is typing, the undo history is kept (one undo takes the other program's
// changes out again), no box takes the keys, and the status on the bar above the pane says what
// happened.

#include "gui/platform/text_box.h"
#include "gui/reading/main_window.h"
#include "scripted_services.h"
#include "test_support.h"
#include "window_support.h"

#include <QLabel>
#include <QTextDocument>
#include <QtTest>

#include <sqlite3.h>

using namespace testing;

namespace {

constexpr int kSection = 4;

// Another program's write of a note.
void otherProgramWrites(const QString& note)
{
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(workBookPath()).constData(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    QCOMPARE(sqlite3_prepare_v2(db, "UPDATE tblMain SET note = ?1 WHERE ID = ?2", -1, &st, nullptr), SQLITE_OK);
    const QByteArray text = note.toUtf8();
    sqlite3_bind_text(st, 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(st, 2, kSection);
    QCOMPARE(sqlite3_step(st), SQLITE_DONE);
    sqlite3_finalize(st);
    sqlite3_close(db);
}

}  // namespace

class TestNoteJoin : public QObject {
    Q_OBJECT

private slots:
    void init() { copySampleBook(workBookPath()); }

    void typingGoesOnWhereItWas_data()
    {
        QTest::addColumn<QString>("before");    // the note when the pane showed it
        QTest::addColumn<QString>("typed");     // typed at its end
        QTest::addColumn<int>("selected");      // characters then selected back from the caret
        QTest::addColumn<QString>("theirs");    // what the other program saved meanwhile
        QTest::addColumn<QString>("joined");    // the note afterwards
        QTest::addColumn<bool>("bothVersions");

        QTest::newRow("lines added after the line typed on")
            << QStringLiteral("First") << QStringLiteral(" mine") << 0 << QStringLiteral("First\r\nTheir line")
            << QStringLiteral("First mine\r\nTheir line") << false;
        QTest::newRow("a line changed above, a selection")
            << QStringLiteral("Top\r\nMine") << QStringLiteral(" and more") << 4 << QStringLiteral("Top, theirs\nMine")
            << QStringLiteral("Top, theirs\r\nMine and more") << false;
        QTest::newRow("both typed on the same line")
            << QStringLiteral("Line") << QStringLiteral(" mine") << 2 << QStringLiteral("Line theirs")
            << QStringLiteral("Line theirs\r\n%1\r\nLine mine").arg(core::NoteBinding::conflictSeparator()) << true;
    }
    void typingGoesOnWhereItWas()
    {
        QFETCH(QString, before);
        QFETCH(QString, typed);
        QFETCH(int, selected);
        QFETCH(QString, theirs);
        QFETCH(QString, joined);
        QFETCH(bool, bothVersions);
        otherProgramWrites(before);
        ScriptedServices ui;
        std::unique_ptr<frmMain> main = startMainWindow();
        QVERIFY(main);
        QVERIFY(main->runRecordOperation(
            [&] { main->records().FindFirst(QStringLiteral("ID = %1").arg(kSection)); }));
        platform::TextBox* pane = main->txtNote;
        QCOMPARE(pane->text(), before);
        pane->setFocus();
        pane->moveCursor(QTextCursor::End);
        QTest::keyClicks(pane, typed);
        for (int i = 0; i < selected; ++i)
            QTest::keyClick(pane, Qt::Key_Left, Qt::ShiftModifier);
        const QString mine = pane->text();
        const QString selection = pane->selText();

        otherProgramWrites(theirs);
        QVERIFY(main->writePendingNote());

        QCOMPARE(readField(workBookPath(), kSection, QStringLiteral("note")).toString(), joined);
        QCOMPARE(pane->text(), joined);
        QVERIFY(!main->noteChanged());
        // The caret after the text typed, the selection the same characters.
        const qsizetype end = joined.lastIndexOf(typed) + typed.size();
        QCOMPARE(pane->selStart(), int(end) - selected);
        QCOMPARE(pane->selText(), selection);
        QVERIFY(ui.messages.isEmpty());
        const QString status = main->lblNoteStatus->toolTip();
        QVERIFY2(status.startsWith(QStringLiteral("The note of ")) && status.contains(QStringLiteral("joined")),
                 qPrintable(status));
        QCOMPARE(status.contains(QStringLiteral("both versions")), bothVersions);
        QVERIFY(!main->lblNoteStatus->text().isEmpty());
        QCOMPARE(pane->accessibleDescription(), status);

        // The reader types on where they were; one undo takes that back, the next the join.
        QTest::keyClick(pane, Qt::Key_End);
        QTest::keyClicks(pane, QStringLiteral("+"));
        QCOMPARE(pane->text(), QString(joined).insert(end, QLatin1Char('+')));
        pane->undo();
        QCOMPARE(pane->text(), joined);
        pane->undo();
        QCOMPARE(pane->text(), mine);
        QVERIFY(pane->document()->isUndoAvailable());
    }
};

VELATHRA_TEST_MAIN(TestNoteJoin)
#include "tst_note_join.moc"
