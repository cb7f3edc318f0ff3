// Where the program finds its book and whose it is. An installed program, started by readers who
// cannot write the install's folders, gives each reader a copy of the installed book of their own
// in which their notes are kept across restarts; another reader never sees them, and the
// installed book stays as it was; a reader for whom no copy can be made reads the installed book
// and is told why. A book beside the program is found from any working folder.

#include "access_fixtures.h"
#include "crash/driver_client.h"
#include "test_support.h"

#include <QDirIterator>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace testing;

namespace {

// The environment of a reader who logs in afresh: a home of their own and nothing else of ours.
QProcessEnvironment freshReader(const QString& home)
{
    QProcessEnvironment env;
    env.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH", QStringLiteral("/usr/bin:/bin")));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/runtime"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // A sanitized build reports to the error output here: the reports' folder is not theirs.
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS"}) {
        QStringList options = qEnvironmentVariable(name).split(QLatin1Char(':'), Qt::SkipEmptyParts);
        options.removeIf([](const QString& o) { return o.startsWith(QLatin1String("log_path=")); });
        if (!options.isEmpty())
            env.insert(QString::fromLatin1(name), options.join(QLatin1Char(':')));
    }
    return env;
}

// Hands a reader's folder (made here by root) to the reader, with a runtime folder of theirs.
bool chownTree(const QString& path, uid_t uid)
{
    QDir().mkpath(path + QStringLiteral("/runtime"));
    QFile::setPermissions(path + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    bool ok = ::chown(QFile::encodeName(path).constData(), uid, uid) == 0;
    QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        ok = ::lchown(QFile::encodeName(it.next()).constData(), uid, uid) == 0 && ok;
    return ok;
}

}  // namespace

