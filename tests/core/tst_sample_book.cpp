// The bundled sample book and its generator: the shape the reading tools rely on (numbered
// sections, pages, empty pages, the rare word, the typography), in the ordinary book and in the
// hundredfold book the benchmarks use, and the generator's care for an existing output file.

#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <limits>
#include <map>
#include <optional>

namespace {

// One row of tblMain as stored. `roman` is optional so that a NULL number stays distinct from an
// empty text, which unnumberedRows() rejects; a NULL body has no such mark and arrives as an empty
// string, which bodiesAndNotes() rejects as well.
struct BookRow {
    qint64 id = 0;
    qint64 rowid = 0;
    std::optional<QString> roman;
    qint64 page = 0;
    QString body;
    bool noteIsNull = true;
};

using Book = QList<BookRow>;

QString columnText(sqlite3_stmt* st, int i)
{
    // SQLite's text pointer lasts only until the statement moves on or is finalized, so the bytes
    // are copied into a QString here. For a NULL column the pointer is null and the length 0,
    // which gives an empty string.
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)),
                             sqlite3_column_bytes(st, i));
}

// Reads tblMain in reading order straight from the file, without the program's own code.
Book readBook(const QString& path, QString* error)
{
    Book rows;
    sqlite3* db = nullptr;
    sqlite3_stmt* st = nullptr;
    // A failed open and a failed prepare share one exit. The message belongs to the connection, so
    // it is copied before the close, and there is no statement to finalize because none was
    // prepared.
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK
        || sqlite3_prepare_v2(db, "SELECT rowid, ID, roman, page, body, note FROM tblMain ORDER BY rowid",
                              -1, &st, nullptr)
               != SQLITE_OK) {
        *error = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_close(db);
        return rows;
    }
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        BookRow r;
        r.rowid = sqlite3_column_int64(st, 0);
        r.id = sqlite3_column_int64(st, 1);
        // The type is asked before the text is read, since columnText() would turn NULL into an
        // empty string and the difference would be lost.
        if (sqlite3_column_type(st, 2) != SQLITE_NULL)
            r.roman = columnText(st, 2);
        r.page = sqlite3_column_int64(st, 3);
        r.body = columnText(st, 4);
        r.noteIsNull = sqlite3_column_type(st, 5) == SQLITE_NULL;
        rows.append(r);
    }
    // The loop ends on any result other than a row, and only SQLITE_DONE means the table was read
    // to its end. On an error the rows read so far are still returned, so a caller has to look at
    // `error` and not at the row count. A successful read leaves `error` as it was.
    if (rc != SQLITE_DONE)
        *error = QString::fromUtf8(sqlite3_errmsg(db));
    // The statement goes first: sqlite3_close() refuses to close a connection that still has one
    // open.
    sqlite3_finalize(st);
    sqlite3_close(db);
    return rows;
}

// The characters of Western code page 1252 above ASCII that are not Latin-1.
bool inCodePage1252(QChar c)
{
    const char16_t u = c.unicode();
    // Control characters fall outside both ranges, so a tab or a line break (U+000A) in a body
    // counts as not allowed, and so do U+007F to U+009F.
    if (u >= 0x20 && u < 0x7f)
        return true;
    if (u >= 0xa0 && u <= 0xff)
        return true;
    // These are Unicode code points, not code page bytes: the euro sign is listed as U+20AC
    // although its byte is 0x80. Half of a surrogate pair matches nothing here, so characters
    // beyond U+FFFF are refused.
    static const QSet<char16_t> extra = {0x20ac, 0x201a, 0x0192, 0x201e, 0x2026, 0x2020, 0x2021,
                                         0x02c6, 0x2030, 0x0160, 0x2039, 0x0152, 0x017d, 0x2018,
                                         0x2019, 0x201c, 0x201d, 0x2022, 0x2013, 0x2014, 0x02dc,
                                         0x2122, 0x0161, 0x203a, 0x0153, 0x017e, 0x0178};
    return extra.contains(u);
}

