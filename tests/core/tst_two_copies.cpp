// Two copies of the program on the same book, each a process of its own: neither fails, a note
// one of them wrote stays unless the other writes that same section's note, and then nothing
// either typed is lost: the note holds both texts, and the copy that found the other's note is
// told. A copy whose pane holds no change of its own shows the other's note as soon as the reader
// comes back to it.

#include "crash/driver_client.h"
#include "core/platform/settings_store.h"
#include "test_support.h"

#include <QProcess>
#include <QThread>
#include <QtTest>

using namespace testing;

namespace {

std::optional<QByteArray> noteOf(int id)
{
    return storedNotes(workBookPath()).value(id);
}

std::optional<QByteArray> utf8(const QString& s)
{
    return s.toUtf8();
}

const QString kSeparator =
    QStringLiteral("---------- the note above was saved elsewhere while the text below was typed ----------");

// The note of a section that two copies wrote at once: the note saved first, the separator line,
// the text typed in the copy that wrote later.
QString joined(const QString& first, const QString& later)
{
    return first + QStringLiteral("\r\n") + kSeparator + QStringLiteral("\r\n") + later;
}

// How a message names the section with this ID.
QString placeOf(int id)
{
    const QString roman = readField(workBookPath(), id, QStringLiteral("roman")).toString();
    if (!roman.isEmpty())
        return QStringLiteral("section ") + roman;
    return QStringLiteral("the unnumbered section on page ") + readField(workBookPath(), id, QStringLiteral("page")).toString();
}

// The notes a stored note is made of, joins taken apart.
QList<QByteArray> piecesOf(const QByteArray& note)
{
    QList<QByteArray> pieces;
    const QByteArray line = "\r\n" + kSeparator.toUtf8() + "\r\n";
    qsizetype from = 0;
    for (qsizetype at; (at = note.indexOf(line, from)) >= 0; from = at + line.size())
        pieces.append(note.mid(from, at - from));
    pieces.append(note.mid(from));
    return pieces;
}

// Two copies started on the book of the working folder, their timed writes shortened.
bool startBoth(DriverProcess& a, DriverProcess& b)
{
    const QString work = TestEnvironment::instance().workDir();
    return a.start(work) == "ok ready" && b.start(work) == "ok ready" && a.command("interval 200") == "ok" &&
           b.command("interval 200") == "ok";
}

}  // namespace

class TestTwoCopies : public QObject {
    Q_OBJECT

private slots:
    void init() { copySampleBook(workBookPath()); }

