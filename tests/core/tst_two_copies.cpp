// Two copies of the program on the same book, each a process of its own: neither fails, a note
// one of them wrote stays unless the other writes that same section's note, and then the two
// are merged: both copies' changes are kept, lines both changed in both versions around the
// separator line, and the copy that found the other's note says so on the note pane's status,
// never in a box. A copy whose pane holds no change of its own shows the other's note as soon as
// the reader comes back to it. Two copies typing one note for a while converge on one note
// holding every word either typed, once.

#include "crash/driver_client.h"
#include "core/platform/settings_store.h"
#include "test_support.h"

#include <QProcess>
#include <QRegularExpression>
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

// The lines of a note.
QList<QByteArray> linesOf(const QByteArray& note)
{
    QByteArray text = note;
    text.replace("\r\n", "\n");
    return text.split('\n');
}

// How often each word occurs in a text.
QMap<QString, int> wordCounts(const QString& text)
{
    QMap<QString, int> counts;
    for (const QString& w : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
        ++counts[w];
    return counts;
}

// The status the copy shows on its note pane.
QString statusOf(DriverProcess& copy)
{
    const QByteArray answer = copy.command("status");
    return answer.startsWith("ok ") ? QString::fromUtf8(QByteArray::fromBase64(answer.mid(3))) : QString();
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
        // note holds both, and the second copy says so on the pane's status, without a box.
        QCOMPARE(a.command("goto 7"), QByteArray("ok"));
        QCOMPARE(b.command("goto 7"), QByteArray("ok"));
        QCOMPARE(a.command("keys", QStringLiteral("A on seven")), QByteArray("ok"));
        QCOMPARE(a.command("next"), QByteArray("ok"));
        QCOMPARE(b.command("keys", QStringLiteral("B on seven")), QByteArray("ok"));
        QCOMPARE(b.command("next"), QByteArray("ok"));
        const QString both = joined(QStringLiteral("A on seven"), QStringLiteral("B on seven"));
        QCOMPARE(noteOf(7), utf8(both));
        QVERIFY(b.messages().isEmpty());
        const QString status = statusOf(b);
        QVERIFY2(status.startsWith(QStringLiteral("The note of ") + placeOf(7) + QStringLiteral(" was joined")),
                 qPrintable(status));
        QCOMPARE(statusOf(a), QString());
        QCOMPARE(b.command("goto 7"), QByteArray("ok"));
        QCOMPARE(b.state().pane, both);

        const auto endA = a.quit();
        const auto endB = b.quit();
        QVERIFY2(endA && endA->isEmpty(), "the first copy failed or showed a message");
        QVERIFY2(endB && endB->isEmpty(), "the second copy failed or showed a message");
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

        const core::platform::SettingsStore stored(QStringLiteral("korvin"));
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

        const core::platform::SettingsStore stored(QStringLiteral("korvin"));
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
    // joins both texts, shows the result and tells its reader on the pane's status; the earlier,
    // its pane unchanged since, shows the joined note when its reader comes back to it, before
    // typing on.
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
        QCOMPARE(shownB.messages, 0);
        QVERIFY2(statusOf(b).contains(placeOf(4)), qPrintable(statusOf(b)));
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
        QVERIFY2(endB && endB->isEmpty(), "the second copy failed or showed a message");
    }

    // One copy deletes lines of a note, the other types on another line of it without having
    // shown the deletion: the deletion stands where the typing did not touch it, the typing is
    // kept, and both copies show the same note.
    void aDeletionIsNotUndone_data()
    {
        QTest::addColumn<QString>("deletedTo");  // the note after the deletion
        QTest::addColumn<QString>("merged");     // after the other's typing of " more" at its end
        QTest::newRow("a line deleted") << QStringLiteral("Second line") << QStringLiteral("Second line more");
        QTest::newRow("the note cleared") << QString() << QStringLiteral("Second line more");
        QTest::newRow("the last line deleted")
            << QStringLiteral("First line") << QStringLiteral("First line\r\nSecond line more");
    }
    void aDeletionIsNotUndone()
    {
        QFETCH(QString, deletedTo);
        QFETCH(QString, merged);
        DriverProcess a;
        DriverProcess b;
        QVERIFY(startBoth(a, b));
        QCOMPARE(a.command("goto 4"), QByteArray("ok"));
        QCOMPARE(b.command("goto 4"), QByteArray("ok"));
        const QString note = QStringLiteral("First line\r\nSecond line");
        QCOMPARE(a.command("set", note), QByteArray("ok"));
        QCOMPARE(a.command("wait"), QByteArray("ok"));
        QCOMPARE(b.command("focus"), QByteArray("ok"));
        QCOMPARE(b.state().pane, note);

        QCOMPARE(b.command("set", deletedTo), QByteArray("ok"));
        QCOMPARE(b.command("wait"), QByteArray("ok"));
        QCOMPARE(noteOf(4), utf8(deletedTo));
        QCOMPARE(a.command("keys", QStringLiteral(" more")), QByteArray("ok"));
        QCOMPARE(a.command("wait"), QByteArray("ok"));
        QCOMPARE(noteOf(4), utf8(merged));
        QCOMPARE(a.state().pane, merged);
        QCOMPARE(b.command("unfocus"), QByteArray("ok"));
        QCOMPARE(b.command("focus"), QByteArray("ok"));
        QCOMPARE(b.state().pane, merged);

        const auto endA = a.quit();
        const auto endB = b.quit();
        QVERIFY2(endA && endA->isEmpty(), "the first copy failed or showed a message");
        QVERIFY2(endB && endB->isEmpty(), "the second copy failed or showed a message");
        QCOMPARE(noteOf(4), utf8(merged));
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
                // A join either logged or cut short by the kill is made of lines typed by them.
                QSet<QByteArray> typedLines{kSeparator.toUtf8()};
                for (const NoteLog& l : log) {
                    for (const QByteArray& note : l.sections.value(id).all) {
                        for (const QByteArray& line : linesOf(note))
                            typedLines.insert(line);
                    }
                }
                if (pristine.value(id)) {
                    for (const QByteArray& line : linesOf(*pristine.value(id)))
                        typedLines.insert(line);
                }
                for (const QByteArray& line : linesOf(*it.value())) {
                    QVERIFY2(typedLines.contains(line), qPrintable(QStringLiteral("section %1 holds a line neither typed: %2")
                                                                      .arg(id)
                                                                      .arg(QString::fromUtf8(line.left(60)))));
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

    // Two copies typing words on one section at five keys a second each, for a few seconds
    // (VELATHRA_DUET_SECONDS sets how many), the second in the whole book or in a query: both
    // write every two seconds over each other's notes, and they converge on one note that holds
    // every word either typed, once, each copy's in its order, and no more than the text typed and
    // one separator line per hunk where both wrote the same lines. No key lands in a box.
    void twoTypistsOnOneSection_data()
    {
        QTest::addColumn<bool>("secondInQuery");
        QTest::newRow("both in the whole book") << false;
        QTest::newRow("the second in a query") << true;
    }
    void twoTypistsOnOneSection()
    {
        QFETCH(bool, secondInQuery);
        constexpr int kSection = 4;
        QVERIFY(!noteOf(kSection) || noteOf(kSection)->isEmpty());
        const int seconds = qEnvironmentVariableIsSet("VELATHRA_DUET_SECONDS")
                                ? qEnvironmentVariableIntValue("VELATHRA_DUET_SECONDS")
                                : 5;
        const QString work = TestEnvironment::instance().workDir();
        const QString prefixes[2] = {QStringLiteral("a"), QStringLiteral("b")};
        QProcess copies[2];
        for (int i = 0; i < 2; ++i) {
            copies[i].setProcessChannelMode(QProcess::ForwardedErrorChannel);
            copies[i].setWorkingDirectory(work);
            copies[i].start(crashDriverPath(), {QStringLiteral("duet"), QString::number(kSection), prefixes[i],
                                                QString::number(seconds * 1000),
                                                i == 1 && secondInQuery ? QStringLiteral("1") : QStringLiteral("0")});
            QVERIFY(copies[i].waitForStarted(10000));
        }
        for (QProcess& p : copies) {
            QVERIFY(p.waitForReadyRead(20000));
            QCOMPARE(p.readLine().trimmed(), QByteArray("ready"));
        }
        for (QProcess& p : copies) {
            p.write("go\n");
            QVERIFY(p.waitForBytesWritten(5000));
        }
        int keys = 0;
        int joins = 0;
        int conflicts = 0;
        int boxes = 0;
        int words[2] = {0, 0};
        for (int i = 0; i < 2; ++i) {
            QProcess& p = copies[i];
            QVERIFY(p.waitForFinished(seconds * 1000 + 60000));
            QCOMPARE(p.exitStatus(), QProcess::NormalExit);
            QCOMPARE(p.exitCode(), 0);
            const QByteArray answer = p.readAll().trimmed();
            const QList<QByteArray> done = answer.split(' ');
            QCOMPARE(done.value(0), QByteArray("done"));
            keys += done.value(1).toInt();
            words[i] = done.value(2).toInt();
            boxes += done.value(3).toInt();
            joins += done.value(4).toInt();
            conflicts += done.value(5).toInt();
        }
        QCOMPARE(boxes, 0);
        QVERIFY(words[0] > seconds && words[1] > seconds);

        const std::optional<QByteArray> stored = noteOf(kSection);
        QVERIFY(stored);
        const QString note = QString::fromUtf8(*stored);
        const int separators = int(note.count(kSeparator));
        QMap<QString, int> counts = wordCounts(note);
        QString typed[2];
        for (int i = 0; i < 2; ++i) {
            qsizetype at = -1;
            for (int n = 1; n <= words[i]; ++n) {
                const QString word = prefixes[i] + QString::number(n);
                QVERIFY2(counts.value(word) == 1, qPrintable(QStringLiteral("%1 is in the note %2 times")
                                                                 .arg(word)
                                                                 .arg(counts.value(word))));
                counts.remove(word);
                // Each copy's words in the order typed: the caret stayed where its reader typed.
                const qsizetype next = note.indexOf(QRegularExpression(QStringLiteral("\\b") + word + QStringLiteral("\\b")));
                QVERIFY2(next > at, qPrintable(word));
                at = next;
                typed[i] += word + (n % 10 == 0 ? QStringLiteral("\r\n") : QStringLiteral(" "));
            }
        }
        // Nothing but their words and the separators.
        const QStringList separatorWords = wordCounts(kSeparator).keys();
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            QVERIFY2(separatorWords.contains(it.key()), qPrintable(it.key()));
        // The text typed, and one separator line with its two line breaks per hunk both wrote: with
        // those lines taken out, every key typed is there once (Enter as one line break).
        QVERIFY2(separators <= conflicts, qPrintable(QStringLiteral("%1 separators, %2 hunks").arg(separators).arg(conflicts)));
        QString keysInNote = note;
        keysInNote.remove(QStringLiteral("\r\n") + kSeparator + QStringLiteral("\r\n"));
        keysInNote.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        QCOMPARE(keysInNote.size(), qsizetype(keys));
        QCOMPARE(keysInNote.size() + typed[0].count(QStringLiteral("\r\n")) + typed[1].count(QStringLiteral("\r\n")),
                 typed[0].size() + typed[1].size());
        qInfo("%d s: %d keys typed (%d and %d words), %lld of them in the note, %lld characters in the note, %d "
              "writes joined, %d hunks both wrote, %d separators, %d boxes shown",
              seconds, keys, words[0], words[1], qlonglong(keysInNote.size()), qlonglong(note.size()), joins, conflicts,
              separators, boxes);
    }
};

VELATHRA_TEST_MAIN(TestTwoCopies)
#include "tst_two_copies.moc"
