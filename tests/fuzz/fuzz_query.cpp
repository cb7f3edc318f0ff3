// The query dialog's SQL text, made of up to seven reader texts joined by AND and OR, over a small
// book. Whatever the texts hold:
//   - the text is the one the query dialog promises, every text inside a quoted literal;
//   - SQLite prepares it as one statement, and with the book's like() it selects exactly the
//     sections that a reference filter selects (AND before OR, each text a "*text*" pattern
//     evaluated by the reference matcher);
//   - the program's translation of it has the same condition as the same query with harmless
//     texts, the reader's texts appearing only as bound values;
//   - the record set opened on it holds the same sections.
//
// Input: one byte whose bits 0..5 choose OR (set) or AND (clear) for the joins 0..5, then the
// texts separated by NUL bytes (a reader cannot type NUL). Texts beyond the seventh are dropped;
// bytes that are not UTF-8 become replacement characters, as they would on the way into a text box.

#include "fuzz_check.h"
#include "reference_like.h"

#include "core/record_set.h"
#include "core/criteria.h"
#include "core/like_pattern.h"
#include "core/search/query_text.h"

#include <QDir>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr std::size_t kMaxInput = 4096;

struct Section {
    int id;
    std::optional<const char*> body;  // nothing: the field is NULL
};

// Bodies that give every kind of text something to find: letter case beyond ASCII, the pattern
// characters themselves, quotes, digits, line breaks, a NULL and an empty body.
const std::vector<Section>& sections()
{
    static const std::vector<Section> rows = {
        {1, "Mercy and justice meet; light follows."},
        {2, "JUSTICE without mercy"},
        {3, "light"},
        {4, ""},
        {5, "Stra\xC3\x9F" "e, STRASSE and strasse"},
        {6, "\xCE\xA3\xCE\x8A\xCE\xA3\xCE\xA5\xCE\xA6\xCE\x9F\xCE\xA3 \xCF\x83\xCE\xAF\xCF\x83\xCF\x85\xCF\x86\xCE\xBF\xCF\x82"},
        {7, "It's a 'quoted' text with \"double\" quotes"},
        {8, "Brackets [a], stars *, question? and hash # 42"},
        {9, "Kelvin \xE2\x84\xAA, long s \xC5\xBF and \xC4\xB0stanbul"},
        {10, "emoji \xF0\x9F\x98\x80 and \xE6\xBC\xA2\xE5\xAD\x97"},
        {11, "percent % underscore _ backslash \\ semicolon ; dash --"},
        {12, "Tab\there\r\nnew line"},
        {13, std::nullopt},
        {14, "mercy"},
    };
    return rows;
}

void exec(sqlite3* db, const char* sql)
{
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK)
        fuzzref::fail(std::string("fixture: ") + (err ? err : "?"));
}

void fillFixture(sqlite3* db)
{
    exec(db, "CREATE TABLE tblMain (ID INTEGER UNIQUE, roman TEXT, page INTEGER, body TEXT, note TEXT)");
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "INSERT INTO tblMain (ID, roman, page, body, note) VALUES (?1, ?1, ?1, ?2, NULL)",
                           -1, &st, nullptr)
        != SQLITE_OK)
        fuzzref::fail(std::string("fixture: ") + sqlite3_errmsg(db));
    for (const Section& s : sections()) {
        sqlite3_bind_int(st, 1, s.id);
        if (s.body)
            sqlite3_bind_text(st, 2, *s.body, -1, SQLITE_STATIC);
        else
            sqlite3_bind_null(st, 2);
        if (sqlite3_step(st) != SQLITE_DONE)
            fuzzref::fail(std::string("fixture: ") + sqlite3_errmsg(db));
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
}

// The same sections twice: in memory for SQLite itself, and in a book file for the record set.
struct Fixture {
    sqlite3* memory = nullptr;
    QTemporaryDir dir;
    std::unique_ptr<core::BookDatabase> book;
    std::unique_ptr<core::RecordSet> records;