// Counts headings and other unnumbered rows too, unlike the per-page count in pages(), which takes
// numbered sections only.
QSet<qint64> pagesWithRows(const Book& book)
{
    QSet<qint64> pages;
    for (const BookRow& r : book)
        pages.insert(r.page);
    return pages;
}

}  // namespace

// initTestCase() reads both books into m_books once, and the tests then compare those rows in
// memory without changing them. Tests with a _data function run once for the sample and once for
// the hundredfold book. The generator tests start the program again and write to temporary
// folders, so they can run in any order.
class TestSampleBook : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void numberedSections_data() { addBooks(); }
    void numberedSections();
    void unnumberedRows();
    void pages_data() { addBooks(); }
    void pages();
    void identifiers_data() { addBooks(); }
    void identifiers();
    void rareWordOnlyInLastSection_data() { addBooks(); }
    void rareWordOnlyInLastSection();
    void bodiesAndNotes_data() { addBooks(); }
    void bodiesAndNotes();
    void typography();
    void largeBookIsHundredfold();

    void generatorIsDeterministic();
    void generatorRefusesBadArguments_data();
    void generatorRefusesBadArguments();
    void failedRunKeepsPreviousBook();
    void leftoverPartialFileIsReplaced();

private:
    // Not a slot, because Qt Test would run a private slot as a test of its own.
    void addBooks();
    // at() throws for a name that initTestCase() has not loaded, where operator[] would quietly
    // add an empty book.
    const Book& book(const QString& name) const { return m_books.at(name); }
    int runGenerator(const QStringList& args, QString* errorOutput = nullptr) const;

    QString m_generator;
    QString m_stock;
    QTemporaryDir m_dir;
    std::map<QString, Book> m_books;
};

void TestSampleBook::initTestCase()
{
    // An unset variable gives an empty path, which does not exist, so the run stops here with a
    // message. When initTestCase() fails, Qt Test runs none of the tests.
    const QString sample = qEnvironmentVariable("VELATHRA_SAMPLE_BOOK");
    QVERIFY2(QFileInfo::exists(sample), qPrintable(QStringLiteral("no sample book at ") + sample));
    // The generator is built beside the book, and its stock lives in the source tree next to
    // this folder.
    m_generator = QFileInfo(sample).absolutePath() + QStringLiteral("/data/make_book");
    m_stock = QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/../../data");
    QVERIFY2(QFileInfo(m_generator).isExecutable(), qPrintable(m_generator));
    QVERIFY2(QFileInfo::exists(m_stock + QStringLiteral("/sentences.txt")), qPrintable(m_stock));
    QVERIFY(m_dir.isValid());

    // One error string serves both reads. readBook() writes to it only on failure, so it has to be
    // checked after each read.
    QString error;
    m_books["sample"] = readBook(sample, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));

    const QString large = m_dir.filePath(QStringLiteral("korvin-x100.mdb"));
    QCOMPARE(runGenerator({m_stock, large, QStringLiteral("--scale"), QStringLiteral("100")}), 0);
    m_books["x100"] = readBook(large, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TestSampleBook::addBooks()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("sample") << QStringLiteral("sample");
    QTest::newRow("x100") << QStringLiteral("x100");
}

// Returns the generator's exit code, or -1 if it could not start, crashed or took longer than 30
// seconds; `errorOutput` is then left untouched. Tests that expect a refusal must therefore ask
// for a code above 0 and not merely for one other than 0.
int TestSampleBook::runGenerator(const QStringList& args, QString* errorOutput) const
{
    QProcess p;
    p.start(m_generator, args);
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit)
        return -1;
    if (errorOutput)
        *errorOutput = QString::fromLocal8Bit(p.readAllStandardError());
    return p.exitCode();
}

// The numbers must be exactly "1" to "237" in rowid order, with no gap or repeat. This holds for
// the hundredfold book too, so its additional rows must have a NULL number.
void TestSampleBook::numberedSections()
{
    QFETCH(QString, name);
    QStringList numbers;
    for (const BookRow& r : book(name))
        if (r.roman)
            numbers << *r.roman;
    QStringList expected;
    for (int i = 1; i <= 237; ++i)
        expected << QString::number(i);
    QCOMPARE(numbers, expected);
}

