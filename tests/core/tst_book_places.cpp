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

    // What stands at a book's place may be no book: a FIFO (whose opening waits for a writer for
    // good), a device, a folder, a link that leads nowhere. Only regular files are books, and
    // nothing else is ever opened. A link at the reader's own place that leads nowhere (their
    // book on a drive that is not mounted) is told, and no other book is opened instead: the
    // reader's notes would be written into it.
    void whatStandsAtABooksPlace_data()
    {
        QTest::addColumn<QString>("thing");
        QTest::addColumn<QString>("where");  // "own", "work", "leftover" or "own folder"
        QTest::addColumn<bool>("workBook");  // a book in the working folder too
        QTest::addColumn<QString>("told");   // empty: the working folder's book is opened

        QTest::newRow("FIFO at the reader's place") << "fifo" << "own" << true << QString();
        QTest::newRow("FIFO in the working folder") << "fifo" << "work" << false
                                                    << QStringLiteral("Unable to find: korvin.mdb");
        QTest::newRow("FIFO named like a leftover") << "fifo" << "leftover" << true << QString();
        QTest::newRow("folder at the reader's place") << "folder" << "own" << true << QString();
        QTest::newRow("link to a device at the reader's place") << "device" << "own" << true << QString();
        QTest::newRow("dangling link at the reader's place")
            << "dangling" << "own" << true << QStringLiteral(" is a link to %1, which is not there");
        QTest::newRow("dangling link, no other book")
            << "dangling" << "own" << false << QStringLiteral(" is a link to %1, which is not there");
        QTest::newRow("loop of links at the reader's place")
            << "loop" << "own" << true << QStringLiteral(" is a link to %1, which leads back to itself");
        QTest::newRow("the reader's folder a dangling link")
            << "dangling" << "own folder" << true << QStringLiteral(" is a link to %1, which is not there");
    }
    void whatStandsAtABooksPlace()
    {
        QFETCH(QString, thing);
        QFETCH(QString, where);
        QFETCH(bool, workBook);
        QFETCH(QString, told);
        TestEnvironment& env = TestEnvironment::instance();
        const QString ownFolder = env.dataHome() + QStringLiteral("/korvin");
        const QString own = ownFolder + QStringLiteral("/korvin.mdb");
        const QString missing = env.root() + QStringLiteral("/unmounted/korvin.mdb");
        QDir(ownFolder).removeRecursively();
        QFile::remove(ownFolder);
        QFile::remove(workBookPath());
        env.clearSettings();
        if (workBook)
            makeFixtureBook(workBookPath(), simpleRows(6));
        const QByteArray before = workBook ? fileBytes(workBookPath()) : QByteArray();

        QString place = own;
        if (where == QLatin1String("work"))
            place = workBookPath();
        else if (where == QLatin1String("leftover"))
            place = ownFolder + QStringLiteral("/.korvin.mdb-a1b2c3.part");
        if (where == QLatin1String("own folder")) {
            QVERIFY(QDir().mkpath(env.dataHome()));
            QVERIFY(QFile::link(env.root() + QStringLiteral("/unmounted"), ownFolder));
        } else {
            QVERIFY(QDir().mkpath(QFileInfo(place).path()));
        }
        const QByteArray name = QFile::encodeName(place);
        QString target;
        if (thing == QLatin1String("fifo")) {
            QCOMPARE(::mkfifo(name.constData(), 0600), 0);
        } else if (thing == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(place));
        } else if (thing == QLatin1String("device")) {
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), place));
        } else if (thing == QLatin1String("dangling") && where != QLatin1String("own folder")) {
            target = missing;
            QVERIFY(QFile::link(target, place));
        } else if (thing == QLatin1String("loop")) {
            target = ownFolder + QStringLiteral("/other.mdb");
            QCOMPARE(::symlink(QFile::encodeName(target).constData(), name.constData()), 0);
            QCOMPARE(::symlink(name.constData(), QFile::encodeName(target).constData()), 0);
        }
        if (where == QLatin1String("own folder"))
            target = env.root() + QStringLiteral("/unmounted");

        DriverProcess p;
        const QByteArray started = p.start(env.workDir());
        if (told.isEmpty()) {
            QCOMPARE(started, QByteArray("ok ready"));
            QVERIFY(p.messages().isEmpty());
            QVERIFY2(p.state().page.contains(QStringLiteral("Section 1 body text.")), qPrintable(p.state().page));
            QVERIFY(p.quit());
        } else {
            // The program ends at once, having told why, and writes nothing.
            QVERIFY2(started.startsWith("err start"), started.constData());
            const QList<DriverMessage> shown = DriverProcess::messagesOf(started.mid(4));
            QCOMPARE(shown.size(), 1);
            const QString expected = told.contains(QLatin1String("%1")) ? told.arg(target) : told;
            QVERIFY2(shown[0].text.contains(expected), qPrintable(shown[0].text));
            if (told.contains(QLatin1String("%1")))
                QVERIFY2(shown[0].text.startsWith(QStringLiteral("Unable to open the book database: ") + own),
                         qPrintable(shown[0].text));
            QVERIFY(p.process().waitForFinished(10000));
            QVERIFY(!QFileInfo::exists(env.settingsFile()));
        }
        if (workBook)
            QCOMPARE(fileBytes(workBookPath()), before);
        QVERIFY(!QFileInfo::exists(workBookPath() + QStringLiteral("-journal")));
        // What stood at the place is still there as it was.
        if (thing == QLatin1String("fifo"))
            QVERIFY(QFileInfo::exists(place) && !QFileInfo(place).isFile());
        QDir(ownFolder).removeRecursively();
        QFile::remove(ownFolder);
        QFile::remove(place);
    }
};

VELATHRA_TEST_MAIN(TestBookPlaces)
#include "tst_book_places.moc"
