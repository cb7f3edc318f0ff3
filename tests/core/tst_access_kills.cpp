// The conversion of an Access book killed with SIGKILL at random moments: the program, the
// converter it started, or both. After every kill the reader's data folder holds either the
// Access file as it was or the complete converted book under the book's name, never a half book,
// and the original is intact; a later start opens a complete book (converting again when needed),
// removes what the killed run left and keeps the original once.

#include "access_fixtures.h"
#include "core/book_location.h"
#include "crash/driver_client.h"
#include "test_support.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <csignal>
#include <sys/types.h>

using namespace testing;

namespace {

// The processes whose parent is pid.
QList<qint64> childrenOf(qint64 pid)
{
    QList<qint64> children;
    QFile f(QStringLiteral("/proc/%1/task/%1/children").arg(pid));
    if (f.open(QIODevice::ReadOnly)) {
        for (const QByteArray& field : f.readAll().simplified().split(' '))
            if (!field.isEmpty())
                children << field.toLongLong();
    }
    return children;
}

// One reader's folders: a data folder (with the reader's book folder), settings, home and a
// working folder.
class Reader {
public:
    Reader() : m_root(TestEnvironment::instance().root() + QStringLiteral("/reader-XXXXXX"))
    {
        for (const char* sub : {"data/korvin", "config", "home", "work"})
            QDir(m_root.path()).mkpath(QString::fromLatin1(sub));
    }
    QString folder() const { return m_root.path() + QStringLiteral("/data/korvin"); }
    QString book() const { return folder() + QStringLiteral("/korvin.mdb"); }
    QString work() const { return m_root.path() + QStringLiteral("/work"); }
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_root.path() + QStringLiteral("/data"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_root.path() + QStringLiteral("/config"));
        env.insert(QStringLiteral("HOME"), m_root.path() + QStringLiteral("/home"));
        return env;
    }

private:
    QTemporaryDir m_root;
};

bool isPart(const QString& name)
{
    return name.startsWith(QLatin1String(core::kPartPrefix)) && name.endsWith(QLatin1String(core::kPartSuffix));
}

bool isKept(const QString& name)
{
    return name.startsWith(QLatin1String("korvin-access")) && name.endsWith(QLatin1String(".mdb"));
}

}  // namespace

class TestAccessKills : public QObject {
    Q_OBJECT

    QByteArray m_original;
    QJsonArray m_rows;

    // What a folder may hold at any moment: the book (the Access file or the complete converted
    // book), kept originals and temporary files. Empty when so, else what is wrong.
    QString checkFolder(const Reader& r, bool accessInReaderFolder, int* parts)
    {
        QStringList kept;
        for (const QString& name : filesIn(r.folder())) {
            if (isPart(name))
                ++*parts;
            else if (isKept(name))
                kept << name;
            else if (name != QLatin1String("korvin.mdb"))
                return QStringLiteral("an unexpected file: ") + name;
        }
        const bool bookThere = QFileInfo::exists(r.book());
        bool originalFound = false;
        if (bookThere) {
            const QByteArray book = fileBytes(r.book());
            if (book == m_original) {
                originalFound = true;
            } else {
                const QString problem = compareWithRows(r.book(), m_rows);
                if (!problem.isEmpty())
                    return QStringLiteral("a half book: ") + problem;
            }
        }
        for (const QString& name : kept) {
            if (fileBytes(r.folder() + QLatin1Char('/') + name) != m_original)
                return QStringLiteral("a kept file that is not the original: ") + name;
            originalFound = true;
        }
        if (accessInReaderFolder) {
            if (!bookThere)
                return QStringLiteral("no korvin.mdb in the reader's folder");
            if (!originalFound)
                return QStringLiteral("the original is lost");
        } else {
            if (fileBytes(r.work() + QStringLiteral("/korvin.mdb")) != m_original)
                return QStringLiteral("the Access file in the working folder changed");
            if (!kept.isEmpty())
                return QStringLiteral("a kept copy of a file that was not in the reader's folder");
        }
        return {};
    }

private slots:
    void initTestCase()
    {
        QVERIFY(!core::converterPath().isEmpty());
        QVERIFY(QFileInfo(crashDriverPath()).isExecutable());
        m_original = fileBytes(accessFixture(QStringLiteral("sample-V2000.mdb")));
        m_rows = accessRows(QStringLiteral("sample-V2000.json"));
        QVERIFY(!m_original.isEmpty() && !m_rows.isEmpty());
    }