void TestSampleBook::unnumberedRows()
{
    const Book& b = book(QStringLiteral("sample"));
    QVERIFY(!b.first().roman);  // the preface
    QVERIFY(b.last().roman);
    int unnumbered = 0;
    int between = 0;  // headings: after the first numbered section and before the last
    bool seenSection = false;
    for (const BookRow& r : b) {
        if (r.roman) {
            QVERIFY2(!r.roman->isEmpty(), "a row without a number has a null roman, not an empty one");
            seenSection = true;
        } else {
            ++unnumbered;
            // The last row is known to be numbered from the check above, so an unnumbered row
            // after the first section also lies before the last one. Rows numbered NULL, 1, NULL,
            // 2 give unnumbered 2 and between 1.
            between += seenSection ? 1 : 0;
        }
    }
    QVERIFY2(unnumbered >= 3 && unnumbered <= 20, qPrintable(QString::number(unnumbered)));
    QVERIFY(between >= 2);
}

void TestSampleBook::pages()
{
    QFETCH(QString, name);
    const Book& b = book(name);
    // Starting at 1 makes the same comparison reject a first row on page 0. After that, pages may
    // repeat or rise but not fall, and 320 is the highest.
    qint64 previous = 1;
    QHash<qint64, int> rowsOnPage;
    for (const BookRow& r : b) {
        if (r.page < previous || r.page > 320)
            QFAIL(qPrintable(QStringLiteral("row %1: page %2 after %3").arg(r.id).arg(r.page).arg(previous)));
        previous = r.page;
        if (r.roman)
            ++rowsOnPage[r.page];
    }
    const QSet<qint64> used = pagesWithRows(b);
    QVERIFY(used.contains(1));
    QVERIFY(used.contains(320));
    // A page jump to 57 has to look ahead, past 58, to 59.
    QVERIFY(!used.contains(57));
    QVERIFY(!used.contains(58));
    QVERIFY(used.contains(59));
    // The loop above has confined the pages to 1 to 320, so the difference is exactly the number
    // of pages without rows; at most 260 may be used.
    QVERIFY2(320 - used.size() >= 60, "many pages begin no section");

    int longestEmptyRun = 0;
    int run = 0;
    for (int p = 1; p <= 320; ++p) {
        // The run grows on an empty page and falls back to 0 on a used one. With pages 1 and 4
        // used, it goes 0, 1, 2, 0 and the longest is 2. The check below needs at least 11 empty
        // pages in a row.
        run = used.contains(p) ? 0 : run + 1;
        longestEmptyRun = std::max(longestEmptyRun, run);
    }
    QVERIFY2(longestEmptyRun > 10, qPrintable(QString::number(longestEmptyRun)));

    int shared = 0;
    // Counts pages, not sections: pages with 3, 1 and 2 numbered sections add 2. as_const keeps
    // the loop from detaching the hash.
    for (int n : std::as_const(rowsOnPage))
        shared += n > 1 ? 1 : 0;
    QVERIFY2(shared >= 10, "several sections share a page");
}

void TestSampleBook::identifiers()
{
    QFETCH(QString, name);
    const Book& b = book(name);
    QSet<qint64> seen;
    qint64 previousRowid = 0;
    // The lowest possible value lets the first ID be negative in the hundredfold book; only the
    // sample is held to 1 to 32767 below. Rowids start from 0 above, so the first one has to be
    // positive.
    qint64 previousId = std::numeric_limits<qint64>::min();
    for (const BookRow& r : b) {
        if (seen.contains(r.id))
            QFAIL(qPrintable(QStringLiteral("ID %1 twice").arg(r.id)));
        seen.insert(r.id);
        QVERIFY(r.rowid > previousRowid);
        QVERIFY(r.id > previousId);
        previousRowid = r.rowid;
        previousId = r.id;
        if (name == QLatin1String("sample") && (r.id < 1 || r.id > std::numeric_limits<qint16>::max()))
            QFAIL(qPrintable(QStringLiteral("ID %1 does not fit 16 bits").arg(r.id)));
    }
}

