// Book files that are not books, or not whole ones, found in the working folder at start-up: the
// program refuses each with a message naming the file, and leaves it exactly as it was.

#include "gui/app/end_of_session.h"
#include "core/book_database.h"
#include "core/reading/note_binding.h"
#include "core/reading/reading_session.h"
#include "core/reader_settings.h"
#include "core/settings.h"
#include "gui/platform/text_box.h"
#include "gui/reading/main_window.h"
#include "scripted_services.h"
#include "test_support.h"
#include "window_support.h"

#include <QDir>
#include <QFile>
#include <QtEndian>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <sqlite3.h>

using namespace testing;

namespace {

constexpr int kPageSize = 4096;  // of the sample book

QByteArray sampleBytes()
{
    return fileBytes(qEnvironmentVariable("VELATHRA_SAMPLE_BOOK"));
}

// A book whose one table is made by this statement, with a row in it.
void makeBookWith(const char* createTable, const char* insertRow)
{
    QFile::remove(workBookPath());
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(workBookPath()).constData(), &db), SQLITE_OK);
    QCOMPARE(sqlite3_exec(db, createTable, nullptr, nullptr, nullptr), SQLITE_OK);
    QCOMPARE(sqlite3_exec(db, insertRow, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

quint16 be16(const QByteArray& b, qsizetype at)
{
    return qFromBigEndian<quint16>(b.constData() + at);
}

// The number of a leaf page of tblMain in the middle of the table, found by walking the table's
// tree down from its root through the middle child of each interior page.
int middleLeafOfTblMain(const QByteArray& file)
{
    int page = 2;  // tblMain's root in the sample book
    for (int depth = 0; depth < 8; ++depth) {
        const qsizetype base = qsizetype(page - 1) * kPageSize;
        const auto type = quint8(file[base]);
        if (type == 0x0D)
            return page;
        if (type != 0x05)
            return -1;
        const int cells = be16(file, base + 3);
        const int cell = be16(file, base + 12 + 2 * (cells / 2));
        page = int(qFromBigEndian<quint32>(file.constData() + base + cell));
    }
    return -1;
}

// The statements that make each of the books of unusable or hostile shape; the row inserted
// after them goes into tblMain, or into the table behind the view.
const QByteArray kEndless = "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) ";

// The two hostile triggers: one that would never end, one that empties every other note.
QByteArray hostileTrigger(const QString& kind)
{
    if (kind == QLatin1String("endless trigger"))
        return "CREATE TRIGGER endless AFTER UPDATE ON tblMain BEGIN SELECT count(*) FROM (" + kEndless
               + "SELECT x FROM c); END;";
    return "CREATE TRIGGER emptier AFTER UPDATE OF note ON tblMain BEGIN "
           "UPDATE tblMain SET note = '' WHERE rowid <> new.rowid; END;";
}

QByteArray hostileSchemaText(const QString& kind)
{
    const QByteArray table = "CREATE TABLE tblMain (ID INTEGER UNIQUE, roman TEXT, page INTEGER, body TEXT, note TEXT);";
    const QByteArray& endless = kEndless;
    if (kind == QLatin1String("no rows"))
        return table + "CREATE TEMP TRIGGER drop_row AFTER INSERT ON main.tblMain BEGIN DELETE FROM tblMain; END;";
    if (kind == QLatin1String("negative"))
        return table + "INSERT INTO tblMain (rowid, ID, roman, page, body) VALUES (-2, 7, '7', 2, 'Below zero.');";
    if (kind == QLatin1String("smallest"))
        return table + "INSERT INTO tblMain (rowid, ID, roman, page, body) VALUES "
                       "(-9223372036854775808, 7, '7', 2, 'Smallest.');";
    if (kind == QLatin1String("without rowid"))
        return "CREATE TABLE tblMain (ID INTEGER PRIMARY KEY, roman TEXT, page INTEGER, body TEXT, note TEXT) "
               "WITHOUT ROWID;";
    if (kind == QLatin1String("rowid field"))
        return "CREATE TABLE tblMain (rowid TEXT, ID INTEGER UNIQUE, roman TEXT, page INTEGER, body TEXT, note TEXT);";
    if (kind == QLatin1String("endless view"))
        return "CREATE TABLE rows (ID INTEGER, roman TEXT, page INTEGER, body TEXT, note TEXT);"
               "CREATE VIEW tblMain AS " + endless + "SELECT x AS ID, '' AS roman, 1 AS page, 'b' AS body, "
               "NULL AS note FROM c;"
               "CREATE TEMP TRIGGER into_rows INSTEAD OF INSERT ON main.tblMain BEGIN "
               "INSERT INTO rows VALUES (new.ID, new.roman, new.page, new.body, new.note); END;";
    if (kind == QLatin1String("endless trigger") || kind == QLatin1String("emptying trigger"))
        return table + hostileTrigger(kind);
    // Parts the engine would compute at every write of a note, as large as the file wishes (here
    // small, so that making the book costs nothing).
    const QByteArray fields = "ID INTEGER UNIQUE, roman TEXT, page INTEGER, body TEXT, note TEXT";
    if (kind == QLatin1String("stored generated field"))
        return "CREATE TABLE tblMain (" + fields + ", grown TEXT GENERATED ALWAYS AS "
               "(printf('%.*c', 1000, coalesce(note, 'x'))) STORED);";
    if (kind == QLatin1String("virtual generated field"))
        return "CREATE TABLE tblMain (" + fields + ", grown TEXT AS (upper(note)));";
    if (kind == QLatin1String("index on an expression"))
        return table + "CREATE INDEX heavy ON tblMain (printf('%.*c', 1000, note));";
    if (kind == QLatin1String("partial index"))
        return table + "CREATE INDEX some ON tblMain (ID) WHERE length(printf('%.*c', 1000, note)) > 0;";

    return QByteArray();
}

const char* hostileSchema(const QString& kind)
{
    static QByteArray text;
    text = hostileSchemaText(kind);
    return text.constData();
}

}  // namespace

class TestBadFiles : public QObject {
    Q_OBJECT

    std::unique_ptr<ScriptedServices> m_ui;
    bool m_ended = false;

    // The one message of a refusal: the file named, the reason given.
    void verifyRefusal(const QString& reason)
    {
        QCOMPARE(m_ui->messages.size(), 1);
        const ShownMessage& told = m_ui->messages.first();
        QCOMPARE(told.title, QStringLiteral("Velathra"));
        QCOMPARE(told.icon, platform::Icon::Critical);
        QVERIFY2(told.text.startsWith(QStringLiteral("Unable to open the book database: ")), qPrintable(told.text));
        QVERIFY2(told.text.contains(QStringLiteral("korvin.mdb")), qPrintable(told.text));
        QVERIFY2(told.text.contains(reason), qPrintable(told.text));
    }

private slots:
    void initTestCase() { frmMain::setEndProgramHook([this] { m_ended = true; }); }
    void init()
    {
        m_ui = std::make_unique<ScriptedServices>();
        m_ended = false;
        QFile::remove(workBookPath());
        TestEnvironment::instance().clearSettings();
    }
    void cleanup() { m_ui.reset(); }

    void refusedAndLeftAsItWas_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");  // part of the message after the file's name
        // Found only by the check of the whole file, which comes after the first page: the rest
        // are refused by the checks of the opening, before the window is shown.
        QTest::addColumn<bool>("afterFirstPage");
        QTest::newRow("text file") << QStringLiteral("text") << QStringLiteral("not a database") << false;
        QTest::newRow("empty file") << QStringLiteral("empty") << QStringLiteral("no such table: tblMain") << false;
        QTest::newRow("cut within its header") << QStringLiteral("cut:60") << QStringLiteral("malformed") << false;
        QTest::newRow("cut to its first page") << QStringLiteral("cut:4096") << QStringLiteral("malformed") << false;
        QTest::newRow("cut in half") << QStringLiteral("cut:65536") << QStringLiteral("malformed") << false;
        // Cut within the last page, where only text is lost.
        QTest::newRow("cut in its last page") << QStringLiteral("cut:131000") << QStringLiteral("malformed") << true;
        QTest::newRow("cut one byte short") << QStringLiteral("cut:131071") << QStringLiteral("malformed") << true;
        QTest::newRow("no tblMain") << QStringLiteral("other table") << QStringLiteral("no such table: tblMain") << false;
        for (const char* field : {"ID", "roman", "page", "body", "note"})
            QTest::addRow("tblMain without %s", field)
                << QStringLiteral("without:") + QLatin1String(field)
                << QStringLiteral("has no field ") + QLatin1String(field) << false;
        QTest::newRow("damaged page header") << QStringLiteral("damage:0:8") << QStringLiteral("malformed") << true;
        QTest::newRow("damaged cell pointers") << QStringLiteral("damage:8:32") << QStringLiteral("malformed") << true;
        QTest::newRow("damaged middle of a page") << QStringLiteral("damage:2000:200")
                                                   << QStringLiteral("malformed") << true;
        QTest::newRow("damaged file header") << QStringLiteral("damage-header") << QStringLiteral("not a database") << false;
        // Books whose rows the record set cannot reach: none at all, or numbered below 0 (the
        // record set's own marks for "no row" and "read afresh" are -1 and -2).
        QTest::newRow("no rows") << QStringLiteral("sql:no rows") << QStringLiteral("has no rows") << false;
        QTest::newRow("a negative rowid") << QStringLiteral("sql:negative") << QStringLiteral("rowid -2") << false;
        QTest::newRow("the smallest rowid") << QStringLiteral("sql:smallest")
                                            << QStringLiteral("rowid -9223372036854775808") << false;
        QTest::newRow("without rowids") << QStringLiteral("sql:without rowid") << QStringLiteral("have no numbers") << false;
        QTest::newRow("a field named rowid") << QStringLiteral("sql:rowid field")
                                             << QStringLiteral("has a field named rowid") << false;
        // Hostile books: what they would run is never run, and they are refused at once.
        QTest::newRow("tblMain a view over an endless query") << QStringLiteral("sql:endless view")
                                                              << QStringLiteral("tblMain is a view") << false;
        QTest::newRow("trigger with an endless query") << QStringLiteral("sql:endless trigger")
                                                       << QStringLiteral("has a trigger (endless)") << false;
        QTest::newRow("trigger that empties every other note") << QStringLiteral("sql:emptying trigger")
                                                                << QStringLiteral("has a trigger (emptier)") << false;
        QTest::newRow("a stored generated field") << QStringLiteral("sql:stored generated field")
                                                  << QStringLiteral("has a field computed from the others (grown)")
                                                  << false;
        QTest::newRow("a virtual generated field") << QStringLiteral("sql:virtual generated field")
                                                   << QStringLiteral("has a field computed from the others (grown)")
                                                   << false;
        QTest::newRow("an index on an expression") << QStringLiteral("sql:index on an expression")
                                                   << QStringLiteral("has an index on an expression (heavy)") << false;
        QTest::newRow("an index with a condition") << QStringLiteral("sql:partial index")
                                                   << QStringLiteral("has an index with a condition (some)") << false;
    }
    void refusedAndLeftAsItWas()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QFETCH(bool, afterFirstPage);
        const QByteArray sample = sampleBytes();
        QCOMPARE(sample.size(), 32 * kPageSize);

        if (kind == QLatin1String("text")) {
            writeFile(workBookPath(), "Velathra, the book\r\nThis file holds the text only, not the database.\r\n");
        } else if (kind == QLatin1String("empty")) {
            writeFile(workBookPath(), QByteArray());
        } else if (kind.startsWith(QLatin1String("cut:"))) {
            writeFile(workBookPath(), sample.left(kind.mid(4).toInt()));
        } else if (kind == QLatin1String("other table")) {
            makeBookWith("CREATE TABLE tblBook (ID INTEGER, roman TEXT, page INTEGER, body TEXT, note TEXT)",
                         "INSERT INTO tblBook VALUES (1, 'i', 1, 'Body.', NULL)");
        } else if (kind.startsWith(QLatin1String("without:"))) {
            QStringList fields{"ID INTEGER", "roman TEXT", "page INTEGER", "body TEXT", "note TEXT"};
            const QString missing = kind.mid(8);
            fields.erase(std::remove_if(fields.begin(), fields.end(),
                                        [&](const QString& f) { return f.startsWith(missing + QLatin1Char(' ')); }),
                         fields.end());
            QCOMPARE(fields.size(), 4);
            const QByteArray create = "CREATE TABLE tblMain (" + fields.join(QStringLiteral(", ")).toUtf8() + ")";
            makeBookWith(create.constData(), "INSERT INTO tblMain VALUES (1, 1, 1, 1)");
        } else if (kind.startsWith(QLatin1String("damage:"))) {
            const QStringList part = kind.split(QLatin1Char(':'));
            const int leaf = middleLeafOfTblMain(sample);
            QVERIFY(leaf > 2);
            QByteArray damaged = sample;
            const qsizetype at = qsizetype(leaf - 1) * kPageSize + part[1].toInt();
            damaged.replace(at, part[2].toInt(), QByteArray(part[2].toInt(), char(0xA5)));
            QCOMPARE(damaged.size(), sample.size());
            writeFile(workBookPath(), damaged);
        } else if (kind.startsWith(QLatin1String("sql:"))) {
            makeBookWith(hostileSchema(kind.mid(4)), "INSERT INTO tblMain (ID, roman, page, body) VALUES (1, '1', 1, 'B.')");
        } else if (kind == QLatin1String("damage-header")) {
            QByteArray damaged = sample;
            damaged.replace(0, 16, QByteArray("Velathra book 1\0", 16));
            writeFile(workBookPath(), damaged);
        }
        const QByteArray before = fileBytes(workBookPath());
        const QStringList filesBefore = QDir(TestEnvironment::instance().workDir()).entryList(QDir::Files);

        testing::resetProgramState();
        core::LoadSettings();
        {
            // As the program starts: the load, the window shown, the first page composed.
            frmMain window;
            const bool opened = window.Form_Load() && (window.show(), window.openRecordSet());
            QCOMPARE(opened, afterFirstPage);
            if (opened) {
                QVERIFY(m_ui->messages.isEmpty());
                QVERIFY(window.pageText().size() > 100);
                // A note typed at once, and the first page painted: the check that follows the
                // paint refuses the book, the program ends, and the note is never written.
                window.txtNote->setText(QStringLiteral("Typed before the check had run"));
                QTRY_VERIFY(m_ended);
                QVERIFY(window.isHidden());
                window.close();
            }
        }

        verifyRefusal(reason);
        // Nothing was written: not the file, no journal beside it, and no settings.
        QCOMPARE(fileBytes(workBookPath()), before);
        QCOMPARE(QDir(TestEnvironment::instance().workDir()).entryList(QDir::Files), filesBefore);
        QVERIFY(!QFile::exists(TestEnvironment::instance().settingsFile()));
    }

    // A book damaged where only the check of the whole file looks, written to before that check
    // has come round: the write waits for the check, which refuses the book, and nothing is written,
    // whatever asked for the write.
    void damagedBookRefusedAtTheFirstWrite_data()
    {
        QTest::addColumn<QString>("moment");
        QTest::newRow("a page move") << QStringLiteral("move");
        QTest::newRow("a pause in typing") << QStringLiteral("typing");
        QTest::newRow("Exit") << QStringLiteral("exit");
        QTest::newRow("the end of the session (a signal)") << QStringLiteral("signal");
    }
    void damagedBookRefusedAtTheFirstWrite()
    {
        QFETCH(QString, moment);
        writeFile(workBookPath(), sampleBytes().left(131000));
        const QByteArray before = fileBytes(workBookPath());
        const QStringList filesBefore = QDir(TestEnvironment::instance().workDir()).entryList(QDir::Files);
        // Not shown, so that no paint brings the check before the write does.
        std::unique_ptr<frmMain> window = startMainWindow();
        QVERIFY(window);
        window->hide();
        QVERIFY(m_ui->messages.isEmpty());
        QCOMPARE(window->session().database()->wholeCheck(), core::BookDatabase::WholeCheck::NotYet);
        window->txtNote->setText(QStringLiteral("Typed before the check had run"));
        QVERIFY(window->noteChanged());

        if (moment == QLatin1String("move")) {
            window->runRecordOperation([&] { window->records().MoveNext(); });
        } else if (moment == QLatin1String("typing")) {
            QTimer* pause = window->session().notes().writeTimer();
            pause->start(0);
            QTRY_VERIFY(!pause->isActive());
        } else if (moment == QLatin1String("exit")) {
            window->close();
        } else {
            window->show();
            app::requestEndOfSession();
        }

        QVERIFY(m_ended);
        QCOMPARE(window->session().database()->wholeCheck(), core::BookDatabase::WholeCheck::Failed);
        // An end nobody watches shows no box: the next start tells the refusal.
        if (moment == QLatin1String("signal")) {
            QVERIFY(m_ui->messages.isEmpty());
            app::tellLastEnd(nullptr);
            QCOMPARE(m_ui->messages.size(), 1);
            const QString told = m_ui->messages[0].text;
            QVERIFY2(told.startsWith(QStringLiteral("When the program was last ended by the system")) &&
                         told.contains(QStringLiteral("Unable to open the book database: ")) &&
                         told.contains(QStringLiteral("korvin.mdb")) && told.contains(QStringLiteral("malformed")),
                     qPrintable(told));
        } else {
            verifyRefusal(QStringLiteral("malformed"));
        }
        // The note stays unsaved in the pane, and no later movement or close writes it.
        QVERIFY(window->noteChanged());
        window->runRecordOperation([&] { window->records().MoveFirst(); });
        window->close();
        QCOMPARE(m_ui->messages.size(), 1);
        QCOMPARE(fileBytes(workBookPath()), before);
        QCOMPARE(QDir(TestEnvironment::instance().workDir()).entryList(QDir::Files), filesBefore);
        QVERIFY(!QFile::exists(TestEnvironment::instance().settingsFile()));
    }

    // On an intact book the same note, typed before the check, is written by the move: the check
    // runs first, passes, and the write goes on.
    void noteTypedBeforeTheCheckIsWrittenOnceItPasses()
    {
        copySampleBook(workBookPath());
        std::unique_ptr<frmMain> window = startMainWindow();
        QVERIFY(window);
        window->hide();
        QCOMPARE(window->session().database()->wholeCheck(), core::BookDatabase::WholeCheck::NotYet);
        window->txtNote->setText(QStringLiteral("Typed before the check had run"));
        QVERIFY(window->runRecordOperation([&] { window->records().MoveNext(); }));
        QCOMPARE(window->session().database()->wholeCheck(), core::BookDatabase::WholeCheck::Passed);
        QVERIFY(m_ui->messages.isEmpty());
        QVERIFY(!window->noteChanged());
        QCOMPARE(readField(workBookPath(), 1, QStringLiteral("note")).toString(),
                 QStringLiteral("Typed before the check had run"));
        // Shown and painted, the window runs the rest of the opening: the row list is whole.
        window->show();
        QTRY_VERIFY(window->records().rowsComplete());
        QVERIFY(!m_ended);
        window->close();
    }

    // A book that was harmless when it was opened, to which another program then adds a trigger
    // on tblMain: the reader's note write neither runs it nor waits on it.
    void triggerAddedAfterOpenNeverRuns_data()
    {
        QTest::addColumn<QByteArray>("trigger");
        QTest::newRow("an endless query") << hostileTrigger(QStringLiteral("endless trigger"));
        QTest::newRow("emptying every other note") << hostileTrigger(QStringLiteral("emptying trigger"));
    }
    void triggerAddedAfterOpenNeverRuns()
    {
        QFETCH(QByteArray, trigger);
        QList<FixtureRow> rows = simpleRows(8);
        for (int i = 0; i < rows.size(); ++i)
            rows[i].note = QStringLiteral("Note of section %1").arg(i + 1);
        makeFixtureBook(workBookPath(), rows);
        std::unique_ptr<frmMain> window = startMainWindow();
        QVERIFY(window);

        sqlite3* other = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(workBookPath()).constData(), &other), SQLITE_OK);
        QCOMPARE(sqlite3_exec(other, trigger.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(other);

        window->txtNote->setText(QStringLiteral("The reader's own words"));
        QVERIFY(window->writePendingNote());
        QVERIFY(window->runRecordOperation([&] { window->records().MoveNext(); }));
        QVERIFY2(m_ui->messages.isEmpty(), qPrintable(m_ui->messageTexts().join(QLatin1Char('\n'))));
        QCOMPARE(readField(workBookPath(), 1, QStringLiteral("note")).toString(), QStringLiteral("The reader's own words"));
        for (int id = 2; id <= 8; ++id)
            QCOMPARE(readField(workBookPath(), id, QStringLiteral("note")).toString(),
                     QStringLiteral("Note of section %1").arg(id));
        window->close();
    }

    // A statement that runs far longer than reading the whole book needs is ended, and the
    // operation it served fails with a message that says so. The second case lets triggers run on
    // the window's own connection, to show that the endless trigger would still not freeze the
    // note write if that defence were ever missing.
    void runawayStatementIsEnded_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("an endless query on the book's connection") << QStringLiteral("query");
        QTest::newRow("a note write that runs an endless trigger") << QStringLiteral("trigger");
    }
    void runawayStatementIsEnded()
    {
        QFETCH(QString, how);
        copySampleBook(workBookPath());
        if (how == QLatin1String("query")) {
            QString error;
            const auto db = core::BookDatabase::open(workBookPath(), &error);
            QVERIFY2(db, qPrintable(error));
            sqlite3_stmt* st = nullptr;
            const QByteArray endless = kEndless + "SELECT count(*) FROM c";
            QCOMPARE(sqlite3_prepare_v2(db->handle(), endless.constData(), -1, &st, nullptr), SQLITE_OK);
            QCOMPARE(sqlite3_step(st) & 0xFF, SQLITE_INTERRUPT);
            sqlite3_finalize(st);
            // The next statement runs as usual.
            QCOMPARE(sqlite3_prepare_v2(db->handle(), "SELECT count(*) FROM tblMain", -1, &st, nullptr), SQLITE_OK);
            QCOMPARE(sqlite3_step(st), SQLITE_ROW);
            QCOMPARE(sqlite3_column_int(st, 0), 244);
            sqlite3_finalize(st);
            return;
        }
        std::unique_ptr<frmMain> window = startMainWindow();
        QVERIFY(window);
        sqlite3* own = window->records().database().handle();
        int on = 0;
        QCOMPARE(sqlite3_db_config(own, SQLITE_DBCONFIG_ENABLE_TRIGGER, 1, &on), SQLITE_OK);
        QCOMPARE(on, 1);
        QCOMPARE(sqlite3_exec(own, hostileTrigger(QStringLiteral("endless trigger")).constData(), nullptr, nullptr,
                              nullptr),
                 SQLITE_OK);

        window->txtNote->setText(QStringLiteral("Words the trigger must not swallow"));
        QVERIFY(!window->writePendingNote());
        QCOMPARE(m_ui->messages.size(), 1);
        QVERIFY2(m_ui->messages[0].text.startsWith(QStringLiteral("Your note could not be saved.")),
                 qPrintable(m_ui->messages[0].text));
        QVERIFY2(m_ui->messages[0].text.contains(
                     QStringLiteral("The book database was stopped: it ran far longer than a search of the whole "
                                    "book needs.")),
                 qPrintable(m_ui->messages[0].text));
        // The note stays in the pane, unsaved, and the window goes on answering.
        QCOMPARE(window->txtNote->text(), QStringLiteral("Words the trigger must not swallow"));
        QVERIFY(window->noteChanged());
        QVERIFY(!readField(workBookPath(), 1, QStringLiteral("note")).isValid());
        QCOMPARE(sqlite3_exec(own, "DROP TRIGGER endless", nullptr, nullptr, nullptr), SQLITE_OK);
        QVERIFY(window->writePendingNote());
        QCOMPARE(readField(workBookPath(), 1, QStringLiteral("note")).toString(),
                 QStringLiteral("Words the trigger must not swallow"));
        window->close();
    }

    // The intact sample book passes the same way in, so what refuses the others is their damage.
    void intactBookOpens()
    {
        copySampleBook(workBookPath());
        const QByteArray before = fileBytes(workBookPath());
        testing::resetProgramState();
        core::LoadSettings();
        frmMain window;
        QVERIFY(window.Form_Load());
        window.show();
        QVERIFY(window.openRecordSet());
        QVERIFY(window.pageText().size() > 100);
        QTRY_COMPARE(window.session().database()->wholeCheck(), core::BookDatabase::WholeCheck::Passed);
        QVERIFY(m_ui->messages.isEmpty());
        window.close();
        QCOMPARE(fileBytes(workBookPath()), before);
    }
};

VELATHRA_TEST_MAIN(TestBadFiles)
#include "tst_bad_files.moc"
