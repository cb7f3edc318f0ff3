// Books still in the Access (Jet) format: converted at start-up into an SQLite book in the
// reader's data folder, every field of every row exactly as the fixture's JSON file says, the
// Access file never written, the reader told once; bad, damaged and cut-short Access files
// refused untouched with nothing left behind; a full disk during the conversion told, with no
// half book left.

#include "access_fixtures.h"
#include "core/book_database.h"
#include "core/book_location.h"
#include "core/text.h"
#include "core/settings.h"
#include "crash/driver_client.h"
#include "gui/platform/text_box.h"
#include "gui/app/frmSplash.h"
#include "gui/app/startup.h"
#include "gui/reading/main_window.h"
#include "scripted_services.h"
#include "test_support.h"
#include "window_support.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QRandomGenerator>
#include <QSet>
#include <QtEndian>
#include <QtTest>

#include <memory>
#include <sys/mount.h>
#include <sys/resource.h>

using namespace testing;

namespace {

constexpr int kJetPage = 4096;  // JET4

const QString kUnable = QStringLiteral("Unable to open the book database: ");

QString workBook()
{
    return TestEnvironment::instance().workDir() + QStringLiteral("/korvin.mdb");
}

// Where a test puts the Access file: the reader's data folder (the first place of the search
// list, which the converted book then takes) or the working folder.
QString placePath(const QString& place)
{
    if (place == QLatin1String("reader")) {
        QDir().mkpath(readerFolder());
        return readerBook();
    }
    return workBook();
}

// The name under which the search list finds the book at that place.
QString foundName(const QString& place)
{
    return place == QLatin1String("reader") ? readerBook() : QStringLiteral("korvin.mdb");
}

// Pages of a JET4 file of one kind (0x01 data, 0x02 table definition) whose first bytes say so.
QList<int> pagesOfKind(const QByteArray& file, char kind)
{
    QList<int> pages;
    for (int p = 1; p < file.size() / kJetPage; ++p)
        if (file[qsizetype(p) * kJetPage] == kind)
            pages << p;
    return pages;
}

// The table definition page of tblMain: the one that names all of its fields.
int tblMainDefinition(const QByteArray& file)
{
    for (int p : pagesOfKind(file, 0x02)) {
        const QByteArray page = file.mid(qsizetype(p) * kJetPage, kJetPage);
        bool all = true;
        for (const char* field : {"ID", "roman", "page", "body", "note"}) {
            const QString name = QString::fromLatin1(field);
            all = all && page.contains(QByteArray(reinterpret_cast<const char*>(name.utf16()), name.size() * 2));
        }
        if (all)
            return p;
    }
    return -1;
}

// The data pages of tblMain: data pages that point to its definition.
QList<int> tblMainDataPages(const QByteArray& file)
{
    const int definition = tblMainDefinition(file);
    QList<int> pages;
    for (int p : pagesOfKind(file, 0x01))
        if (qFromLittleEndian<quint32>(file.constData() + qsizetype(p) * kJetPage + 4) == quint32(definition))
            pages << p;
    return pages;
}

// small-V2000.mdb with one damage of the kind named.
QByteArray damagedSmallBook(const QString& kind)
{
    QByteArray file = fileBytes(accessFixture(QStringLiteral("small-V2000.mdb")));
    const int definition = tblMainDefinition(file);
    const QList<int> data = tblMainDataPages(file);
    if (definition < 0 || data.isEmpty())
        return {};
    if (kind.startsWith(QLatin1String("without:"))) {
        // The field's name in the table definition, UTF-16, given another last letter.
        const QString name = kind.mid(8);
        const QByteArray utf16(reinterpret_cast<const char*>(name.utf16()), name.size() * 2);
        const qsizetype at = file.indexOf(utf16, qsizetype(definition) * kJetPage);
        if (at < 0 || at >= qsizetype(definition + 1) * kJetPage)
            return {};
        file[at + utf16.size() - 2] = 'q';
    } else if (kind.startsWith(QLatin1String("cut:"))) {
        const QString at = kind.mid(4);
        const qsizetype size = at == QLatin1String("half")           ? file.size() / 2
                               : at == QLatin1String("page short")   ? file.size() - kJetPage
                               : at == QLatin1String("byte short")   ? file.size() - 1
                                                                     : at.toLongLong();
        file.truncate(size);
    } else if (kind == QLatin1String("definition header")) {
        file.replace(qsizetype(definition) * kJetPage, 8, QByteArray(8, char(0xA5)));
    } else if (kind == QLatin1String("no rows on the data page")) {
        qToLittleEndian<quint16>(0, file.data() + qsizetype(data.first()) * kJetPage + 12);
    } else if (kind == QLatin1String("too many rows on the data page")) {
        qToLittleEndian<quint16>(0xFFFF, file.data() + qsizetype(data.first()) * kJetPage + 12);
    } else if (kind == QLatin1String("row offsets")) {
        file.replace(qsizetype(data.first()) * kJetPage + 14, 18, QByteArray(18, char(0xA5)));
    } else if (kind == QLatin1String("file header")) {
        file.replace(4, 16, QByteArray("Velathra book 1\0", 16));
    }
    return file;
}

// A stand-in for the converter: a shell script of these lines, made executable. It writes its
// process id into pidFile first.
QString fakeConverter(const QString& pidFile, const QByteArray& body)
{
    const QString path = TestEnvironment::instance().root() + QStringLiteral("/fake-convert");
    writeFile(path, "#!/bin/sh\necho $$ > '" + QFile::encodeName(pidFile) + "'\n" + body + "\n");
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// Whether the process with this id (read from the file) still runs; false when there is none.
bool stillRunning(const QString& pidFile)
{
    const qint64 pid = fileBytes(pidFile).trimmed().toLongLong();
    return pid > 0 && QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid)) &&
           !fileBytes(QStringLiteral("/proc/%1/stat").arg(pid)).contains(") Z ");
}