    void eachKeepsTheOthersNotes()
    {
        const QMap<int, std::optional<QByteArray>> pristine = storedNotes(workBookPath());
        const QString work = TestEnvironment::instance().workDir();
        DriverProcess a;
        DriverProcess b;
        QCOMPARE(a.start(work), QByteArray("ok ready"));
        QCOMPARE(b.start(work), QByteArray("ok ready"));
        QCOMPARE(a.command("interval 200"), QByteArray("ok"));
        QCOMPARE(b.command("interval 200"), QByteArray("ok"));

        // Both show section 3; one writes a note there, the other leaves it without typing.
        QCOMPARE(a.command("goto 3"), QByteArray("ok"));
        QCOMPARE(b.command("goto 3"), QByteArray("ok"));
        QCOMPARE(a.command("keys", QStringLiteral("A on three")), QByteArray("ok"));
        QCOMPARE(a.command("next"), QByteArray("ok"));
        QCOMPARE(noteOf(3), utf8(QStringLiteral("A on three")));
        QCOMPARE(b.command("next"), QByteArray("ok"));
        QCOMPARE(b.command("wait"), QByteArray("ok"));
        QCOMPARE(noteOf(3), utf8(QStringLiteral("A on three")));

        // A note written by the timer of one is what the other finds when it comes there, and
        // passing over it writes nothing.
        QCOMPARE(b.command("goto 5"), QByteArray("ok"));
        QCOMPARE(b.command("keys", QStringLiteral("B on five")), QByteArray("ok"));
        QCOMPARE(b.command("wait"), QByteArray("ok"));
        QCOMPARE(noteOf(5), utf8(QStringLiteral("B on five")));
        QCOMPARE(a.command("goto 5"), QByteArray("ok"));
        QCOMPARE(a.state().pane, QStringLiteral("B on five"));
        QCOMPARE(a.command("goto 9"), QByteArray("ok"));
        QCOMPARE(noteOf(5), utf8(QStringLiteral("B on five")));

        // Both type in sections of their own at the same moment; both notes reach the file.
        QCOMPARE(a.command("goto 11"), QByteArray("ok"));
        QCOMPARE(b.command("goto 12"), QByteArray("ok"));
        QCOMPARE(a.command("keys", QStringLiteral("A on eleven")), QByteArray("ok"));
        QCOMPARE(b.command("keys", QStringLiteral("B on twelve")), QByteArray("ok"));
        QCOMPARE(a.command("wait"), QByteArray("ok"));
        QCOMPARE(b.command("wait"), QByteArray("ok"));
        QCOMPARE(noteOf(11), utf8(QStringLiteral("A on eleven")));
        QCOMPARE(noteOf(12), utf8(QStringLiteral("B on twelve")));

        // Both write the same section's note, the second without having shown the first's: the
        // note holds both, and the second copy says so when it moves on.
        QCOMPARE(a.command("goto 7"), QByteArray("ok"));
        QCOMPARE(b.command("goto 7"), QByteArray("ok"));
        QCOMPARE(a.command("keys", QStringLiteral("A on seven")), QByteArray("ok"));
        QCOMPARE(a.command("next"), QByteArray("ok"));
        QCOMPARE(b.command("keys", QStringLiteral("B on seven")), QByteArray("ok"));
        QCOMPARE(b.command("next"), QByteArray("ok"));
        const QString both = joined(QStringLiteral("A on seven"), QStringLiteral("B on seven"));
        QCOMPARE(noteOf(7), utf8(both));
        const QList<DriverMessage> told = b.messages();
        QCOMPARE(told.size(), 1);
        QCOMPARE(told[0].title, QStringLiteral("Velathra"));
        QVERIFY2(told[0].text.contains(placeOf(7)) && told[0].text.contains(kSeparator),
                 qPrintable(told[0].text));
        QCOMPARE(b.command("goto 7"), QByteArray("ok"));
        QCOMPARE(b.state().pane, both);

        const auto endA = a.quit();
        const auto endB = b.quit();
        QVERIFY2(endA && endA->isEmpty(), "the first copy failed or showed a message");
        QVERIFY2(endB && endB->size() == 1, "the second copy failed or showed another message");
        QCOMPARE(integrityCheck(workBookPath()), QStringLiteral("ok"));
        const QMap<int, std::optional<QByteArray>> stored = storedNotes(workBookPath());
        for (int id : {3, 5, 7, 11, 12})
            QVERIFY(stored.value(id) != pristine.value(id));
        int unchanged = 0;
        for (auto it = stored.cbegin(); it != stored.cend(); ++it)
            unchanged += it.value() == pristine.value(it.key()) ? 1 : 0;
        QCOMPARE(unchanged, stored.size() - 5);
    }

