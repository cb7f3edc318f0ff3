// Texts of any size: a book whose first section holds a note of 10 MB or a body of 50 MB, as one
// line or in lines, shows its first page and answers the reader (painting, the pointer over the
// note pane, typing, moving) without freezing, and never writes back anything but whole notes.
//
// The program runs in a process of its own (crash_driver), so that a freeze ends in a failed
// deadline rather than a hung test; the deadlines are generous, as this is about not freezing,
// not about speed (./bench.sh measures that). The pane's own rule for a note too long for it is
// tested without a window, on the binding.

#include "core/reading/note_binding.h"
#include "crash/driver_client.h"
#include "test_support.h"

#include <QCryptographicHash>
#include <QtTest>

using namespace testing;
using core::NoteBinding;

namespace {

// The longest any step of the program may take before it counts as frozen.
constexpr int kDeadlineMs = 60000;

QString huge(qsizetype size, bool inLines)
{
    QString text;
    text.reserve(size);
    const QString line = QString(78, QLatin1Char('w')) + QStringLiteral("\r\n");
    const QString word = QStringLiteral("abcdefghij");
    while (text.size() < size)
        text += inLines ? line : word;
    text.truncate(size);
    return text;
}

QByteArray digest(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

}  // namespace

class TestHugeTexts : public QObject {
    Q_OBJECT

private slots:
    void theFirstPageOpensAndAnswers_data()
    {
        QTest::addColumn<bool>("inNote");
        QTest::addColumn<bool>("inLines");
        QTest::newRow("a note of 10 MB, one line") << true << false;
        QTest::newRow("a note of 10 MB in lines") << true << true;
        QTest::newRow("a body of 50 MB, one line") << false << false;
        QTest::newRow("a body of 50 MB in lines") << false << true;
    }
    void theFirstPageOpensAndAnswers()
    {
        QFETCH(bool, inNote);
        QFETCH(bool, inLines);
        const QString text = huge(inNote ? 10'000'000 : 50'000'000, inLines);
        QList<FixtureRow> rows = simpleRows(8);
        if (inNote)
            rows[0].note = text;
        else
            rows[0].body = text;
        makeFixtureBook(workBookPath(), rows);
        const QByteArray before = digest(readField(workBookPath(), 1, inNote ? "note" : "body").toString().toUtf8());

        DriverProcess program;
        QCOMPARE(program.start(TestEnvironment::instance().workDir()), QByteArray("ok ready"));
        for (const QByteArray step : {"paint", "mouse", "paint", "focus", "paint", "unfocus", "mouse"})
            QVERIFY2(program.command(step, kDeadlineMs) == "ok", step.constData());
        QCOMPARE(program.command(QByteArray("keys ") + QByteArray("typed").toBase64(), kDeadlineMs), QByteArray("ok"));
        QCOMPARE(program.command("paint", kDeadlineMs), QByteArray("ok"));

        const DriverState first = program.state();
        QCOMPARE(first.id, 1);
        // The page shows the beginning of the text, cut with the warning as any long page.
        QVERIFY(first.page.size() < 32000);
        if (!inNote) {
            QVERIFY(first.page.startsWith(text.left(1000)));
            QVERIFY(first.page.endsWith(QStringLiteral("This output has been truncated to 31500 characters.")));
        }
        if (inNote) {
            // The beginning of the note, read only, with a word saying why; nothing typed went in.
            QVERIFY(first.pane.startsWith(text.left(1000)));
            QVERIFY(first.pane.size() <= NoteBinding::kPaneNoteLimit + 1000);
            QVERIFY2(first.pane.contains(QStringLiteral("This note is too long for the note pane")),
                     qPrintable(first.pane.right(300)));
            QVERIFY(!first.dirty);
            // The export takes the whole note.
            const QString exported = TestEnvironment::instance().workDir() + QStringLiteral("/page.txt");
            QFile::remove(exported);
            QCOMPARE(program.command("export", exported), QByteArray("ok"));
            const QByteArray file = fileBytes(exported);
            QVERIFY(file.size() > text.size());
            QVERIFY(file.contains(text.right(5000).toLatin1()));
        } else {
            // The empty pane got the blank of the empty-note rule, then the typing.
            QCOMPARE(first.pane, QStringLiteral(" typed"));
        }

        for (const QByteArray step : {"next", "paint", "prev", "paint", "last", "first", "paint"})
            QVERIFY2(program.command(step, kDeadlineMs) == "ok", step.constData());
        const auto end = program.quit();
        QVERIFY2(end && end->isEmpty(), "the program failed or showed a message");

        // The huge text is in the file as it was; the note is what the reader had.
        QCOMPARE(digest(readField(workBookPath(), 1, inNote ? "note" : "body").toString().toUtf8()), before);
        if (!inNote)
            QCOMPARE(readField(workBookPath(), 1, QStringLiteral("note")).toString(), QStringLiteral(" typed"));
        QCOMPARE(integrityCheck(workBookPath()), QStringLiteral("ok"));
    }

    // Which notes the pane edits, and what it shows of the others: the note's beginning, as far
    // as the pane could edit it, and the word.
    void aNoteTooLongIsShownInPart_data()
    {
        QTest::addColumn<QString>("note");
        QTest::addColumn<bool>("fits");
        QTest::addColumn<qsizetype>("shown");  // of a note that does not fit: how much of it
        const qsizetype most = NoteBinding::kPaneNoteLimit;
        const qsizetype line = NoteBinding::kPaneLineLimit;
        const QString lineOf = QString(line, QLatin1Char('a'));
        QTest::newRow("empty") << QString() << true << qsizetype(0);
        QTest::newRow("the longest line") << lineOf << true << qsizetype(0);
        QTest::newRow("a line too long") << lineOf + QLatin1Char('a') << false << line;
        QTest::newRow("long lines ended by CR LF, LF or CR")
            << lineOf + QStringLiteral("\r\n") + lineOf + QLatin1Char('\n') + lineOf + QLatin1Char('\r') + lineOf
            << true << qsizetype(0);
        QTest::newRow("a line too long after short ones")
            << QStringLiteral("one\r\ntwo\r\n") + lineOf + QStringLiteral("b") << false << qsizetype(10) + line;
        QString longest;
        while (longest.size() < most)
            longest += QStringLiteral("short line\r\n");
        longest.truncate(most);
        QTest::newRow("the longest note") << longest << true << qsizetype(0);
        QTest::newRow("a note too long") << longest + QLatin1Char('x') << false << most;
        // A character outside the basic plane is never cut in two.
        QTest::newRow("a pair cut by the line limit")
            << QString(line - 1, QLatin1Char('a')) + QStringLiteral("\U0001F600") << false << line - 1;
    }
    void aNoteTooLongIsShownInPart()
    {
        QFETCH(QString, note);
        QFETCH(bool, fits);
        QFETCH(qsizetype, shown);
        QCOMPARE(NoteBinding::fitsPane(note), fits);
        if (fits)
            return;
        const QString excerpt = NoteBinding::paneExcerpt(note);
        QVERIFY(excerpt.startsWith(note.left(shown)));
        const QString word = excerpt.mid(shown);
        QVERIFY2(word.startsWith(QStringLiteral("\r\n\r\n-----------------\r\nThis note is too long for the note pane: it "
                                                "holds ") +
                                 QLocale(QLocale::English).toString(note.size()) + QStringLiteral(" characters")),
                 qPrintable(word.left(200)));
        QVERIFY(word.endsWith(QStringLiteral("the whole note is kept in the book as it is.")));
    }
};

VELATHRA_TEST_MAIN(TestHugeTexts)
#include "tst_huge_texts.moc"