void TestSampleBook::rareWordOnlyInLastSection()
{
    QFETCH(QString, name);
    const Book& b = book(name);
    QList<qint64> holders;
    for (const BookRow& r : b)
        if (r.body.contains(QLatin1String("zephyrine"), Qt::CaseInsensitive))
            holders << r.id;
    // Comparing whole lists covers three failures at once: no row with the word, a second row with
    // it, or the word in a row other than the last. In the hundredfold book this means that no
    // copy may carry the word and that its holder still comes last.
    QCOMPARE(holders, QList<qint64>{b.last().id});
}

void TestSampleBook::bodiesAndNotes()
{
    QFETCH(QString, name);
    const Book& b = book(name);
    int shortBodies = 0;
    int longBodies = 0;
    for (const BookRow& r : b) {
        if (!r.noteIsNull || r.body.trimmed().isEmpty())
            QFAIL(qPrintable(QStringLiteral("row %1 has a note or no text").arg(r.id)));
        // Bodies of 200 to 1499 UTF-16 units count as neither short nor long.
        shortBodies += r.body.size() < 200 ? 1 : 0;
        longBodies += r.body.size() >= 1500 ? 1 : 0;
        const auto bad = std::find_if(r.body.cbegin(), r.body.cend(), [](QChar c) { return !inCodePage1252(c); });
        if (bad != r.body.cend())
            QFAIL(qPrintable(QStringLiteral("row %1 has U+%2").arg(r.id).arg(bad->unicode(), 4, 16, QLatin1Char('0'))));
    }
    QVERIFY2(shortBodies >= 10, qPrintable(QString::number(shortBodies)));
    QVERIFY2(longBodies >= 3, qPrintable(QString::number(longBodies)));
}

void TestSampleBook::typography()
{
    const Book& b = book(QStringLiteral("sample"));
    // Quoting in criteria and the code page conversions are tested against these.
    for (const QString& mark : {QStringLiteral("\u2019"), QStringLiteral("\u201c"), QStringLiteral("\u201d"),
                                QStringLiteral("\u00e9"), QStringLiteral("\u2014"), QStringLiteral("'"),
                                QStringLiteral("\"")}) {
        int sections = 0;
        // Only numbered sections count, and a section counts once however often it holds the mark.
        for (const BookRow& r : b)
            sections += r.roman && r.body.contains(mark) ? 1 : 0;
        QVERIFY2(sections >= 3, qPrintable(mark + QStringLiteral(" in %1 sections").arg(sections)));
    }
}

void TestSampleBook::largeBookIsHundredfold()
{
    const Book& small = book(QStringLiteral("sample"));
    const Book& large = book(QStringLiteral("x100"));
    // The number of rows may differ by 5 percent either way: a sample of 300 rows would allow
    // 28500 to 31500.
    QVERIFY2(large.size() >= 95 * small.size() && large.size() <= 105 * small.size(),
             qPrintable(QString::number(large.size())));
    // In text too: every copy of a section is as long as the section it copies would be, not a
    // short stand-in, so a whole-book scan reads a hundred times as much.
    const auto textOf = [](const Book& book) {
        qint64 characters = 0;
        for (const BookRow& r : book)
            characters += r.body.size();
        return characters;
    };
    const qint64 smallText = textOf(small);
    const qint64 largeText = textOf(large);
    QVERIFY2(largeText >= 95 * smallText && largeText <= 105 * smallText,
             qPrintable(QStringLiteral("%1 characters against %2").arg(largeText).arg(smallText)));
    // Same printed pages, so every page that holds sections holds many more of them.
    QCOMPARE(pagesWithRows(large), pagesWithRows(small));
}

