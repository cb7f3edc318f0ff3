// The program asked to end from outside does what Exit does: SIGTERM (shutdown), SIGHUP (the
// login or the terminal gone) and SIGINT (Ctrl+C) write the note being typed, save the settings
// and end the program with status 0; so does the desktop session's end (Qt's commit-data
// request). The signals are sent to the real program and to the reading window driven in a
// process of its own; the commit-data request is made in this process.

#include "gui/app/end_of_session.h"
#include "core/reader_settings.h"
#include "crash/driver_client.h"
#include "core/platform/settings_store.h"
#include "gui/platform/text_box.h"
#include "gui/reading/main_window.h"
#include "scripted_services.h"
#include "test_support.h"
#include "window_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QAction>
#include <QSessionManager>
#include <QThread>
#include <QtTest>

#include <csignal>
#include <sqlite3.h>

using namespace testing;

namespace {

// True once the process catches every one of these signals (the SigCgt mask of its status).
bool catchesSignals(qint64 pid, std::initializer_list<int> wanted)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (!line.startsWith("SigCgt:"))
            continue;
        bool ok = false;
        const quint64 mask = line.mid(7).trimmed().toULongLong(&ok, 16);
        for (int s : wanted) {
            if (!ok || !(mask & (quint64(1) << (s - 1))))
                return false;
        }
        return true;
    }
    return false;
}

// True once the process holds the file open.
bool holdsOpen(qint64 pid, const QString& path)
{
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QString& fd : fds.entryList(QDir::Files | QDir::System)) {
        if (QFile::symLinkTarget(fds.filePath(fd)) == path)
            return true;
    }
    return false;
}

bool waitFor(const std::function<bool()>& condition, int timeoutMs = 20000)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QThread::msleep(5);
    }
    return true;
}

// Every setting key the program writes, as it spells them.
QStringList writtenKeys()
{
    QStringList keys{"ForeColor", "BackColor", "FontName", "FontSize", "FontBold", "FontItalic",
                     "ParagraphsPerPage", "NoteHeight", "ViewNote", "Communityname"};
    for (const char* field : {"BookMarkText", "BookMarkSection", "BookMarkPage", "BookMarkID"}) {
        for (int n = 0; n < core::kBookmarkSlotCount; ++n)
            keys << QLatin1String(field) + QString::number(n);
    }
    return keys;
}

QString storedSetting(const QString& key)
{
    const core::platform::SettingsStore store(QStringLiteral("korvin"));
    return store.value(QStringLiteral("Settings"), key, QStringLiteral("(none)"));
}

}  // namespace

class TestTermination : public QObject {
    Q_OBJECT

    // The signals, each alone, and one sent right after another; for the real program also one
    // sent as soon as the handlers are there, while it may still be starting (it then ends as
    // Exit does once its window is up).
    void signalTable(bool withStart)
    {
        QTest::addColumn<QList<int>>("sent");
        QTest::addColumn<bool>("whileStarting");
        QTest::newRow("SIGTERM") << QList<int>{SIGTERM} << false;
        QTest::newRow("SIGHUP") << QList<int>{SIGHUP} << false;
        QTest::newRow("SIGINT") << QList<int>{SIGINT} << false;
        QTest::newRow("SIGTERM, then SIGHUP") << QList<int>{SIGTERM, SIGHUP} << false;
        if (withStart)
            QTest::newRow("SIGTERM while it starts") << QList<int>{SIGTERM} << true;
    }

private slots:
    void init()
    {
        TestEnvironment::instance().clearSettings();
        copySampleBook(workBookPath());
    }

    void realProgramEndsAsExit_data() { signalTable(true); }
    void realProgramEndsAsExit()
    {
        QFETCH(QList<int>, sent);
        QFETCH(bool, whileStarting);
        const QString program = qEnvironmentVariable("VELATHRA_PROGRAM");
        QVERIFY2(QFile::exists(program), qPrintable(program));
        const QByteArray before = fileBytes(workBookPath());

        QProcess velathra;
        velathra.setProcessChannelMode(QProcess::ForwardedChannels);
        velathra.setWorkingDirectory(TestEnvironment::instance().workDir());
        velathra.start(program, {});
        QVERIFY(velathra.waitForStarted(10000));
        const qint64 pid = velathra.processId();
        QVERIFY2(waitFor([&] { return catchesSignals(pid, {SIGTERM, SIGHUP, SIGINT}); }),
                 "the program never caught the signals");
        if (!whileStarting) {
            // The book is open and the window shown a moment later.
            QVERIFY2(waitFor([&] { return holdsOpen(pid, workBookPath()); }), "the program never opened the book");
            QThread::msleep(300);
        }
        for (int s : sent)
            QCOMPARE(::kill(pid_t(pid), s), 0);

        QVERIFY2(velathra.waitForFinished(20000), "the program did not end");
        QCOMPARE(velathra.exitStatus(), QProcess::NormalExit);
        QCOMPARE(velathra.exitCode(), 0);
        // SaveSettings ran: a first run stores every key.
        for (const QString& key : writtenKeys())
            QVERIFY2(storedSetting(key) != QLatin1String("(none)"), qPrintable(key));
        QCOMPARE(storedSetting(QStringLiteral("ParagraphsPerPage")), QStringLiteral("4"));
        QCOMPARE(fileBytes(workBookPath()), before);
        QVERIFY(!QFile::exists(workBookPath() + QStringLiteral("-journal")));
    }