    // Each copy's settings survive the other's end: A adds "A mark" and ends; B, started before
    // A ended, adds "B mark" and ends later.
    void settingsOfBothKept()
    {
        TestEnvironment::instance().clearSettings();
        const QString work = TestEnvironment::instance().workDir();
        DriverProcess a;
        DriverProcess b;
        QCOMPARE(a.start(work), QByteArray("ok ready"));
        QCOMPARE(b.start(work), QByteArray("ok ready"));
        QCOMPARE(a.command("goto 3"), QByteArray("ok"));
        QCOMPARE(a.command("bookmark", QStringLiteral("A mark")), QByteArray("ok"));
        QCOMPARE(a.command("para 7"), QByteArray("ok"));
        QCOMPARE(b.command("goto 5"), QByteArray("ok"));
        QCOMPARE(b.command("bookmark", QStringLiteral("B mark")), QByteArray("ok"));
        QCOMPARE(b.command("para 2"), QByteArray("ok"));
        const auto endA = a.quit();
        QVERIFY2(endA && endA->isEmpty(), "the first copy failed or showed a message");
        // Both changed the sections per page: B ended last.
        const auto endB = b.quit();
        QVERIFY2(endB && endB->isEmpty(), "the second copy failed or showed a message");

        const platform::SettingsStore stored(QStringLiteral("korvin"));
        const auto value = [&stored](const QString& key) {
            return stored.value(QStringLiteral("Settings"), key, QStringLiteral("(none)"));
        };
        QCOMPARE(value(QStringLiteral("BookMarkText0")), QStringLiteral("A mark"));
        QCOMPARE(value(QStringLiteral("BookMarkID0")), QStringLiteral("3"));
        QCOMPARE(value(QStringLiteral("BookMarkText1")), QStringLiteral("B mark"));
        QCOMPARE(value(QStringLiteral("BookMarkID1")), QStringLiteral("5"));
        QCOMPARE(value(QStringLiteral("BookMarkText2")), QString());
        QCOMPARE(value(QStringLiteral("ParagraphsPerPage")), QStringLiteral("2"));
    }

    // Both copies start without a settings file: B drags the note pane's bar and ends; A, which
    // changed only the sections per page, ends later and writes that alone, not the note pane's
    // height the program gave itself at the start.
    void firstRunOfBothWritesOnlyWhatEachChanged()
    {
        TestEnvironment::instance().clearSettings();
        const QString work = TestEnvironment::instance().workDir();
        DriverProcess a;
        DriverProcess b;
        QCOMPARE(a.start(work), QByteArray("ok ready"));
        QCOMPARE(b.start(work), QByteArray("ok ready"));
        QCOMPARE(a.command("para 7"), QByteArray("ok"));
        QCOMPARE(b.command("noteheight 1500"), QByteArray("ok"));
        const auto endB = b.quit();
        QVERIFY2(endB && endB->isEmpty(), "the second copy failed or showed a message");
        const auto endA = a.quit();
        QVERIFY2(endA && endA->isEmpty(), "the first copy failed or showed a message");

        const platform::SettingsStore stored(QStringLiteral("korvin"));
        const auto value = [&stored](const QString& key) {
            return stored.value(QStringLiteral("Settings"), key, QStringLiteral("(none)"));
        };
        QCOMPARE(value(QStringLiteral("NoteHeight")), QStringLiteral("1500"));
        QCOMPARE(value(QStringLiteral("ParagraphsPerPage")), QStringLiteral("7"));
        // Every key is in the file after the first run, as before.
        QCOMPARE(value(QStringLiteral("FontSize")), QStringLiteral("12"));
    }

    // A copy whose pane shows the old empty note of a section the other has written meanwhile:
    // the pointer crossing the pane (the empty-note rule) never puts a blank over that note,
    // whether it crossed before the other's write or after it. Nobody is told anything: nothing
    // was typed.
    void aBlankNeverReplacesTheOthersNote_data()
    {
        QTest::addColumn<bool>("crossedFirst");
        QTest::newRow("pointer crosses after the other's write") << false;
        QTest::newRow("pointer crosses before the other's write") << true;
    }
    void aBlankNeverReplacesTheOthersNote()
    {
        QFETCH(bool, crossedFirst);
        DriverProcess a;
        DriverProcess b;
        QVERIFY(startBoth(a, b));
        QCOMPARE(a.state().id, b.state().id);
        const int id = a.state().id;
        QVERIFY(!noteOf(id) || noteOf(id)->isEmpty());
        QCOMPARE(b.state().pane, QString());

        if (crossedFirst)
            QCOMPARE(b.command("mouse"), QByteArray("ok"));
        QCOMPARE(a.command("keys", QStringLiteral("A's note")), QByteArray("ok"));
        QCOMPARE(a.command("wait"), QByteArray("ok"));
        QCOMPARE(noteOf(id), utf8(QStringLiteral("A's note")));
        if (!crossedFirst)
            QCOMPARE(b.command("mouse"), QByteArray("ok"));
        QCOMPARE(b.command("wait"), QByteArray("ok"));
        QCOMPARE(b.command("unfocus"), QByteArray("ok"));
        QCOMPARE(b.command("next"), QByteArray("ok"));
        QCOMPARE(b.command("prev"), QByteArray("ok"));

        QCOMPARE(noteOf(id), utf8(QStringLiteral("A's note")));
        const DriverState shown = b.state();
        QCOMPARE(shown.pane, QStringLiteral("A's note"));
        QVERIFY(!shown.dirty);
        const auto endA = a.quit();
        const auto endB = b.quit();
        QVERIFY2(endA && endA->isEmpty(), "the first copy failed or showed a message");
        QVERIFY2(endB && endB->isEmpty(), "the second copy failed or showed a message");
        QCOMPARE(noteOf(id), utf8(QStringLiteral("A's note")));
    }

