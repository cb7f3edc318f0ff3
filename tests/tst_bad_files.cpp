// Book files that are not books, or not whole ones, found in the working folder at start-up: the
// program refuses each with a message naming the file, and leaves it exactly as it was.

#include "core/globals.h"
#include "core/settings.h"
#include "reading/main_window.h"
#include "scripted_services.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QtEndian>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <sqlite3.h>

using namespace testing;

namespace {

// Page n starts at byte (n - 1) * 4096. The cut positions and damage offsets below are chosen for
// this size.
constexpr int kPageSize = 4096;  // of the sample book

QByteArray sampleBytes()
{
    // Gives no bytes when the variable is unset or the file cannot be read; the size check in the
    // test catches that.
    return fileBytes(qEnvironmentVariable("VELATHRA_SAMPLE_BOOK"));
}

// A book whose one table is made by this statement, with a row in it.
void makeBookWith(const char* createTable, const char* insertRow)
{
    // sqlite3_open would open a book already there, and its tables would then be mixed with the
    // new one.
    QFile::remove(workBookPath());
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(workBookPath()).constData(), &db), SQLITE_OK);
    QCOMPARE(sqlite3_exec(db, createTable, nullptr, nullptr, nullptr), SQLITE_OK);
    QCOMPARE(sqlite3_exec(db, insertRow, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

quint16 be16(const QByteArray& b, qsizetype at)
{
    // SQLite stores the integers of its page headers and cell pointers big-endian. Both bytes, at
    // and at + 1, must lie within b.
    return qFromBigEndian<quint16>(b.constData() + at);
}

// The number of a leaf page of tblMain in the middle of the table, found by walking the table's
// tree down from its root through the middle child of each interior page.
int middleLeafOfTblMain(const QByteArray& file)
{
    int page = 2;  // tblMain's root in the sample book
    // The limit ends the walk with -1 if the child pointers never reach a leaf. Only page 1
    // carries the file header, so no page visited from the root down needs an extra offset.
    for (int depth = 0; depth < 8; ++depth) {
        const qsizetype base = qsizetype(page - 1) * kPageSize;
        const auto type = quint8(file[base]);
        if (type == 0x0D)
            return page;
        // 0x0D marks a table leaf and 0x05 an interior table page; any other type means that this
        // is not a table's tree.
        if (type != 0x05)
            return -1;
        const int cells = be16(file, base + 3);
        // An interior page has a 12-byte header, then one 2-byte offset for each cell, counted
        // from the start of the page. With 5 cells the middle index is 2, so the offset is read at
        // base + 16.
        const int cell = be16(file, base + 12 + 2 * (cells / 2));
        // An interior cell begins with the 4-byte number of its left child page.
        page = int(qFromBigEndian<quint32>(file.constData() + base + cell));
    }
    return -1;
}

}  // namespace

class TestBadFiles : public QObject {
    Q_OBJECT

    std::unique_ptr<ScriptedServices> m_ui;

private slots:
    // Closing the reading window would otherwise end the whole test run. Once is enough, as no
    // case changes the hook.
    void initTestCase() { frmMain::setEndProgramHook([] {}); }
    void init()
    {
        m_ui = std::make_unique<ScriptedServices>();
        // Each case has to make its own book, so none can run on the file that the case before it
        // left.
        QFile::remove(workBookPath());
    }
    void cleanup() { m_ui.reset(); }

    // The kind is a small instruction for the test: "cut:N" keeps the first N bytes, "without:F"
    // drops the field F, and "damage:A:N" overwrites N bytes from offset A of a leaf page.
    void refusedAndLeftAsItWas_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");  // part of the message after the file's name
        QTest::newRow("text file") << QStringLiteral("text") << QStringLiteral("not a database");
        // SQLite takes a file of no bytes for an empty database, so the refusal comes from the
        // missing table and not from the file format.
        QTest::newRow("empty file") << QStringLiteral("empty") << QStringLiteral("no such table: tblMain");
        QTest::newRow("cut within its header") << QStringLiteral("cut:60") << QStringLiteral("malformed");
        QTest::newRow("cut to its first page") << QStringLiteral("cut:4096") << QStringLiteral("malformed");
        QTest::newRow("cut in half") << QStringLiteral("cut:65536") << QStringLiteral("malformed");
        // Cut within the last page, where only text is lost.
        QTest::newRow("cut in its last page") << QStringLiteral("cut:131000") << QStringLiteral("malformed");
        // The whole sample is 32 * 4096 = 131072 bytes, so this one lacks just its last byte.
        QTest::newRow("cut one byte short") << QStringLiteral("cut:131071") << QStringLiteral("malformed");
        QTest::newRow("no tblMain") << QStringLiteral("other table") << QStringLiteral("no such table: tblMain");
        for (const char* field : {"ID", "roman", "page", "body", "note"})
            QTest::addRow("tblMain without %s", field)
                << QStringLiteral("without:") + QLatin1String(field)
                << QStringLiteral("has no field ") + QLatin1String(field);
        QTest::newRow("damaged page header") << QStringLiteral("damage:0:8") << QStringLiteral("malformed");
        // A leaf page's header takes 8 bytes and the cell pointers follow it, 2 bytes each, so 32
        // bytes cover the first 16 of them.
        QTest::newRow("damaged cell pointers") << QStringLiteral("damage:8:32") << QStringLiteral("malformed");
        QTest::newRow("damaged middle of a page") << QStringLiteral("damage:2000:200")
                                                   << QStringLiteral("malformed");
        QTest::newRow("damaged file header") << QStringLiteral("damage-header") << QStringLiteral("not a database");
    }
    void refusedAndLeftAsItWas()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        const QByteArray sample = sampleBytes();
        // Guards the fixed numbers of the data rows: with a sample of another size the cuts would
        // fall elsewhere.
        QCOMPARE(sample.size(), 32 * kPageSize);

        if (kind == QLatin1String("text")) {
            writeFile(workBookPath(), "Velathra, the book\r\nThis file holds the text only, not the database.\r\n");
        } else if (kind == QLatin1String("empty")) {
            writeFile(workBookPath(), QByteArray());
        } else if (kind.startsWith(QLatin1String("cut:"))) {
            writeFile(workBookPath(), sample.left(kind.mid(4).toInt()));
        } else if (kind == QLatin1String("other table")) {
            // The columns are those of a proper tblMain, so only the table's name can be the cause
            // of the refusal.
            makeBookWith("CREATE TABLE tblBook (ID INTEGER, roman TEXT, page INTEGER, body TEXT, note TEXT)",
                         "INSERT INTO tblBook VALUES (1, 'i', 1, 'Body.', NULL)");
        } else if (kind.startsWith(QLatin1String("without:"))) {
            QStringList fields{"ID INTEGER", "roman TEXT", "page INTEGER", "body TEXT", "note TEXT"};
            const QString missing = kind.mid(8);
            // The space after the name makes the whole column name match: "ID " drops "ID INTEGER"
            // and nothing else. Four fields must remain, to fit the four values inserted below.
            fields.erase(std::remove_if(fields.begin(), fields.end(),
                                        [&](const QString& f) { return f.startsWith(missing + QLatin1Char(' ')); }),
                         fields.end());
            QCOMPARE(fields.size(), 4);
            const QByteArray create = "CREATE TABLE tblMain (" + fields.join(QStringLiteral(", ")).toUtf8() + ")";
            makeBookWith(create.constData(), "INSERT INTO tblMain VALUES (1, 1, 1, 1)");
        } else if (kind.startsWith(QLatin1String("damage:"))) {
            const QStringList part = kind.split(QLatin1Char(':'));
            const int leaf = middleLeafOfTblMain(sample);
            // Refuses the -1 of a failed walk, and page 2 itself, so the damage falls on a leaf
            // below the root.
            QVERIFY(leaf > 2);
            QByteArray damaged = sample;
            // For "damage:8:32" and leaf 10 this is 9 * 4096 + 8 = 36872. As many bytes go in as
            // come out, so the file keeps its length and only the content of that page is wrong.
            const qsizetype at = qsizetype(leaf - 1) * kPageSize + part[1].toInt();
            damaged.replace(at, part[2].toInt(), QByteArray(part[2].toInt(), char(0xA5)));
            QCOMPARE(damaged.size(), sample.size());
            writeFile(workBookPath(), damaged);
        } else if (kind == QLatin1String("damage-header")) {
            QByteArray damaged = sample;
            // Replaces the 16-byte string that opens every SQLite file. The explicit length keeps
            // the closing zero byte, so the rest of the file stays in place.
            damaged.replace(0, 16, QByteArray("Velathra book 1\0", 16));
            writeFile(workBookPath(), damaged);
        }
        // Both snapshots are taken after the book is prepared and before the program's own code
        // runs, so any difference later is the program's doing.
        const QByteArray before = fileBytes(workBookPath());
        const QStringList filesBefore = QDir(TestEnvironment::instance().workDir()).entryList(QDir::Files);

        app::resetGlobals();
        app::InitGlobals();
        app::LoadSettings();
        {
            // The inner scope destroys the window before the checks, so they also cover anything
            // done by its destructor.
            frmMain window;
            QVERIFY(!window.Form_Load());
        }

        // Exactly one message is expected; a failure here also returns before first() is called on
        // an empty list.
        QCOMPARE(m_ui->messages.size(), 1);
        const ShownMessage& told = m_ui->messages.first();
        QCOMPARE(told.title, QStringLiteral("Velathra"));
        QCOMPARE(told.icon, platform::Icon::Critical);
        QVERIFY2(told.text.startsWith(QStringLiteral("Unable to open the book database: ")), qPrintable(told.text));
        QVERIFY2(told.text.contains(QStringLiteral("korvin.mdb")), qPrintable(told.text));
        QVERIFY2(told.text.contains(reason), qPrintable(told.text));
        // Nothing was written: not the file, and no journal beside it.
        QCOMPARE(fileBytes(workBookPath()), before);
        QCOMPARE(QDir(TestEnvironment::instance().workDir()).entryList(QDir::Files), filesBefore);
    }

    // The intact sample book passes the same way in, so what refuses the others is their damage.
    void intactBookOpens()
    {
        copySampleBook(workBookPath());
        const QByteArray before = fileBytes(workBookPath());
        app::resetGlobals();
        app::InitGlobals();
        app::LoadSettings();
        frmMain window;
        QVERIFY(window.Form_Load());
        QVERIFY(window.openRecordSet());
        QVERIFY(m_ui->messages.isEmpty());
        QVERIFY(window.pageText().size() > 100);
        // Closed before the comparison, so that it also shows that opening and closing without an
        // edit leaves the book's bytes alone.
        window.close();
        QCOMPARE(fileBytes(workBookPath()), before);
    }
};

VELATHRA_TEST_MAIN(TestBadFiles)
#include "tst_bad_files.moc"