    // A note typed less than two seconds before the signal (its timed write not yet made) and a
    // bookmark added in the run are both kept.
    void noteTypedJustBeforeIsKept_data() { signalTable(false); }
    void noteTypedJustBeforeIsKept()
    {
        QFETCH(QList<int>, sent);
        DriverProcess program;
        QCOMPARE(program.start(TestEnvironment::instance().workDir()), QByteArray("ok ready"));
        const qint64 pid = program.process().processId();
        QVERIFY(catchesSignals(pid, {SIGTERM, SIGHUP, SIGINT}));
        QCOMPARE(program.command("goto 4"), QByteArray("ok"));
        QCOMPARE(program.command("bookmark", QStringLiteral("Signal mark")), QByteArray("ok"));
        const QString typed = QStringLiteral("Typed a moment before the signal");
        QCOMPARE(program.command("keys", typed), QByteArray("ok"));
        const DriverState s = program.state();
        QVERIFY(s.dirty);
        QCOMPARE(s.pane, typed);
        QVERIFY(!storedNotes(workBookPath()).value(4));
        for (int s : sent)
            QCOMPARE(::kill(pid_t(pid), s), 0);

        QVERIFY2(program.process().waitForFinished(20000), "the program did not end");
        QCOMPARE(program.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.process().exitCode(), 0);
        QCOMPARE(integrityCheck(workBookPath()), QStringLiteral("ok"));
        QCOMPARE(storedNotes(workBookPath()).value(4), std::optional<QByteArray>(typed.toUtf8()));
        QCOMPARE(storedSetting(QStringLiteral("BookMarkText0")), QStringLiteral("Signal mark"));
        QCOMPARE(storedSetting(QStringLiteral("BookMarkID0")), QStringLiteral("4"));
    }