// Builds the ordinary book again from the same stock and compares it with the bundled one field by
// field, not by the bytes of the file.
void TestSampleBook::generatorIsDeterministic()
{
    const QString again = m_dir.filePath(QStringLiteral("again.mdb"));
    QCOMPARE(runGenerator({m_stock, again}), 0);
    QString error;
    const Book rebuilt = readBook(again, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const Book& sample = book(QStringLiteral("sample"));
    // The sizes are compared first because the loop uses one index for both books.
    QCOMPARE(rebuilt.size(), sample.size());
    for (qsizetype i = 0; i < rebuilt.size(); ++i) {
        QCOMPARE(rebuilt[i].id, sample[i].id);
        QCOMPARE(rebuilt[i].roman, sample[i].roman);
        QCOMPARE(rebuilt[i].page, sample[i].page);
        QCOMPARE(rebuilt[i].body, sample[i].body);
    }
    // A finished run must not leave its partial file beside the book.
    QVERIFY(!QFileInfo::exists(again + QStringLiteral(".part")));
}

void TestSampleBook::generatorRefusesBadArguments_data()
{
    QTest::addColumn<QStringList>("extra");
    QTest::newRow("no output") << QStringList{};
    QTest::newRow("scale without number") << QStringList{QStringLiteral("out.mdb"), QStringLiteral("--scale")};
    QTest::newRow("scale zero") << QStringList{QStringLiteral("out.mdb"), QStringLiteral("--scale"), QStringLiteral("0")};
    // The text begins with a valid number, so a parser that stops at the first character that is
    // not a digit would accept it as 10.
    QTest::newRow("scale not a number")
        << QStringList{QStringLiteral("out.mdb"), QStringLiteral("--scale"), QStringLiteral("10x")};
    QTest::newRow("unknown option") << QStringList{QStringLiteral("out.mdb"), QStringLiteral("--size"), QStringLiteral("2")};
}

void TestSampleBook::generatorRefusesBadArguments()
{
    QFETCH(QStringList, extra);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The stock folder comes first in each case, so the rows hold only what follows it. "out.mdb"
    // is replaced by a path in this run's own folder, which lets the last check notice a file
    // written before the refusal.
    QStringList args{m_stock};
    for (const QString& a : extra)
        args << (a == QLatin1String("out.mdb") ? dir.filePath(a) : a);
    QString stderrText;
    QVERIFY(runGenerator(args, &stderrText) > 0);
    QVERIFY2(stderrText.contains(QLatin1String("usage")), qPrintable(stderrText));
    QVERIFY(QDir(dir.path()).isEmpty());
}

void TestSampleBook::failedRunKeepsPreviousBook()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString out = dir.filePath(QStringLiteral("korvin.mdb"));
    {
        // The inner scope closes the file, and so writes out its text, before the generator
        // starts.
        QFile f(out);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("previous book");
    }
    // A stock folder that lacks the closing text.
    const QString stock = dir.filePath(QStringLiteral("stock"));
    QVERIFY(QDir().mkpath(stock));
    for (const QString& file : QDir(m_stock).entryList({QStringLiteral("*.txt")}, QDir::Files))
        if (file != QLatin1String("closing.txt"))
            QVERIFY(QFile::copy(m_stock + QLatin1Char('/') + file, stock + QLatin1Char('/') + file));

    QString stderrText;
    // The missing text must be reported with exit code 1, while the earlier book keeps its content
    // and no partial file stays behind.
    QCOMPARE(runGenerator({stock, out}, &stderrText), 1);
    QVERIFY2(stderrText.contains(QLatin1String("closing.txt")), qPrintable(stderrText));
    QFile f(out);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("previous book"));
    // Lists files only, so the stock folder made above does not appear.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("korvin.mdb")});
}

void TestSampleBook::leftoverPartialFileIsReplaced()
{
    // What an interrupted run may leave behind must not stop the next one.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString out = dir.filePath(QStringLiteral("korvin.mdb"));
    {
        QFile f(out + QStringLiteral(".part"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("half a book");
    }
    QCOMPARE(runGenerator({m_stock, out}), 0);
    // The book must be the only file left, so the old ".part" is gone and not merely ignored. The
    // row count below then shows that a whole book was written over it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("korvin.mdb")});
    QString error;
    QCOMPARE(readBook(out, &error).size(), book(QStringLiteral("sample")).size());
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

// The class with Q_OBJECT is defined in this source file, so the generated moc code is included at
// the end, after the definition it needs.
VELATHRA_TEST_MAIN(TestSampleBook)
#include "tst_sample_book.moc"