int mountTmpfs(const QString& folder, qint64 size)
{
    QDir().mkpath(folder);
    const QByteArray options = "size=" + QByteArray::number(size) + ",mode=0755";
    return ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, options.constData());
}

}  // namespace

class TestAccessBooks : public QObject {
    Q_OBJECT

    std::unique_ptr<ScriptedServices> m_ui;
    bool m_mounted = false;

    std::unique_ptr<frmMain> start() { return startMainWindow(); }

private slots:
    void initTestCase()
    {
        frmMain::setEndProgramHook([] {});
        QVERIFY2(!core::converterPath().isEmpty(), "velathra-convert is not beside the test");
        QVERIFY(!accessRows(QStringLiteral("small.json")).isEmpty());
    }
    void init()
    {
        m_ui = std::make_unique<ScriptedServices>();
        TestEnvironment::instance().clearSettings();
        clearBookPlaces();
    }
    void cleanup()
    {
        m_ui.reset();
        if (m_mounted)
            ::umount2(QFile::encodeName(readerFolder()).constData(), MNT_DETACH);
        m_mounted = false;
        clearBookPlaces();
    }

    void convertedFieldForField_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("place");
        for (const char* place : {"reader", "working"}) {
            QTest::addRow("small-V2000, %s folder", place) << "small-V2000.mdb" << "small.json" << place;
            QTest::addRow("small-V2003, %s folder", place) << "small-V2003.mdb" << "small.json" << place;
            QTest::addRow("sample-V2000, %s folder", place) << "sample-V2000.mdb" << "sample-V2000.json" << place;
        }
    }
    void convertedFieldForField()
    {
        QFETCH(QString, file);
        QFETCH(QString, json);
        QFETCH(QString, place);
        const QString access = placePath(place);
        QVERIFY(QFile::copy(accessFixture(file), access));
        const QByteArray original = fileBytes(access);
        // Where the original is to be found once the converted book has taken the first place.
        const QString kept = place == QLatin1String("reader") ? readerFolder() + QStringLiteral("/korvin-access.mdb")
                                                             : access;

        auto window = start();
        QVERIFY(window);
        QCOMPARE(m_ui->messages.size(), 1);
        const ShownMessage told = m_ui->messages.first();
        QCOMPARE(told.title, QStringLiteral("Velathra"));
        QCOMPARE(told.icon, platform::Icon::Information);
        QVERIFY2(told.text.contains(QStringLiteral("converted")), qPrintable(told.text));
        QVERIFY2(told.text.contains(QStringLiteral("kept from now on in ") + readerBook()), qPrintable(told.text));
        if (place == QLatin1String("reader"))
            QVERIFY2(told.text.contains(QStringLiteral("kept unchanged as ") + kept), qPrintable(told.text));
        QCOMPARE(window->records().RecordCount(), accessRows(json).size());

        QVERIFY(!core::isAccessFile(readerBook()));
        QCOMPARE(compareWithRows(readerBook(), accessRows(json)), QString());
        QCOMPARE(fileBytes(kept), original);
        QCOMPARE(filesIn(readerFolder()), place == QLatin1String("reader")
                                              ? QStringList({"korvin-access.mdb", "korvin.mdb"})
                                              : QStringList({"korvin.mdb"}));

        // Reading on: a note typed on the first page goes into the converted book.
        const int firstId = window->records().field(QStringLiteral("ID")).toInt();
        window->txtNote->setFocus();
        window->txtNote->moveCursor(QTextCursor::End);
        QTest::keyClicks(window->txtNote, QStringLiteral("Typed after the conversion: it's \"quoted\""));
        const QString typed = window->txtNote->text();
        QVERIFY(window->runRecordOperation([&] { window->records().MoveNext(); }));
        window->close();
        window.reset();
        QCOMPARE(readField(readerBook(), firstId, QStringLiteral("note")).toString(), typed);
        QCOMPARE(fileBytes(kept), original);

        // The next start opens the converted book and tells nothing.
        m_ui->clear();
        window = start();
        QVERIFY(window);
        QVERIFY2(m_ui->messages.isEmpty(), qPrintable(m_ui->messageTexts().join(QLatin1Char('\n'))));
        QCOMPARE(window->txtNote->text(), typed);
        window->close();
        window.reset();
        QCOMPARE(fileBytes(kept), original);
        QCOMPARE(filesIn(readerFolder()).size(), place == QLatin1String("reader") ? 2 : 1);
    }

    // The original is kept under a name no other file has: the names taken stay as they were.
    void keptUnderAFreeName()
    {
        QDir().mkpath(readerFolder());
        QVERIFY(QFile::copy(accessFixture(QStringLiteral("small-V2000.mdb")), readerBook()));
        const QByteArray original = fileBytes(readerBook());
        const QString first = readerFolder() + QStringLiteral("/korvin-access.mdb");
        const QString second = readerFolder() + QStringLiteral("/korvin-access-2.mdb");
        writeFile(first, "a file of the reader's own");
        writeFile(second, "another one");

        auto window = start();
        QVERIFY(window);
        const QString third = readerFolder() + QStringLiteral("/korvin-access-3.mdb");
        QCOMPARE(fileBytes(third), original);
        QCOMPARE(fileBytes(first), QByteArray("a file of the reader's own"));
        QCOMPARE(fileBytes(second), QByteArray("another one"));
        QCOMPARE(m_ui->messages.size(), 1);
        QVERIFY2(m_ui->messages.first().text.contains(third), qPrintable(m_ui->messages.first().text));
        QCOMPARE(compareWithRows(readerBook(), accessRows(QStringLiteral("small.json"))), QString());
    }

    void badAccessFileRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("reason");  // part of the message after the file's name
        const QList<std::pair<const char*, const char*>> kinds = {
            {"no tblMain", "no such table: tblMain"},
            {"without:note", "the table tblMain has no field note"},
            {"without:roman", "the table tblMain has no field roman"},
            {"cut:100", "cut short"},
            {"cut:4096", "cannot be read"},
            {"cut:half", "tblMain"},
            {"cut:page short", "tblMain"},
            {"cut:byte short", "cut short"},
            {"definition header", "the table tblMain cannot be read"},
            {"no rows on the data page", "tblMain is damaged"},
            {"too many rows on the data page", "tblMain"},
            {"row offsets", "tblMain"},
            // No longer an Access file at all, so opened as an SQLite book.
            {"file header", "file is not a database"},
        };
        for (const char* place : {"reader", "working"})
            for (const auto& [kind, reason] : kinds)
                QTest::addRow("%s, %s folder", kind, place) << kind << place << reason;
    }
    void badAccessFileRefused()
    {
        QFETCH(QString, kind);
        QFETCH(QString, place);
        QFETCH(QString, reason);
        const QString access = placePath(place);
        if (kind == QLatin1String("no tblMain")) {
            QVERIFY(QFile::copy(accessFixture(QStringLiteral("other-V1997.mdb")), access));
        } else {
            const QByteArray damaged = damagedSmallBook(kind);
            QVERIFY(!damaged.isEmpty());
            writeFile(access, damaged);
        }
        if (kind != QLatin1String("file header"))
            QVERIFY(core::isAccessFile(access));
        const QByteArray before = fileBytes(access);
        const QStringList readerFiles = filesIn(readerFolder());

        QVERIFY(!start());
        QCOMPARE(m_ui->messages.size(), 1);
        const ShownMessage told = m_ui->messages.first();
        QCOMPARE(told.title, QStringLiteral("Velathra"));
        QCOMPARE(told.icon, platform::Icon::Critical);
        QVERIFY2(told.text.startsWith(kUnable + foundName(place) + core::kCrLf + core::kCrLf), qPrintable(told.text));
        QVERIFY2(told.text.contains(reason), qPrintable(told.text));
        QCOMPARE(fileBytes(access), before);
        // No converted book, no kept copy, no temporary file.
        QCOMPARE(filesIn(readerFolder()), readerFiles);
    }

    // Damaged copies of a book made at random (fixed seed): bytes changed anywhere or in the
    // pages of tblMain, page headers overwritten, the file cut at a page. The converter may crash
    // or run away on them, the program may not: each is refused (nothing left behind) or
    // converted into a sound book, and the Access file is never changed. Where the damage spared
    // the pages that hold tblMain (its definition and the data pages), a converted book holds
    // every row exactly.
    void damagedCopiesNeitherCrashNorHang()
    {
        const QByteArray intact = fileBytes(accessFixture(QStringLiteral("small-V2000.mdb")));
        const QJsonArray rows = accessRows(QStringLiteral("small.json"));
        const int pages = int(intact.size() / kJetPage);
        QList<int> tablePages = pagesOfKind(intact, 0x01);
        tablePages << tblMainDefinition(intact);
        QVERIFY(tablePages.size() > 1 && tablePages.last() > 0);
        QRandomGenerator rng(20261224);
        core::ConversionLimits limits;
        limits.timeoutMs = 20000;
        limits.cpuSeconds = 10;
        int refused = 0;
        int converted = 0;
        int exact = 0;
        int failedConverter = 0;
        const int trials = 240;
        for (int trial = 0; trial < trials; ++trial) {
            QByteArray file = intact;
            QSet<int> touched;
            auto change = [&](qsizetype at) {
                file[at] = char(rng.bounded(256));
                if (file[at] != intact[at])
                    touched.insert(int(at / kJetPage));
            };
            switch (trial % 4) {
            case 0:  // bytes changed anywhere
                for (int n = 1 + int(rng.bounded(40)); n > 0; --n)
                    change(rng.bounded(file.size()));
                break;
            case 1:  // bytes changed in the pages of tblMain
                for (int n = 1 + int(rng.bounded(12)); n > 0; --n)
                    change(qsizetype(tablePages[rng.bounded(tablePages.size())]) * kJetPage + rng.bounded(kJetPage));
                break;
            case 2: {  // a page header overwritten
                const int page = rng.bounded(4) == 0 ? 1 + int(rng.bounded(pages - 1))
                                                     : tablePages[rng.bounded(tablePages.size())];
                for (int i = 0; i < 16; ++i)
                    change(qsizetype(page) * kJetPage + i);
                break;
            }
            default: {  // cut at a page
                const int keep = 1 + int(rng.bounded(pages - 1));
                file.truncate(qsizetype(keep) * kJetPage);
                for (int p = keep; p < pages; ++p)
                    touched.insert(p);
                break;
            }
            }
            bool spared = true;
            for (int p : tablePages)
                spared = spared && !touched.contains(p);
            writeFile(workBook(), file);
            const core::BookPlace place = core::placeBook({workBook(), core::databaseCandidates()}, limits);
            QCOMPARE(fileBytes(workBook()), file);
            if (place.ok) {
                ++converted;
                QCOMPARE(place.path, readerBook());
                QString error;
                QVERIFY2(core::BookDatabase::open(readerBook(), &error), qPrintable(error));
                QCOMPARE(filesIn(readerFolder()), QStringList({"korvin.mdb"}));
                if (spared) {
                    QCOMPARE(compareWithRows(readerBook(), rows), QString());
                    ++exact;
                }
                QFile::remove(readerBook());
            } else {
                ++refused;
                if (place.error.contains(QLatin1String("signal")) || place.error.contains(QLatin1String("took")))
                    ++failedConverter;
                QCOMPARE(place.failedFile, workBook());
                QVERIFY(!place.error.isEmpty());
                QCOMPARE(filesIn(readerFolder()), QStringList());
            }
        }
        qInfo("%d damaged copies: %d refused (the converter crashed or ran out of time on %d), %d converted "
              "(%d of them with tblMain's pages spared, each exact)",
              trials, refused, failedConverter, converted, exact);
        QCOMPARE(refused + converted, trials);
    }

    // The converter past one of its limits (a file that exhausts it) is stopped, and the
    // conversion refused like a damaged file.
    void converterPastItsLimits_data()
    {
        QTest::addColumn<QString>("limit");
        QTest::addColumn<QString>("reason");
        QTest::newRow("time") << "time" << "took longer than a second";
        QTest::newRow("memory") << "memory" << "";
    }
    void converterPastItsLimits()
    {
        QFETCH(QString, limit);
        QFETCH(QString, reason);
        core::ConversionLimits limits;
        if (limit == QLatin1String("time")) {
            limits.timeoutMs = 1;
        } else {
            if (!core::converterMemoryLimited())
                QSKIP("a sanitized build sets no limit on the converter's memory");
            limits.memoryBytes = qint64(4) << 20;
        }
        QVERIFY(QFile::copy(accessFixture(QStringLiteral("sample-V2000.mdb")), workBook()));
        const QByteArray before = fileBytes(workBook());
        const core::BookPlace place = core::placeBook({workBook(), core::databaseCandidates()}, limits);
        QVERIFY(!place.ok);
        QCOMPARE(place.failedFile, workBook());
        QVERIFY(!place.error.isEmpty());
        QVERIFY2(place.error.contains(reason), qPrintable(place.error));
        QCOMPARE(filesIn(readerFolder()), QStringList());
        QCOMPARE(fileBytes(workBook()), before);
    }

    // While the converter runs, the program's events go on (a timer fires, the window could
    // repaint and answer), the window is told which file is converted, and a Cancel stops the
    // converter at once and cleanly: nothing is left in the reader's folder, the Access file is
    // as it was, and the converter's process is gone. A converter past its time of processor
    // time is told as taking too long.
    void converterWatched_data()
    {
        QTest::addColumn<QByteArray>("converter");  // the stand-in's body
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QString>("reason");
        QTest::newRow("cancelled while it waits") << QByteArray("exec sleep 60") << true
                                                  << QStringLiteral("the conversion was cancelled");
        QTest::newRow("cancelled while it computes") << QByteArray("while :; do :; done") << true
                                                     << QStringLiteral("the conversion was cancelled");
        QTest::newRow("past its processor time") << QByteArray("while :; do :; done") << false
                                                 << QStringLiteral("took longer than its limit of a second of "
                                                                   "processor time");
    }
    void converterWatched()
    {
        QFETCH(QByteArray, converter);
        QFETCH(bool, cancel);
        QFETCH(QString, reason);
        const QString pidFile = TestEnvironment::instance().root() + QStringLiteral("/fake-convert.pid");
        QFile::remove(pidFile);
        core::ConversionLimits limits;
        limits.program = fakeConverter(pidFile, converter);
        limits.cpuSeconds = 1;
        limits.timeoutMs = 30000;
        QVERIFY(QFile::copy(accessFixture(QStringLiteral("small-V2000.mdb")), workBook()));
        const QByteArray before = fileBytes(workBook());

        QString started;
        int ticks = 0;
        bool ended = false;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
        tick.start(10);
        core::ConversionWatch watch;
        watch.started = [&](const QString& file) { started = file; };
        // The reader cancels once the program's own timer has run a few times meanwhile.
        watch.cancelled = [&] { return cancel && ticks >= 5 && QFileInfo::exists(pidFile); };
        watch.ended = [&] { ended = true; };
        const core::BookPlace place = core::placeBook({workBook(), core::databaseCandidates()}, limits, watch);

        QVERIFY(!place.ok);
        QVERIFY2(place.error.contains(reason), qPrintable(place.error));
        QCOMPARE(place.failedFile, workBook());
        QCOMPARE(started, workBook());
        QVERIFY(ended);
        QVERIFY2(ticks >= 5, "the events did not run while the converter ran");
        QVERIFY(!stillRunning(pidFile));
        QCOMPARE(filesIn(readerFolder()), QStringList());
        QCOMPARE(fileBytes(workBook()), before);
    }

    // A file too large for the converter's memory is refused before a byte of it is read, with
    // its size and the limit; the converter never starts.
    void tooLargeToConvert()
    {
        const QString pidFile = TestEnvironment::instance().root() + QStringLiteral("/fake-convert.pid");
        QFile::remove(pidFile);
        core::ConversionLimits limits;
        limits.program = fakeConverter(pidFile, "exit 1");
        QVERIFY(QFile::copy(accessFixture(QStringLiteral("small-V2000.mdb")), workBook()));
        QFile::setPermissions(workBook(), QFile::ReadOwner | QFile::WriteOwner);
        {
            // 1.1 GB, most of it a hole: the Access header, then nothing written.
            QFile file(workBook());
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.resize(qint64(1181116006)));
        }
        QVERIFY(core::isAccessFile(workBook()));
        const core::BookPlace place = core::placeBook({workBook(), core::databaseCandidates()}, limits);
        QVERIFY(!place.ok);
        QVERIFY2(place.error.contains(QStringLiteral("too large to convert: it has 1,181,116,006 bytes (1.1 GiB)")),
                 qPrintable(place.error));
        QVERIFY2(place.error.contains(QStringLiteral("up to 536,870,912 bytes (512 MiB)")), qPrintable(place.error));
        QVERIFY(!QFileInfo::exists(pidFile));
        QCOMPARE(filesIn(readerFolder()), QStringList());
        QFile::remove(workBook());
    }

    // At the program's start the splash says which file is converted while it is, with a
    // Cancel, and the events run meanwhile; the splash's Cancel is what the conversion asks.
    void splashWhileConverting()
    {
        QVERIFY(QFile::copy(accessFixture(QStringLiteral("sample-V2000.mdb")), workBook()));
        QStringList seen;
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* label = w->objectName() == QLatin1String("frmSplash")
                                  ? w->findChild<QLabel*>(QStringLiteral("lblConverting"))
                                  : nullptr;
                auto* cancel = label ? w->findChild<QPushButton*>(QStringLiteral("cmdCancel")) : nullptr;
                if (label && cancel && label->isVisible() && cancel->isVisible() && cancel->isEnabled())
                    seen << label->text();
            }
        });
        look.start(1);
        const bool started = app::startProgram();
        look.stop();
        const std::unique_ptr<frmMain> main(frmMain::instance());
        QVERIFY(started);
        QVERIFY(!seen.isEmpty());
        QCOMPARE(seen.first(), QStringLiteral("Converting ") + workBook() + QStringLiteral("..."));
        QCOMPARE(m_ui->messages.size(), 1);
        QVERIFY(m_ui->messages.first().text.contains(QStringLiteral("converted")));

        frmSplash splash;
        const core::ConversionWatch watch = splash.conversionWatch();
        splash.show();
        watch.started(QStringLiteral("/some/where/korvin.mdb"));
        QVERIFY(splash.lblConverting->isVisible());
        QCOMPARE(splash.lblConverting->text(), QStringLiteral("Converting /some/where/korvin.mdb..."));
        QVERIFY(!watch.cancelled());
        QTest::mouseClick(splash.cmdCancel, Qt::LeftButton);
        QVERIFY(watch.cancelled());
        watch.ended();
        QVERIFY(!splash.lblConverting->isVisible());
        QVERIFY(!splash.cmdCancel->isVisible());
    }

    // A full disk while the converted book is written: told, and no half book left.
    void fullDiskDuringConversion_data()
    {
        QTest::addColumn<QString>("cause");
        QTest::newRow("small tmpfs") << "tmpfs";
        QTest::newRow("file-size limit") << "fsize";
    }
    void fullDiskDuringConversion()
    {
        QFETCH(QString, cause);
        const QString access = workBook();
        QVERIFY(QFile::copy(accessFixture(QStringLiteral("sample-V2000.mdb")), access));
        const QByteArray before = fileBytes(access);
        QList<ShownMessage> told;
        if (cause == QLatin1String("tmpfs")) {
            if (mountTmpfs(readerFolder(), 65536) != 0)
                QSKIP("no tmpfs can be mounted here; the file-size limit stands for a full disk");
            m_mounted = true;
            QVERIFY(!start());
            told = m_ui->messages;
        } else {
            // The program in a process of its own, which may write no file larger than 64 KiB.
            DriverProcess driver;
            const QByteArray answer = driver.start(TestEnvironment::instance().workDir(), [] {
                struct rlimit limit {65536, 65536};
                ::setrlimit(RLIMIT_FSIZE, &limit);
            });
            QVERIFY2(answer.startsWith("err start"), answer.constData());
            driver.process().waitForFinished(20000);
            for (const DriverMessage& m : DriverProcess::messagesOf(answer.mid(4)))
                told.append({m.text, m.title, platform::Icon::Critical, platform::Buttons::Ok});
        }
        QCOMPARE(told.size(), 1);
        QCOMPARE(told.first().title, QStringLiteral("Velathra"));
        QVERIFY2(told.first().text.startsWith(kUnable + QStringLiteral("korvin.mdb") + core::kCrLf + core::kCrLf),
                 qPrintable(told.first().text));
        QVERIFY2(told.first().text.contains(cause == QLatin1String("tmpfs") ? QStringLiteral("full")
                                                                            : QStringLiteral("disk I/O error")),
                 qPrintable(told.first().text));
        QCOMPARE(filesIn(readerFolder()), QStringList());
        QCOMPARE(fileBytes(access), before);
    }
};

VELATHRA_TEST_MAIN(TestAccessBooks)
#include "tst_access_books.moc"
