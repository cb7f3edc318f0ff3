// The whole program over settings it cannot use: a malformed settings file starts it with the
// defaults, and a settings folder it cannot write costs nothing else (the note typed still
// reaches the book), is told, and lets the program end cleanly.

#include "core/reader_settings.h"
#include "core/settings.h"
#include "crash/driver_client.h"
#include "gui/platform/text_box.h"
#include "gui/reading/main_window.h"
#include "scripted_services.h"
#include "window_support.h"
#include "test_support.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QtTest>

#include <linux/capability.h>
#include <sys/mount.h>
#include <sys/prctl.h>

using namespace testing;

namespace {

// In the child: root without its power to write into what is not writable.
void withoutPermissionOverride()
{
    ::prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0);
}

// In the child: root without its powers to write and to read what it may not.
void withoutPermissionOverrides()
{
    ::prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0);
    ::prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0);
}

}  // namespace

class TestSettingsResilience : public QObject {
    Q_OBJECT

    QString m_settingsRoot;  // XDG_CONFIG_HOME of the program under test
    bool m_mounted = false;

private slots:
    void init()
    {
        copySampleBook(workBookPath());
        m_settingsRoot = TestEnvironment::instance().root() + QStringLiteral("/other-config");
    }
    void cleanup()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_settingsRoot + QStringLiteral("/korvin")).constData(), MNT_DETACH);
        m_mounted = false;
        QFile::setPermissions(m_settingsRoot + QStringLiteral("/korvin"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QDir(m_settingsRoot).removeRecursively();
    }

    void malformedFileStartsWithDefaults()
    {
        TestEnvironment::instance().clearSettings();
        QDir().mkpath(QFileInfo(TestEnvironment::instance().settingsFile()).path());
        QByteArray junk("[Settings]\nParagraphsPerPage=\xff\xfe\nFontSize==\n[[\x01\x02\n");
        junk += QByteArray(300, '\0');
        junk += "\nFontName\n=Arial\n[Settings\nViewNote=maybe\n";
        writeFile(TestEnvironment::instance().settingsFile(), junk);

        ScriptedServices ui;
        frmMain::setEndProgramHook([] {});
        testing::resetProgramState();
        core::LoadSettings();
        auto* w = new frmMain;
        QVERIFY(w->Form_Load());
        w->show();
        QVERIFY(w->openRecordSet());
        QVERIFY(ui.messages.isEmpty());
        const core::DisplaySettings& s = core::readerSettings().display();
        QCOMPARE(s.ParagraphsPerPage, qint16(4));
        QCOMPARE(s.FontName, QStringLiteral("Times New Roman"));
        QCOMPARE(s.FontSize, qint16(12));
        QVERIFY(s.ViewNote);
        // The window shows them: four sections a page, the default font in the page text.
        QVERIFY(w->mnuPara[4]->isChecked());
        QCOMPARE(w->txtMain->font().family(), QStringLiteral("Times New Roman"));
        QCOMPARE(w->txtMain->font().pointSize(), 12);
        w->close();
        delete w;
        // The end of the run wrote settings that read back.
        testing::resetProgramState();
        core::LoadSettings();
        QCOMPARE(core::readerSettings().display().ParagraphsPerPage, qint16(4));
    }

    void unwritableSettingsFolderAtExit_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("folder blocked by a file") << QStringLiteral("blocked");
        QTest::newRow("read-only folder") << QStringLiteral("read-only");
        QTest::newRow("settings file is a folder") << QStringLiteral("file is folder");
        // A file that cannot be read is not replaced by one without what it holds.
        QTest::newRow("settings file that cannot be read") << QStringLiteral("unreadable");
    }
    void unwritableSettingsFolderAtExit()
    {
        QFETCH(QString, how);
        const QString folder = m_settingsRoot + QStringLiteral("/korvin");
        const QString file = folder + QStringLiteral("/korvin.ini");
        QDir().mkpath(m_settingsRoot);
        std::function<void()> childSetup;
        QString kept;  // what must be left as it was
        if (how == QLatin1String("blocked")) {
            writeFile(folder, "not a folder");
            kept = folder;
        } else if (how == QLatin1String("read-only")) {
            QDir().mkpath(folder);
            writeFile(file, "[Settings]\nFontSize=14\nParagraphsPerPage=3\nSomethingElse=kept\n");
            QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
            childSetup = withoutPermissionOverride;
            kept = file;
        } else if (how == QLatin1String("unreadable")) {
            QDir().mkpath(folder);
            writeFile(file, "[Settings]\nFontSize=14\nSomethingElse=kept\n");
            // Writable, so that only the program's care keeps it.
            QVERIFY(QFile::setPermissions(file, QFile::WriteOwner));
            childSetup = withoutPermissionOverrides;
            kept = file;
        } else {
            QDir().mkpath(file);
        }
        const QByteArray before = kept.isEmpty() ? QByteArray() : fileBytes(kept);

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_settingsRoot);
        DriverProcess program;
        QCOMPARE(program.start(TestEnvironment::instance().workDir(), childSetup, env), QByteArray("ok ready"));
        // Neither file can be opened for reading and writing by a program without the overrides.
        if ((how == QLatin1String("read-only") || how == QLatin1String("unreadable"))
            && program.command("canwrite", file) != "ok 0")
            QSKIP("the permission override of root cannot be given up here");
        QCOMPARE(program.command("goto 4"), QByteArray("ok"));
        QCOMPARE(program.command("keys", QStringLiteral("Typed before the end")), QByteArray("ok"));
        // The end: the note is written, the settings cannot be and the reader is told so, and
        // the process ends cleanly.
        const auto end = program.quit();
        QVERIFY2(end, "the program did not end cleanly");
        QCOMPARE(end->size(), 1);
        QCOMPARE(end->first().title, QStringLiteral("Velathra"));
        QVERIFY2(end->first().text.startsWith(QStringLiteral("Your settings could not be saved: ") + file),
                 qPrintable(end->first().text));
        QCOMPARE(storedNotes(workBookPath()).value(4), std::optional<QByteArray>("Typed before the end"));
        if (!kept.isEmpty())
            QCOMPARE(fileBytes(kept), before);
        else
            QVERIFY(QFileInfo(file).isDir());
        QCOMPARE(integrityCheck(workBookPath()), QStringLiteral("ok"));
    }

    // The settings folder on a small disk that is full, or fills up while the settings are
    // written: the earlier file stays byte for byte, no partial file is left, the reader is
    // told, and the program ends cleanly with the note written.
    void settingsOnAFullDisk_data()
    {
        QTest::addColumn<bool>("full");     // full from the start, or filling halfway
        QTest::addColumn<bool>("earlier");  // a settings file is there before
        QTest::newRow("full disk, earlier file") << true << true;
        QTest::newRow("full disk, no file") << true << false;
        QTest::newRow("disk that fills halfway, earlier file") << false << true;
        QTest::newRow("disk that fills halfway, no file") << false << false;
    }
    void settingsOnAFullDisk()
    {
        QFETCH(bool, full);
        QFETCH(bool, earlier);
        const QString folder = m_settingsRoot + QStringLiteral("/korvin");
        const QString file = folder + QStringLiteral("/korvin.ini");
        QDir().mkpath(folder);
        if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, "size=16384,mode=0755") != 0)
            QSKIP("no tmpfs can be mounted here");
        m_mounted = true;
        // An earlier file of 8 KB (a key of another program among the settings), which every
        // rewrite keeps: with it, 4 KB are left. Without it, 8 KB are left, less than this run's
        // settings with a long bookmark need.
        QByteArray earlierFile = "[Settings]\nFontSize=14\nForeign=" + QByteArray(8200, 'f') + "\n";
        if (earlier)
            writeFile(file, earlierFile);
        else
            writeFile(folder + QStringLiteral("/filler"), QByteArray(8192, 'x'));
        if (full) {
            QFile filler(folder + QStringLiteral("/filler"));
            QVERIFY(filler.open(QIODevice::Append | QIODevice::Unbuffered));
            const QByteArray block(1024, 'x');
            while (filler.write(block) == block.size()) {
            }
        }
        const QStringList filesBefore = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_settingsRoot);
        DriverProcess program;
        QCOMPARE(program.start(TestEnvironment::instance().workDir(), {}, env), QByteArray("ok ready"));
        QCOMPARE(program.command("goto 4"), QByteArray("ok"));
        QCOMPARE(program.command("para 7"), QByteArray("ok"));
        QCOMPARE(program.command("bookmark", QStringLiteral("Kept ") + QString(9000, QLatin1Char('m'))),
                 QByteArray("ok"));
        QCOMPARE(program.command("keys", QStringLiteral("Typed before the end")), QByteArray("ok"));
        const auto end = program.quit();
        QVERIFY2(end, "the program did not end cleanly");
        QCOMPARE(end->size(), 1);
        QCOMPARE(end->first().title, QStringLiteral("Velathra"));
        QVERIFY2(end->first().text.startsWith(QStringLiteral("Your settings could not be saved: ") + file),
                 qPrintable(end->first().text));
        QVERIFY2(end->first().text.contains(QStringLiteral("No space left on device")), qPrintable(end->first().text));
        QCOMPARE(storedNotes(workBookPath()).value(4), std::optional<QByteArray>("Typed before the end"));
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System), filesBefore);
        if (earlier)
            QCOMPARE(fileBytes(file), earlierFile);
        else
            QVERIFY(!QFileInfo::exists(file));
    }
};

VELATHRA_TEST_MAIN(TestSettingsResilience)
#include "tst_settings_resilience.moc"