class TestBookPlaces : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Other users must be able to reach the files this test makes for them.
        QVERIFY(QFile::setPermissions(TestEnvironment::instance().root(),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                          QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                          QFileDevice::ExeOther));
    }

    void installedBookCopiedForEachReader()
    {
        if (::geteuid() != 0)
            QSKIP("starting the program as other readers needs root");
        const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        if (setpriv.isEmpty())
            QSKIP("setpriv (util-linux) is not installed");

        const QString root = TestEnvironment::instance().root();
        const QString prefix = root + QStringLiteral("/prefix");
        QProcess install;
        install.setProcessChannelMode(QProcess::MergedChannels);
        install.start(qEnvironmentVariable("VELATHRA_CMAKE", QStringLiteral("cmake")),
                      {QStringLiteral("--install"), qEnvironmentVariable("VELATHRA_BUILD_DIR"), QStringLiteral("--prefix"),
                       prefix});
        QVERIFY(install.waitForFinished(120000));
        QVERIFY2(install.exitCode() == 0, install.readAll().constData());
        // The driver runs the real window; beside the installed program its search list is the
        // installed program's.
        const QString driver = prefix + QStringLiteral("/bin/crash_driver");
        QVERIFY(QFile::copy(crashDriverPath(), driver));
        const QString installed = prefix + QStringLiteral("/share/velathra/korvin/korvin.mdb");
        const QByteArray installedBytes = fileBytes(installed);
        QVERIFY(!installedBytes.isEmpty());
        QVERIFY(QFileInfo(prefix + QStringLiteral("/libexec/velathra/velathra-convert")).isExecutable());
        const QString firstNote = readField(installed, 1, QStringLiteral("note")).toString();

        auto homeOf = [&](uid_t uid) {
            const QString home = root + QStringLiteral("/home-%1").arg(uid);
            QDir().mkpath(home + QStringLiteral("/work"));
            return chownTree(home, uid) ? home : QString();
        };
        auto run = [&](uid_t uid, const QString& home, DriverProcess& p) {
            return p.startAs(setpriv,
                             {QStringLiteral("--reuid=%1").arg(uid), QStringLiteral("--regid=%1").arg(uid),
                              QStringLiteral("--clear-groups"), driver, QStringLiteral("script")},
                             home + QStringLiteral("/work"), freshReader(home));
        };
        const uid_t first = 61001;
        const uid_t second = 61002;
        const QString firstHome = homeOf(first);
        const QString secondHome = homeOf(second);
        QVERIFY(!firstHome.isEmpty() && !secondHome.isEmpty());
        const QString firstCopy = firstHome + QStringLiteral("/.local/share/korvin/korvin.mdb");
        const QString typed = QStringLiteral(" typed by the first reader");
        {
            DriverProcess p;
            QCOMPARE(run(first, firstHome, p), QByteArray("ok ready"));
            QCOMPARE(p.messages().size(), 0);
            // The installed book is not the first reader's to write.
            QCOMPARE(p.command("canwrite", installed), QByteArray("ok 0"));
            QCOMPARE(p.command("canwrite", firstCopy), QByteArray("ok 1"));
            QCOMPARE(p.command("keys", typed), QByteArray("ok"));
            QCOMPARE(p.command("next"), QByteArray("ok"));
            const auto told = p.quit();
            QVERIFY(told);
            QVERIFY(told->isEmpty());
        }
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(firstCopy).constData(), &info), 0);
        QCOMPARE(info.st_uid, first);
        QCOMPARE(readField(firstCopy, 1, QStringLiteral("note")).toString(), firstNote + typed);
        {
            DriverProcess p;
            QCOMPARE(run(first, firstHome, p), QByteArray("ok ready"));
            QCOMPARE(p.state().pane, firstNote + typed);
            QVERIFY(p.quit());
        }
        {
            DriverProcess p;
            QCOMPARE(run(second, secondHome, p), QByteArray("ok ready"));
            QCOMPARE(p.state().pane, firstNote);
            QVERIFY(p.quit());
        }
        QVERIFY(QFileInfo::exists(secondHome + QStringLiteral("/.local/share/korvin/korvin.mdb")));
        QCOMPARE(fileBytes(installed), installedBytes);

        // A reader with an Access book of their own: converted by the installed converter.
        const uid_t third = 61003;
        const QString thirdHome = root + QStringLiteral("/home-%1").arg(third);
        QDir().mkpath(thirdHome + QStringLiteral("/work"));
        QDir().mkpath(thirdHome + QStringLiteral("/.local/share/korvin"));
        const QString thirdBook = thirdHome + QStringLiteral("/.local/share/korvin/korvin.mdb");
        QVERIFY(QFile::copy(accessFixture(QStringLiteral("small-V2000.mdb")), thirdBook));
        QVERIFY(chownTree(thirdHome, third));
        {
            DriverProcess p;
            QCOMPARE(run(third, thirdHome, p), QByteArray("ok ready"));
            const QList<DriverMessage> told = p.messages();
            QCOMPARE(told.size(), 1);
            QVERIFY2(told.first().text.contains(QStringLiteral("converted")), qPrintable(told.first().text));
            QVERIFY(p.quit());
        }
        QCOMPARE(compareWithRows(thirdBook, accessRows(QStringLiteral("small.json"))), QString());
        QCOMPARE(fileBytes(thirdHome + QStringLiteral("/.local/share/korvin/korvin-access.mdb")),
                 fileBytes(accessFixture(QStringLiteral("small-V2000.mdb"))));
        QCOMPARE(fileBytes(installed), installedBytes);

        // A reader whose data folder cannot be made (a file stands where it would be): the
        // installed book is opened as it is, and the reader is told why.
        const uid_t fourth = 61004;
        const QString fourthHome = root + QStringLiteral("/home-%1").arg(fourth);
        QDir().mkpath(fourthHome + QStringLiteral("/work"));
        QDir().mkpath(fourthHome + QStringLiteral("/.local"));
        writeFile(fourthHome + QStringLiteral("/.local/share"), "not a folder");
        QVERIFY(chownTree(fourthHome, fourth));
        {
            DriverProcess p;
            QCOMPARE(run(fourth, fourthHome, p), QByteArray("ok ready"));
            const QList<DriverMessage> told = p.messages();
            QCOMPARE(told.size(), 1);
            QVERIFY2(told.first().text.startsWith(QStringLiteral("A copy of the book of your own cannot be made in ") +
                                                  fourthHome + QStringLiteral("/.local/share/korvin")),
                     qPrintable(told.first().text));
            QVERIFY2(told.first().text.contains(QStringLiteral("The installed book is opened")),
                     qPrintable(told.first().text));
            QCOMPARE(p.state().pane, firstNote);
            // Nor does the reading plan go into the book every reader shares.
            const QList<DriverMessage> planTold = DriverProcess::messagesOf(p.command("plan 2"));
            QCOMPARE(planTold.size(), 1);
            QVERIFY2(planTold.first().text.contains(QStringLiteral("is the installed book")),
                     qPrintable(planTold.first().text));
            QVERIFY(p.quit());
        }
        QCOMPARE(fileBytes(fourthHome + QStringLiteral("/.local/share")), QByteArray("not a folder"));
        QCOMPARE(fileBytes(installed), installedBytes);
    }

    // The program started from another folder finds the book beside itself; an Access book there
    // is converted into the reader's data folder and left as it was.
    void bookBesideTheProgram_data()
    {
        QTest::addColumn<QString>("book");
        QTest::newRow("SQLite book") << "sqlite";
        QTest::newRow("Access book") << "access";
    }
    void bookBesideTheProgram()
    {
        QFETCH(QString, book);
        QTemporaryDir base(TestEnvironment::instance().root() + QStringLiteral("/beside-XXXXXX"));
        const QString programFolder = base.path() + QStringLiteral("/program");
        const QString elsewhere = base.path() + QStringLiteral("/elsewhere");
        QDir().mkpath(programFolder);
        QDir().mkpath(elsewhere);
        QDir().mkpath(base.path() + QStringLiteral("/home/runtime"));
        QFile::setPermissions(base.path() + QStringLiteral("/home/runtime"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        const QString driver = programFolder + QStringLiteral("/crash_driver");
        QVERIFY(QFile::copy(crashDriverPath(), driver));
        QVERIFY(QFile::copy(QFileInfo(crashDriverPath()).path() + QStringLiteral("/velathra-convert"),
                            programFolder + QStringLiteral("/velathra-convert")));
        const QString beside = programFolder + QStringLiteral("/korvin.mdb");
        if (book == QLatin1String("sqlite"))
            makeFixtureBook(beside, simpleRows(6));
        else
            QVERIFY(QFile::copy(accessFixture(QStringLiteral("small-V2003.mdb")), beside));
        const QByteArray before = fileBytes(beside);

        DriverProcess p;
        QCOMPARE(p.startAs(driver, {QStringLiteral("script")}, elsewhere, freshReader(base.path() + QStringLiteral("/home"))),
                 QByteArray("ok ready"));
        const QString readerCopy = base.path() + QStringLiteral("/home/.local/share/korvin/korvin.mdb");
        if (book == QLatin1String("sqlite")) {
            QVERIFY(p.messages().isEmpty());
            QVERIFY2(p.state().page.contains(QStringLiteral("Section 1 body text.")), qPrintable(p.state().page));
            QVERIFY(!QFileInfo::exists(readerCopy));
        } else {
            QCOMPARE(p.messages().size(), 1);
            QVERIFY(p.quit());
            QCOMPARE(compareWithRows(readerCopy, accessRows(QStringLiteral("small.json"))), QString());
            QCOMPARE(fileBytes(beside), before);
        }
    }
};

VELATHRA_TEST_MAIN(TestBookPlaces)
#include "tst_book_places.moc"