    // Both type on the same section and their timed writes come one after the other: the later
    // joins both texts, shows the result and tells its reader; the earlier, its pane unchanged
    // since, shows the joined note when its reader comes back to it, before typing on.
    void bothTypeOnOneSection_data()
    {
        QTest::addColumn<QByteArray>("comeBack");
        QTest::newRow("the pane gets the focus") << QByteArray("focus");
        QTest::newRow("the window is activated") << QByteArray("activate");
        QTest::newRow("a move to the same section") << QByteArray("goto 4");
    }
    void bothTypeOnOneSection()
    {
        QFETCH(QByteArray, comeBack);
        DriverProcess a;
        DriverProcess b;
        QVERIFY(startBoth(a, b));
        QCOMPARE(a.command("goto 4"), QByteArray("ok"));
        QCOMPARE(b.command("goto 4"), QByteArray("ok"));
        // B's timed write is held back until A's has been made, however the two processes are
        // scheduled: both run their event loops between commands.
        QCOMPARE(b.command("interval 600000"), QByteArray("ok"));
        QCOMPARE(a.command("keys", QStringLiteral("A typed this")), QByteArray("ok"));
        QCOMPARE(b.command("keys", QStringLiteral("B typed that")), QByteArray("ok"));
        QCOMPARE(a.command("wait"), QByteArray("ok"));
        QCOMPARE(noteOf(4), utf8(QStringLiteral("A typed this")));
        QCOMPARE(b.command("interval 200"), QByteArray("ok"));
        QCOMPARE(b.command("wait"), QByteArray("ok"));

        const QString both = joined(QStringLiteral("A typed this"), QStringLiteral("B typed that"));
        QCOMPARE(noteOf(4), utf8(both));
        DriverState shownB = b.state();
        QCOMPARE(shownB.pane, both);
        QVERIFY(!shownB.dirty);
        const QList<DriverMessage> told = b.messages();
        QCOMPARE(told.size(), 1);
        QCOMPARE(told[0].title, QStringLiteral("Velathra"));
        QVERIFY2(told[0].text.contains(placeOf(4)), qPrintable(told[0].text));
        // B types on after the joined text; its next write replaces what it shows.
        QCOMPARE(b.command("keys", QStringLiteral(", and more")), QByteArray("ok"));
        QCOMPARE(b.command("wait"), QByteArray("ok"));
        const QString after = both + QStringLiteral(", and more");
        QCOMPARE(noteOf(4), utf8(after));

        QCOMPARE(a.state().pane, QStringLiteral("A typed this"));
        QCOMPARE(a.command(comeBack), QByteArray("ok"));
        DriverState shownA = a.state();
        QCOMPARE(shownA.id, 4);
        QCOMPARE(shownA.pane, after);
        QVERIFY(!shownA.dirty);
        QCOMPARE(a.command("keys", QStringLiteral("!")), QByteArray("ok"));
        QCOMPARE(a.command("wait"), QByteArray("ok"));
        QCOMPARE(noteOf(4), utf8(after + QStringLiteral("!")));

        const auto endA = a.quit();
        const auto endB = b.quit();
        QVERIFY2(endA && endA->isEmpty(), "the first copy failed or showed a message");
        QVERIFY2(endB && endB->size() == 1, "the second copy failed or showed another message");
    }