    void killedAtRandomMoments()
    {
        // How long a conversion takes here, the window in which the kills fall.
        QElapsedTimer clock;
        qint64 convertNs = 0;
        {
            Reader r;
            writeFile(r.work() + QStringLiteral("/korvin.mdb"), m_original);
            QProcess p;
            p.setProcessEnvironment(r.environment());
            p.setWorkingDirectory(r.work());
            p.start(crashDriverPath(), {QStringLiteral("script")});
            QVERIFY(p.waitForStarted());
            clock.start();
            qint64 appeared = -1;
            qint64 gone = -1;
            while (!p.canReadLine() && p.state() == QProcess::Running) {
                const bool running = !childrenOf(p.processId()).isEmpty();
                if (appeared < 0 && running)
                    appeared = clock.nsecsElapsed();
                if (appeared >= 0 && gone < 0 && !running)
                    gone = clock.nsecsElapsed();
                p.waitForReadyRead(0);
                QThread::usleep(20);
            }
            QCOMPARE(p.readLine().trimmed(), QByteArray("ok ready"));
            QVERIFY2(appeared >= 0 && gone > appeared, "the converter was never seen");
            convertNs = gone - appeared;
            p.write("quit\n");
            p.waitForFinished(20000);
            QCOMPARE(compareWithRows(r.book(), m_rows), QString());
        }

        QRandomGenerator rng(1224);
        const char* victims[] = {"program", "converter", "both"};
        int afterKill[3] = {0, 0, 0};  // the original in place, the converted book in place, no book yet
        int partsLeft = 0;
        int killedConverting = 0;
        const int trials = 48;
        for (int trial = 0; trial < trials; ++trial) {
            const QString victim = QString::fromLatin1(victims[trial % 3]);
            const bool inReaderFolder = (trial / 3) % 2 == 0;
            Reader r;
            const QString access = inReaderFolder ? r.book() : r.work() + QStringLiteral("/korvin.mdb");
            writeFile(access, m_original);

            QProcess p;
            p.setProcessEnvironment(r.environment());
            p.setWorkingDirectory(r.work());
            p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            p.start(crashDriverPath(), {QStringLiteral("script")});
            QVERIFY(p.waitForStarted());
            const qint64 program = p.processId();
            // Wait for the converter, then kill within the conversion and the placing after it.
            qint64 converter = -1;
            clock.start();
            while (converter < 0 && p.state() == QProcess::Running && clock.elapsed() < 20000) {
                const QList<qint64> children = childrenOf(program);
                if (!children.isEmpty())
                    converter = children.first();
                else
                    QThread::usleep(20);
            }
            QVERIFY2(converter > 0, "the converter was never seen");
            // The program goes on for a moment after the converter: it checks and places the book.
            const qint64 window = victim == QLatin1String("converter") ? convertNs : convertNs * 2;
            const qint64 delayNs = qint64(rng.bounded(quint64(window) + 1));
            clock.start();
            while (clock.nsecsElapsed() < delayNs)
                QThread::usleep(10);
            if (childrenOf(program).contains(converter))
                ++killedConverting;
            if (victim != QLatin1String("program"))
                ::kill(pid_t(converter), SIGKILL);
            if (victim != QLatin1String("converter"))
                ::kill(pid_t(program), SIGKILL);
            // A program whose converter had already finished reads its script: none comes.
            p.closeWriteChannel();
            QVERIFY(p.waitForFinished(20000));

            int parts = 0;
            QString problem = checkFolder(r, inReaderFolder, &parts);
            QVERIFY2(problem.isEmpty(), qPrintable(QStringLiteral("trial %1 (%2) after the kill: %3")
                                                       .arg(trial)
                                                       .arg(victim, problem)));
            partsLeft += parts;
            const bool converted = QFileInfo::exists(r.book()) && fileBytes(r.book()) != m_original;
            ++afterKill[!QFileInfo::exists(r.book()) ? 2 : converted ? 1 : 0];

            // A later start: a complete book, the reader told only when it converts now.
            DriverProcess next;
            QByteArray answer = next.start(r.work(), {}, r.environment());
            QVERIFY2(answer == "ok ready", answer.constData());
            const std::optional<QList<DriverMessage>> told = next.quit();
            QVERIFY(told);
            QCOMPARE(told->size(), converted ? 0 : 1);
            parts = 0;
            problem = checkFolder(r, inReaderFolder, &parts);
            QVERIFY2(problem.isEmpty(), qPrintable(QStringLiteral("trial %1 (%2) after the next start: %3")
                                                       .arg(trial)
                                                       .arg(victim, problem)));
            QCOMPARE(parts, 0);
            QCOMPARE(compareWithRows(r.book(), m_rows), QString());
            int kept = 0;
            for (const QString& name : filesIn(r.folder()))
                kept += isKept(name) ? 1 : 0;
            QCOMPARE(kept, inReaderFolder ? 1 : 0);
        }
        qInfo("%d kills (%d while the converter ran), conversion %.1f ms: afterwards the original in place %d, "
              "the converted book in place %d, no book yet %d; %d temporary files left, all removed by the next start",
              trials, killedConverting, convertNs / 1e6, afterKill[0], afterKill[1], afterKill[2], partsLeft);
    }

    // Two copies of the program started at the same moment on one reader's Access book: one
    // converts it, the other opens that book; the original is kept once.
    void twoProgramsAtOnce()
    {
        for (int trial = 0; trial < 5; ++trial) {
            Reader r;
            writeFile(r.book(), m_original);
            DriverProcess first;
            DriverProcess second;
            first.process().setProcessEnvironment(r.environment());
            second.process().setProcessEnvironment(r.environment());
            first.process().setWorkingDirectory(r.work());
            second.process().setWorkingDirectory(r.work());
            first.process().start(crashDriverPath(), {QStringLiteral("script")});
            second.process().start(crashDriverPath(), {QStringLiteral("script")});
            QVERIFY(first.process().waitForStarted() && second.process().waitForStarted());
            int told = 0;
            for (DriverProcess* p : {&first, &second}) {
                QVERIFY(p->process().waitForReadyRead(20000) || p->process().canReadLine());
                while (!p->process().canReadLine())
                    QVERIFY(p->process().waitForReadyRead(20000));
                QCOMPARE(p->process().readLine().trimmed(), QByteArray("ok ready"));
                const std::optional<QList<DriverMessage>> messages = p->quit();
                QVERIFY(messages);
                told += int(messages->size());
            }
            QCOMPARE(told, 1);
            QCOMPARE(compareWithRows(r.book(), m_rows), QString());
            QCOMPARE(filesIn(r.folder()), QStringList({"korvin-access.mdb", "korvin.mdb"}));
            QCOMPARE(fileBytes(r.folder() + QStringLiteral("/korvin-access.mdb")), m_original);
        }
    }
};

VELATHRA_TEST_MAIN(TestAccessKills)
#include "tst_access_kills.moc"