    // The real program, its settings folder unwritable: a signal ends it all the same, without the
    // box that Exit shows then (which nobody would answer), the failure on stderr and kept for the
    // next start.
    void realProgramNeverWaitsOnABox_data()
    {
        QTest::addColumn<int>("sent");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGHUP") << int(SIGHUP);
        QTest::newRow("SIGINT") << int(SIGINT);
    }
    void realProgramNeverWaitsOnABox()
    {
        QFETCH(int, sent);
        const QString program = qEnvironmentVariable("VELATHRA_PROGRAM");
        QVERIFY2(QFile::exists(program), qPrintable(program));
        const QString blocker = TestEnvironment::instance().root() + QStringLiteral("/blocked-config");
        writeFile(blocker, "x");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), blocker + QStringLiteral("/sub"));
        const QString report = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/korvin/korvin-last-end.txt");
        QFile::remove(report);

        QProcess velathra;
        velathra.setProcessEnvironment(env);
        velathra.setWorkingDirectory(TestEnvironment::instance().workDir());
        velathra.start(program, {});
        QVERIFY(velathra.waitForStarted(10000));
        const qint64 pid = velathra.processId();
        QVERIFY2(waitFor([&] { return holdsOpen(pid, workBookPath()); }), "the program never opened the book");
        QThread::msleep(300);
        QCOMPARE(::kill(pid_t(pid), sent), 0);

        QVERIFY2(velathra.waitForFinished(20000), "the program did not end");
        QCOMPARE(velathra.exitStatus(), QProcess::NormalExit);
        QCOMPARE(velathra.exitCode(), 0);
        const QString said = QString::fromUtf8(velathra.readAllStandardError());
        QVERIFY2(said.contains(QStringLiteral("Your settings could not be saved: ")), qPrintable(said));
        QVERIFY2(QString::fromUtf8(fileBytes(report)).contains(QStringLiteral("Your settings could not be saved: ")),
                 qPrintable(report));
        QVERIFY(QFile::remove(report));
    }

    // A note typed while another program holds the book's lock, and a signal: the program ends
    // without a box, the settings written, the note's failure on stderr; the next start tells it,
    // with the note as it was typed.
    void noteThatCannotBeWrittenAtASignal()
    {
        DriverProcess program;
        program.process().setProcessChannelMode(QProcess::SeparateChannels);
        QCOMPARE(program.start(TestEnvironment::instance().workDir()), QByteArray("ok ready"));
        const qint64 pid = program.process().processId();
        QCOMPARE(program.command("goto 4"), QByteArray("ok"));
        QCOMPARE(program.command("bookmark", QStringLiteral("Locked mark")), QByteArray("ok"));
        const QString typed = QStringLiteral("Typed while the book was locked");
        QCOMPARE(program.command("keys", typed), QByteArray("ok"));
        sqlite3* other = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(workBookPath()).constData(), &other), SQLITE_OK);
        QCOMPARE(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        QCOMPARE(::kill(pid_t(pid), SIGTERM), 0);

        QVERIFY2(program.process().waitForFinished(20000), "the program did not end");
        sqlite3_close(other);
        QCOMPARE(program.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.process().exitCode(), 0);
        QCOMPARE(program.process().readAllStandardOutput().trimmed(), QByteArray("ended 0"));
        const QString said = QString::fromUtf8(program.process().readAllStandardError());
        QVERIFY2(said.contains(QStringLiteral("could not be saved when the program was ended")) && said.contains(typed),
                 qPrintable(said));
        QCOMPARE(storedSetting(QStringLiteral("BookMarkText0")), QStringLiteral("Locked mark"));
        QVERIFY(!storedNotes(workBookPath()).value(4));

        DriverProcess next;
        QCOMPARE(next.start(TestEnvironment::instance().workDir()), QByteArray("ok ready"));
        const QList<DriverMessage> told = next.messages();
        QCOMPARE(told.size(), 1);
        QVERIFY2(told[0].text.startsWith(QStringLiteral("When the program was last ended by the system")) &&
                     told[0].text.contains(typed),
                 qPrintable(told[0].text));
        const auto end = next.quit();
        QVERIFY2(end && end->size() == 1, "the next start failed or showed another message");
    }

    // In this process: the desktop session's end, and a signal raised here, end the program
    // without a box, whatever fails.
    void endOfSessionInProcess_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("commit-data request") << QStringLiteral("commit data");
        QTest::newRow("SIGTERM") << QStringLiteral("SIGTERM");
        // The settings cannot be written: no box, the failure kept for the next start, and a
        // second signal neither begins the end again nor cuts it short.
        QTest::newRow("SIGTERM twice, the settings unwritable") << QStringLiteral("SIGTERM twice");
        // Exit's box saying so is up when the signal comes: the program ends all the same, once.
        QTest::newRow("SIGTERM while Exit's box is up") << QStringLiteral("SIGTERM during Exit");
    }
    void endOfSessionInProcess()
    {
        QFETCH(QString, how);
        ScriptedServices ui;
        int ended = 0;
        frmMain::setEndProgramHook([&ended] { ++ended; });
        std::unique_ptr<frmMain> main = startMainWindow();
        QVERIFY(main);
        app::installEndOfSession();
        QVERIFY(main->runRecordOperation([&] { main->records().FindFirst(QStringLiteral("ID = 6")); }));
        main->mnuPara[3]->trigger();
        main->txtNote->moveCursor(QTextCursor::End);
        QTest::keyClicks(main->txtNote, QStringLiteral("Typed before the session ended"));
        QVERIFY(main->noteChanged());

        const bool unwritable = how != QLatin1String("commit data") && how != QLatin1String("SIGTERM");
        const bool duringExit = how == QLatin1String("SIGTERM during Exit");
        const QByteArray configHome = qgetenv("XDG_CONFIG_HOME");
        const auto restore = qScopeGuard([&] { qputenv("XDG_CONFIG_HOME", configHome); });
        if (unwritable) {
            // A folder under a regular file cannot be made, whoever runs the test.
            const QString blocker = TestEnvironment::instance().root() + QStringLiteral("/blocked-config");
            writeFile(blocker, "x");
            qputenv("XDG_CONFIG_HOME", QFile::encodeName(blocker + QStringLiteral("/sub")));
        }
        if (duringExit) {
            ui.onMessage = [&](const ShownMessage&) {
                QCOMPARE(::raise(SIGTERM), 0);
                QTRY_COMPARE(ended, 1);
            };
        }

        if (how == QLatin1String("commit data")) {
            auto* manager = qApp->findChild<QSessionManager*>();
            QVERIFY2(manager, "the application has no session manager");
            emit qApp->commitDataRequest(*manager);
        } else if (duringExit) {
            main->close();
        } else {
            QCOMPARE(::raise(SIGTERM), 0);
            if (unwritable)
                QCOMPARE(::raise(SIGTERM), 0);
            QTRY_VERIFY(ended > 0);
        }
        QTest::qWait(50);
        QCOMPARE(ended, 1);
        QVERIFY(!main->isVisible());
        QVERIFY(!main->noteChanged());
        QCOMPARE(readField(workBookPath(), 6, QStringLiteral("note")).toString(),
                 QStringLiteral("Typed before the session ended"));
        if (!unwritable) {
            QCOMPARE(storedSetting(QStringLiteral("ParagraphsPerPage")), QStringLiteral("3"));
            QVERIFY(ui.messages.isEmpty());
            return;
        }
        // Only Exit's own box, if Exit was under way; the next start tells what failed.
        QCOMPARE(ui.messages.size(), duringExit ? 1 : 0);
        ui.messages.clear();
        app::tellLastEnd(nullptr);
        QCOMPARE(ui.messages.size(), 1);
        QVERIFY2(ui.messages[0].text.startsWith(QStringLiteral("When the program was last ended by the system")) &&
                     ui.messages[0].text.contains(QStringLiteral("Your settings could not be saved: ")),
                 qPrintable(ui.messages[0].text));
        app::tellLastEnd(nullptr);
        QCOMPARE(ui.messages.size(), 1);
    }
};

VELATHRA_TEST_MAIN(TestTermination)
#include "tst_termination.moc"