    // Both type and move at random for a while, each under the other's feet: neither shows a
    // message other than that of a joined note or ends, and every section holds its own note, one
    // of the two programs', or theirs joined.
    void bothBusyAtOnce()
    {
        const QMap<int, std::optional<QByteArray>> pristine = storedNotes(workBookPath());
        const QString work = TestEnvironment::instance().workDir();
        const QString logs[2] = {work + QStringLiteral("/first.log"), work + QStringLiteral("/second.log")};
        QProcess copies[2];
        for (int i = 0; i < 2; ++i) {
            QFile::remove(logs[i]);
            copies[i].setProcessChannelMode(QProcess::ForwardedErrorChannel);
            copies[i].setWorkingDirectory(work);
            copies[i].start(crashDriverPath(),
                            {QStringLiteral("crash"), logs[i], QString::number(7001 + i), QStringLiteral("10")});
            QVERIFY(copies[i].waitForStarted(10000));
        }
        for (QProcess& p : copies) {
            QVERIFY(p.waitForReadyRead(20000));
            QCOMPARE(p.readLine().trimmed(), QByteArray("ready"));
        }
        QThread::msleep(4000);
        for (int i = 0; i < 2; ++i) {
            QVERIFY2(copies[i].state() == QProcess::Running,
                     qPrintable(QStringLiteral("copy %1 ended with status %2").arg(i + 1).arg(copies[i].exitCode())));
        }
        for (QProcess& p : copies) {
            p.kill();
            p.waitForFinished(10000);
        }

        QCOMPARE(integrityCheck(workBookPath()), QStringLiteral("ok"));
        NoteLog log[2] = {NoteLog(logs[0]), NoteLog(logs[1])};
        QString why;
        for (NoteLog& l : log) {
            QVERIFY2(l.update(&why), qPrintable(why));
            QVERIFY(l.confirmed > 20);
        }
        const QMap<int, std::optional<QByteArray>> stored = storedNotes(workBookPath());
        int sharedSections = 0;
        for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
            const int id = it.key();
            const bool byFirst = log[0].sections.contains(id);
            const bool bySecond = log[1].sections.contains(id);
            if (!byFirst && !bySecond) {
                QVERIFY2(it.value() == pristine.value(id), qPrintable(QStringLiteral("section %1").arg(id)));
                continue;
            }
            if (byFirst && bySecond) {
                ++sharedSections;
                QVERIFY2(it.value(), qPrintable(QStringLiteral("section %1 lost its note").arg(id)));
                // A join either logged or cut short by the kill is made of notes typed by them.
                for (const QByteArray& piece : piecesOf(*it.value())) {
                    QVERIFY2(log[0].sections[id].all.contains(piece) || log[1].sections[id].all.contains(piece) ||
                                 piece == pristine.value(id),
                             qPrintable(QStringLiteral("section %1 holds a text neither typed: %2")
                                            .arg(id)
                                            .arg(QString::fromUtf8(piece.left(60)))));
                }
                continue;
            }
            // Written by one only: its last note, or the one it was writing when stopped.
            const NoteLog::Section& s = log[byFirst ? 0 : 1].sections[id];
            const std::optional<QByteArray> before = s.written ? s.written : pristine.value(id);
            QVERIFY2(it.value() == before || (s.typing && it.value() == s.typing),
                     qPrintable(QStringLiteral("section %1 holds another note than its writer's last").arg(id)));
        }
        qInfo("%d and %d notes written side by side, %d sections written by both, %d writes joined with the "
              "other's note",
              log[0].confirmed, log[1].confirmed, sharedSections, log[0].joined + log[1].joined);
    }
};

VELATHRA_TEST_MAIN(TestTwoCopies)
#include "tst_two_copies.moc"
