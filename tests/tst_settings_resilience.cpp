// The whole program over settings it cannot use: a malformed settings file starts it with the
// defaults, and a settings folder it cannot write costs nothing else (the note typed still
// reaches the book) and lets the program end cleanly.

#include "core/globals.h"
#include "core/settings.h"
#include "crash/driver_client.h"
#include "platform/text_box.h"
#include "reading/main_window.h"
#include "scripted_services.h"
#include "test_support.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QtTest>

#include <linux/capability.h>
#include <sys/prctl.h>

using namespace testing;

namespace {

// In the child: root without its power to write into what is not writable.
void withoutPermissionOverride()
{
    ::prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0);
}

}  // namespace

class TestSettingsResilience : public QObject {
    Q_OBJECT

    QString m_settingsRoot;  // XDG_CONFIG_HOME of the program under test

private slots:
    void init()
    {
        copySampleBook(workBookPath());
        m_settingsRoot = TestEnvironment::instance().root() + QStringLiteral("/other-config");
    }
    void cleanup()
    {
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
        app::resetGlobals();
        app::InitGlobals();
        app::LoadSettings();
        auto* w = new frmMain;
        QVERIFY(w->Form_Load());
        w->show();
        QVERIFY(w->openRecordSet());
        QVERIFY(ui.messages.isEmpty());
        const app::DisplaySettings& s = app::globals().CurrentSettings;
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
        app::resetGlobals();
        app::LoadSettings();
        QCOMPARE(app::globals().CurrentSettings.ParagraphsPerPage, qint16(4));
    }

    void unwritableSettingsFolderAtExit_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("folder blocked by a file") << QStringLiteral("blocked");
        QTest::newRow("read-only folder") << QStringLiteral("read-only");
        QTest::newRow("settings file is a folder") << QStringLiteral("file is folder");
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
        } else {
            QDir().mkpath(file);
        }
        const QByteArray before = kept.isEmpty() ? QByteArray() : fileBytes(kept);

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_settingsRoot);
        DriverProcess program;
        QCOMPARE(program.start(TestEnvironment::instance().workDir(), childSetup, env), QByteArray("ok ready"));
        if (how == QLatin1String("read-only") && program.command("canwrite", file) != "ok 0")
            QSKIP("the permission override of root cannot be given up here");
        QCOMPARE(program.command("goto 4"), QByteArray("ok"));
        QCOMPARE(program.command("keys", QStringLiteral("Typed before the end")), QByteArray("ok"));
        // The end: the note is written, the settings cannot be, nothing is said and the process
        // ends cleanly.
        const auto end = program.quit();
        QVERIFY2(end, "the program did not end cleanly");
        QVERIFY(end->isEmpty());
        QCOMPARE(storedNotes(workBookPath()).value(4), std::optional<QByteArray>("Typed before the end"));
        if (!kept.isEmpty())
            QCOMPARE(fileBytes(kept), before);
        else
            QVERIFY(QFileInfo(file).isDir());
        QCOMPARE(integrityCheck(workBookPath()), QStringLiteral("ok"));
    }
};

VELATHRA_TEST_MAIN(TestSettingsResilience)
#include "tst_settings_resilience.moc"
