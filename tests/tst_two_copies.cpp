// Two copies of the program on the same book, each a process of its own: neither fails, and a
// note one of them wrote stays unless the other writes that same section's note.

#include "crash/driver_client.h"
#include "platform/settings_store.h"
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

        // Both write the same section's note: the later write is the one kept.
        QCOMPARE(a.command("goto 7"), QByteArray("ok"));
        QCOMPARE(b.command("goto 7"), QByteArray("ok"));
        QCOMPARE(a.command("keys", QStringLiteral("A on seven")), QByteArray("ok"));
        QCOMPARE(a.command("next"), QByteArray("ok"));
        QCOMPARE(b.command("keys", QStringLiteral("B on seven")), QByteArray("ok"));
        QCOMPARE(b.command("next"), QByteArray("ok"));
        QCOMPARE(noteOf(7), utf8(QStringLiteral("B on seven")));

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

    // Both type and move at random for a while, each under the other's feet: neither shows a
    // message or ends, and every section holds its own note or one of the two programs'.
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
                QVERIFY2(it.value() && (log[0].sections[id].all.contains(*it.value()) ||
                                        log[1].sections[id].all.contains(*it.value())),
                         qPrintable(QStringLiteral("section %1").arg(id)));
                continue;
            }
            // Written by one only: its last note, or the one it was writing when stopped.
            const NoteLog::Section& s = log[byFirst ? 0 : 1].sections[id];
            const std::optional<QByteArray> before = s.written ? s.written : pristine.value(id);
            QVERIFY2(it.value() == before || (s.typing && it.value() == s.typing),
                     qPrintable(QStringLiteral("section %1 holds another note than its writer's last").arg(id)));
        }
        qInfo("%d and %d notes written side by side, %d sections written by both",
              log[0].confirmed, log[1].confirmed, sharedSections);
    }
};

VELATHRA_TEST_MAIN(TestTwoCopies)
#include "tst_two_copies.moc"