    Fixture()
    {
        if (sqlite3_open(":memory:", &memory) != SQLITE_OK || core::registerBookFunctions(memory) != SQLITE_OK)
            fuzzref::fail("cannot open an in-memory database with the book functions");
        fillFixture(memory);

        if (!dir.isValid())
            fuzzref::fail("no temporary folder");
        const QString path = dir.filePath(QStringLiteral("korvin.mdb"));
        sqlite3* file = nullptr;
        if (sqlite3_open(QFile::encodeName(path).constData(), &file) != SQLITE_OK)
            fuzzref::fail("cannot create the fixture book");
        fillFixture(file);
        sqlite3_close(file);
        QString error;
        book = core::BookDatabase::open(path, &error);
        if (!book)
            fuzzref::fail("cannot open the fixture book: " + error.toStdString());
        records = std::make_unique<core::RecordSet>(*book);
    }
    ~Fixture()
    {
        records.reset();
        book.reset();
        sqlite3_close(memory);
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

struct Query {
    core::search::QueryTextArray texts;
    core::search::QueryJoinArray joins;
};

std::string described(const Query& q)
{
    std::string out;
    for (std::size_t k = 0; k < q.texts.size(); ++k) {
        if (k > 0)
            out += " " + q.joins[k - 1].toStdString() + " ";
        out += "\"" + fuzzref::shown(q.texts[k]) + "\"";
    }
    return out;
}

// The query text as the dialog describes it, built here independently.
QString expectedSql(const Query& q)
{
    auto test = [](const QString& text) {
        QString inner = text;
        inner.replace(QStringLiteral("'"), QStringLiteral("''"));
        return QStringLiteral("body LIKE '*") + inner + QStringLiteral("*'");
    };
    QString sql = QStringLiteral("SELECT * FROM tblMain WHERE ") + test(q.texts[0]);
    for (std::size_t k = 1; k < q.texts.size(); ++k) {
        if (!q.texts[k].isEmpty())
            sql += QLatin1Char(' ') + q.joins[k - 1] + QLatin1Char(' ') + test(q.texts[k]);
    }
    return sql;
}

// The sections the query should select: OR of runs of ANDed tests, as SQL reads "a AND b OR c".
std::vector<int> referenceSelection(const Query& q)
{
    std::vector<std::u32string> patterns;
    std::vector<bool> orBefore;
    for (std::size_t k = 0; k < q.texts.size(); ++k) {
        if (k > 0 && q.texts[k].isEmpty())
            continue;
        const QList<uint> ucs4 = q.texts[k].toUcs4();
        std::u32string p = U"*";
        p.append(ucs4.begin(), ucs4.end());
        p += U'*';
        patterns.push_back(std::move(p));
        orBefore.push_back(k > 0 && q.joins[k - 1] == QLatin1String("OR"));
    }
    std::vector<int> selected;
    for (const Section& s : sections()) {
        if (!s.body)
            continue;  // LIKE on NULL is never true, whatever the joins
        const std::u32string body = fuzzref::decodeUtf8(*s.body);
        bool any = false;
        bool run = true;
        for (std::size_t i = 0; i < patterns.size(); ++i) {
            if (orBefore[i]) {
                any = any || run;
                run = true;
            }
            run = run && fuzzref::referenceLike(patterns[i], body);
        }
        if (any || run)
            selected.push_back(s.id);
    }
    return selected;
}

std::string idList(const std::vector<int>& ids)
{
    std::string out = "{";
    for (int id : ids)
        out += (out.size() > 1 ? "," : "") + std::to_string(id);
    return out + "}";
}

void expectRows(const char* path, const std::vector<int>& got, const std::vector<int>& expected, const Query& q)
{
    if (got != expected)
        fuzzref::fail(std::string(path) + " selected " + idList(got) + ", the reference " + idList(expected)
                      + " for " + described(q));
}

// SQLite's own reading of the text: one statement, nothing after it, the rows of the reference.
void checkAsSql(const QString& sql, const std::vector<int>& expected, const Query& q)
{
    sqlite3* db = fixture().memory;
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt* st = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &st, &tail) != SQLITE_OK || !st)
        fuzzref::fail(std::string("the query does not prepare: ") + sqlite3_errmsg(db) + " for " + described(q));
    const std::string_view rest(tail, std::size_t(utf8.constData() + utf8.size() - tail));
    if (rest.find_first_not_of(" \t\r\n") != std::string_view::npos)
        fuzzref::fail("the query text holds more than one statement: " + described(q));
    std::vector<int> got;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        got.push_back(sqlite3_column_int(st, 0));
    if (rc != SQLITE_DONE)
        fuzzref::fail(std::string("the query fails: ") + sqlite3_errmsg(db) + " for " + described(q));
    sqlite3_finalize(st);
    std::sort(got.begin(), got.end());
    expectRows("SQLite", got, expected, q);
}

