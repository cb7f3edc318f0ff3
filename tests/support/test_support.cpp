/*
 * Gives tests a directory tree of their own, with the environment variables and working directory
 * pointed into it, and writes, alters and reads SQLite books directly. The tree is made by the
 * first call of instance(), which the work file helpers go through, so asking for a path is enough
 * to set it up. A fixture book that cannot be made ends the process, while the reading helpers
 * answer a failure with an empty value.
 */
#include "test_support.h"

#include "core/record_set.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <sqlite3.h>

namespace testing {

TestEnvironment::TestEnvironment()
{
    QDir root(m_dir.path());
    for (const char* sub : {"config", "data", "home", "work"})
        root.mkpath(QString::fromLatin1(sub));
    // Qt consults these variables when it looks up settings and data folders, so instance() must
    // first be called before the program does so.
    qputenv("XDG_CONFIG_HOME", configHome().toLocal8Bit());
    qputenv("XDG_DATA_HOME", dataHome().toLocal8Bit());
    qputenv("HOME", home().toLocal8Bit());
    QDir::setCurrent(workDir());
}

TestEnvironment& TestEnvironment::instance()
{
    static TestEnvironment env;
    return env;
}

QString TestEnvironment::configHome() const { return m_dir.path() + QStringLiteral("/config"); }
QString TestEnvironment::dataHome() const { return m_dir.path() + QStringLiteral("/data"); }
QString TestEnvironment::home() const { return m_dir.path() + QStringLiteral("/home"); }
QString TestEnvironment::workDir() const { return m_dir.path() + QStringLiteral("/work"); }
QString TestEnvironment::settingsFile() const
{
    return configHome() + QStringLiteral("/korvin/korvin.ini");
}

void TestEnvironment::clearSettings() const
{
    QFile::remove(settingsFile());
}

namespace {
// Accepts the success codes of open, exec and prepare (OK) and of step (ROW, DONE); another code
// ends the whole test process.
void check(int rc, sqlite3* db, const char* what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        qFatal("%s: %s", what, db ? sqlite3_errmsg(db) : "sqlite");
}

void bind(sqlite3_stmt* st, int i, const QVariant& v)
{
    // An empty QVariant becomes SQL NULL, whereas an empty, non-null string is stored as text of
    // length zero.
    if (v.isNull() || !v.isValid())
        sqlite3_bind_null(st, i);
    else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
        sqlite3_bind_int64(st, i, v.toLongLong());
    else {
        const QByteArray u = v.toString().toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because the array is gone
        // before the statement is stepped.
        sqlite3_bind_text(st, i, u.constData(), int(u.size()), SQLITE_TRANSIENT);
    }
}
}  // namespace

void makeFixtureBook(const QString& path, const QList<FixtureRow>& rows)
{
    // Opening would otherwise reuse an old book, and CREATE TABLE would fail on its existing
    // table.
    QFile::remove(path);
    sqlite3* db = nullptr;
    check(sqlite3_open(path.toUtf8().constData(), &db), db, "open fixture");
    // ID is UNIQUE but not the primary key, so the rowid stays separate and follows the order of
    // insertion. The transaction begun here spans all the inserts and ends with the COMMIT below.
    check(sqlite3_exec(db,
                       "CREATE TABLE tblMain (ID INTEGER UNIQUE, roman TEXT, page INTEGER, "
                       "body TEXT, note TEXT); BEGIN;",
                       nullptr, nullptr, nullptr),
          db, "create fixture");
    sqlite3_stmt* st = nullptr;
    check(sqlite3_prepare_v2(db, "INSERT INTO tblMain (ID, roman, page, body, note) VALUES (?,?,?,?,?)",
                             -1, &st, nullptr),
          db, "prepare fixture");
    int n = 0;
    for (const FixtureRow& r : rows) {
        ++n;
        // A row without an ID gets its position: IDs given as none, 10, none are stored as 1, 10,
        // 3. A duplicate breaks the UNIQUE rule and ends the process.
        bind(st, 1, r.id.isNull() ? QVariant(n) : r.id);
        bind(st, 2, r.roman);
        bind(st, 3, r.page);
        bind(st, 4, r.body);
        bind(st, 5, r.note);
        check(sqlite3_step(st), db, "insert fixture");
        // A stepped statement must be reset before new values can be bound for the next row.
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    check(sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr), db, "commit fixture");
    sqlite3_close(db);
}

QList<FixtureRow> simpleRows(int n)
{
    QList<FixtureRow> rows;
    // Puts two sections on a page by integer division: sections 1 and 2 give page 1, section 3
    // gives (3 + 1) / 2 = 2. Notes are left null.
    for (int i = 1; i <= n; ++i)
        rows.append({i, QString::number(i), (i + 1) / 2,
                     QStringLiteral("Section %1 body text.").arg(i), QVariant()});
    return rows;
}

void copySampleBook(const QString& path)
{
    const QString sample = qEnvironmentVariable("VELATHRA_SAMPLE_BOOK");
    // QFile::copy refuses to overwrite, so an earlier book has to go first.
    QFile::remove(path);
    if (sample.isEmpty() || !QFile::copy(sample, path))
        qFatal("cannot copy the sample book from '%s'", qPrintable(sample));
    // The copy inherits the sample's permissions; a read-only sample would otherwise give a book
    // the program cannot write.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
}

QString workBookPath()
{
    return workFile(QStringLiteral("korvin.mdb"));
}

QString workFile(const QString& name)
{
    return TestEnvironment::instance().workDir() + QLatin1Char('/') + name;
}

void renameTable(const char* from, const char* to)
{
    renameTable(workBookPath(), from, to);
}

// A failed QCOMPARE marks the test as failed but returns from this helper only, so the caller runs
// on.
void renameTable(const QString& path, const char* from, const char* to)
{
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    // Table names cannot be bound as parameters; they are inserted unquoted and must be plain
    // identifiers.
    const QByteArray sql = QByteArray("ALTER TABLE ") + from + " RENAME TO " + to;
    QCOMPARE(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

int pdfPageCount(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    // The lookahead counts "/Type /Page" but not "/Type /Pages", the node that groups pages.
    // Latin-1 maps each byte to one character, so binary content does no harm to the search.
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![a-zA-Z])"));
    return int(QString::fromLatin1(file.readAll()).count(page));
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// An invalid QVariant can mean a NULL field, no row with this ID, or a book that could not be
// read; the caller cannot tell them apart.
QVariant readField(const QString& path, int id, const QString& field)
{
    sqlite3* db = nullptr;
    QVariant result;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        const QByteArray sql = "SELECT \"" + field.toUtf8() + "\" FROM tblMain WHERE ID = ?";
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) == SQLITE_OK) {
            sqlite3_bind_int(st, 1, id);
            if (sqlite3_step(st) == SQLITE_ROW) {
                switch (sqlite3_column_type(st, 0)) {
                case SQLITE_NULL: break;
                case SQLITE_INTEGER: result = qlonglong(sqlite3_column_int64(st, 0)); break;
                default:
                    result = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                                               sqlite3_column_bytes(st, 0));
                }
            }
        }
        sqlite3_finalize(st);
    }
    // Closing comes after finalizing, since SQLite refuses to close while a statement is open. A
    // failed open usually leaves a handle too, so this runs in either case.
    sqlite3_close(db);
    return result;
}

void storeNote(core::RecordSet& records, qint64 rowid, const QString& note)
{
    records.replaceNote(rowid, note, records.storedNote(rowid));
}

// Takes the first column of each row as text, numbers converted and NULL as an empty string. The
// order is that of the query, so one that matters needs an ORDER BY.
QStringList readColumn(const QString& path, const char* sql)
{
    QStringList values;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK) {
            while (sqlite3_step(st) == SQLITE_ROW)
                values << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                                            sqlite3_column_bytes(st, 0));
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return values;
}

}  // namespace testing