// The program's translation: the condition of the query with every text replaced by a harmless
// one, and the texts only as the bound values, in order.
void checkTranslation(const QString& sql, const Query& q)
{
    Query harmless = q;
    std::vector<QString> values;
    for (std::size_t k = 0; k < q.texts.size(); ++k) {
        if (q.texts[k].isEmpty())
            continue;
        harmless.texts[k] = QStringLiteral("x");
        values.push_back(QLatin1Char('*') + q.texts[k] + QLatin1Char('*'));
    }
    core::SqlCondition got;
    core::SqlCondition shape;
    try {
        got = core::translateRecordSource(sql).toSql();
        shape = core::translateRecordSource(core::search::MakeSQLString(harmless.texts, harmless.joins)).toSql();
    } catch (const core::CriteriaError& e) {
        fuzzref::fail(std::string("the query is refused: ") + e.what() + " for " + described(q));
    }
    if (got.sql != shape.sql)
        fuzzref::fail("the texts changed the condition to " + got.sql + " from " + shape.sql + " for " + described(q));
    bool same = got.params.size() == values.size();
    for (std::size_t i = 0; same && i < values.size(); ++i)
        same = got.params[i].typeId() == QMetaType::QString && got.params[i].toString() == values[i];
    if (!same)
        fuzzref::fail("the bound values are not the texts for " + described(q));
}

void checkRecordSet(const QString& sql, const std::vector<int>& expected, const Query& q)
{
    core::RecordSet& records = *fixture().records;
    std::vector<int> got;
    try {
        records.setRecordSource(sql);
        records.Refresh();
        if (records.RecordCount() > 0) {
            for (records.MoveFirst(); !records.isEOF(); records.MoveNext())
                got.push_back(records.field(QStringLiteral("ID")).toInt());
        }
    } catch (const std::exception& e) {
        fuzzref::fail(std::string("the record set fails: ") + e.what() + " for " + described(q));
    }
    expectRows("the record set", got, expected, q);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1 || size > kMaxInput)
        return 0;
    Query q;
    for (std::size_t k = 0; k < q.joins.size(); ++k)
        q.joins[k] = (data[0] >> k) & 1 ? QStringLiteral("OR") : QStringLiteral("AND");
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::size_t from = 0;
    for (std::size_t k = 0; k < q.texts.size() && from <= rest.size(); ++k) {
        std::size_t end = rest.find('\0', from);
        if (end == std::string_view::npos)
            end = rest.size();
        const std::string_view part = rest.substr(from, end - from);
        q.texts[k] = QString::fromUtf8(part.data(), qsizetype(part.size()));
        from = end + 1;
    }

    const QString sql = core::search::MakeSQLString(q.texts, q.joins);
    if (q.texts[0].isEmpty()) {
        if (!sql.isEmpty())
            fuzzref::fail("a query without a first text: " + described(q));
        return 0;
    }
    if (sql != expectedSql(q))
        fuzzref::fail("the query text is " + fuzzref::shown(sql) + ", expected " + fuzzref::shown(expectedSql(q)));

    const std::vector<int> expected = referenceSelection(q);
    checkAsSql(sql, expected, q);
    checkTranslation(sql, q);
    checkRecordSet(sql, expected, q);
    return 0;
}
