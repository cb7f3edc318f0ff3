// The criteria and query dialect, translated and run against a small book in memory.

#include "core/criteria.h"
#include "core/like_pattern.h"
#include "test_support.h"

#include <QtTest>

#include <sqlite3.h>

using IdList = QList<int>;

namespace {

// Criterion and query strings are translated by core::translateCriterion or
// core::translateRecordSource, and the resulting SqlCondition is run as real SQL, so most tests
// judge a translation by the row IDs it selects and not by its wording. BookInMemory loads kRows
// into a fresh SQLite table, and its select binds the parameters and returns the IDs in insertion
// order. A slot ending in _data feeds the slot of the same name, once per row of its table. The
// refusal tests need no book: they expect a CriteriaError from the translation.
struct Row {
    int id;
    const char* roman;  // null: no number
    int page;
    const char* body;
    const char* note;   // null: no note
};

// The expected lists below are worked out from these texts, so a changed word or page can alter
// several tests at once. The IDs ascend with a gap (6, 8, 57), which keeps insertion order and ID
// order the same. In row 6 the literal is split after \x89 because the c of "clat" is a hex digit
// and would otherwise be read as part of the escape.
const Row kRows[] = {
    {1, "1", 1, "Mercy and justice walk together.", nullptr},
    {2, "2", 1, "Justice without MERCY is hard.", "see 57"},
    {3, "3", 2, "Mercy alone is sweet.", nullptr},
    {4, "4", 12, "The light of the world.", "It's mine"},
    {5, nullptr, 12, "He said \"light\" and it was.", nullptr},
    {6, "237", 12, "God's mercy endureth.", "\xc3\x89" "clat"},  // "Éclat"
    {8, "XI", 20, "Eleven of them, 100% sure.", ""},
    {57, "57", 30, "Text with x' OR '1'='1 inside.", nullptr},
};

// Owns one SQLite connection. A ":memory:" database belongs to its connection alone, so each
// instance starts from the same rows and leaves nothing behind when it is closed.
class BookInMemory {
public:
    BookInMemory()
    {
        sqlite3_open(":memory:", &m_db);
        // SQLite resolves function names when a statement is prepared, so whatever this registers
        // must be on the connection before select prepares a condition.
        core::registerBookFunctions(m_db);
        // ID is INTEGER UNIQUE and not the primary key, so it is no alias of rowid. SQLite numbers
        // the rowids in insertion order: the row with ID 57 gets rowid 8.
        sqlite3_exec(m_db,
                     "CREATE TABLE tblMain (ID INTEGER UNIQUE, roman TEXT, page INTEGER, "
                     "body TEXT, note TEXT)",
                     nullptr, nullptr, nullptr);
        sqlite3_stmt* st = nullptr;
        // Prepared once and run again for each row; the five placeholders follow the column order
        // of the table.
        sqlite3_prepare_v2(m_db, "INSERT INTO tblMain VALUES (?, ?, ?, ?, ?)", -1, &st, nullptr);
        for (const Row& r : kRows) {
            sqlite3_bind_int(st, 1, r.id);
            // A null pointer becomes SQL NULL. SQLITE_STATIC lets SQLite use the text without
            // copying it, which holds here because the texts are string literals that live as long
            // as the program.
            if (r.roman)
                sqlite3_bind_text(st, 2, r.roman, -1, SQLITE_STATIC);
            else
                sqlite3_bind_null(st, 2);
            sqlite3_bind_int(st, 3, r.page);
            sqlite3_bind_text(st, 4, r.body, -1, SQLITE_STATIC);
            // NULL and empty text must stay different: row 8 has the note "" and is found by the
            // pattern '*', while the rows with a NULL note are not.
            if (r.note)
                sqlite3_bind_text(st, 5, r.note, -1, SQLITE_STATIC);
            else
                sqlite3_bind_null(st, 5);
            sqlite3_step(st);
            // A statement that has been stepped takes no new bindings until it is reset. Resetting
            // keeps the old values, so they are cleared separately.
            sqlite3_reset(st);
            sqlite3_clear_bindings(st);
        }
        sqlite3_finalize(st);
    }
    // sqlite3_close refuses to close while statements are open, so the constructor and select
    // finalize theirs on each path that has prepared one.
    ~BookInMemory() { sqlite3_close(m_db); }

    // The IDs of the rows that satisfy the condition, in reading order. An SQL error fails the
    // test through the returned list holding -1.
    IdList select(const core::SqlCondition& c) const
    {
        std::string sql = "SELECT ID FROM tblMain";
        // An empty condition means the whole table, as for a record source that is just the table
        // name; a WHERE with nothing after it would be a syntax error.
        if (!c.sql.empty())
            sql += " WHERE " + c.sql;
        sql += " ORDER BY rowid";
        sqlite3_stmt* st = nullptr;
        // On failure SQLite sets the statement to null, so there is nothing to finalize here. No
        // row has the ID -1, so the returned list can't equal an expected one.
        if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
            qWarning("%s: %s", sql.c_str(), sqlite3_errmsg(m_db));
            return {-1};
        }
        // SQLite counts parameters from 1 and the vector from 0, so params[0] goes to ?1 and
        // params[1] to ?2.
        for (size_t i = 0; i < c.params.size(); ++i) {
            const QVariant& v = c.params[i];
            const int n = int(i) + 1;
            // The stored type is tested exactly and not converted. A translation that began to
            // deliver plain int values, for instance, would end in the last branch and fail the
            // test.
            if (v.typeId() == QMetaType::LongLong) {
                sqlite3_bind_int64(st, n, v.toLongLong());
            } else if (v.typeId() == QMetaType::Double) {
                sqlite3_bind_double(st, n, v.toDouble());
            } else if (v.typeId() == QMetaType::QString) {
                const QByteArray u = v.toString().toUtf8();
                // The UTF-8 buffer is gone at the end of this branch, before the statement is
                // stepped, so SQLite has to take its own copy (SQLITE_TRANSIENT).
                sqlite3_bind_text(st, n, u.constData(), int(u.size()), SQLITE_TRANSIENT);
            } else {
                qWarning("parameter %d has an unexpected type %s", n, v.typeName());
                sqlite3_finalize(st);
                return {-1};
            }
        }
        IdList ids;
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW)
            ids << sqlite3_column_int(st, 0);
        // The loop also ends on an error in mid-run. The IDs gathered so far are then thrown away,
        // so that a broken query can't pass for a short result.
        if (rc != SQLITE_DONE) {
            qWarning("%s: %s", sql.c_str(), sqlite3_errmsg(m_db));
            ids = {-1};
        }
        sqlite3_finalize(st);
        return ids;
    }

private:
    sqlite3* m_db = nullptr;
};

// The IDs in array order, which is also the order select returns, so the list can be compared
// directly with an unfiltered result.
IdList allIds()
{
    IdList ids;
    for (const Row& r : kRows)
        ids << r.id;
    return ids;
}

}  // namespace

// Qt Test pairs the slots by name, so a test and its _data slot must be renamed together. The
// values of a row are streamed in the order of the addColumn calls.
class TestCriteria : public QObject {
    Q_OBJECT

private slots:
    void criterionSelectsRows_data();
    void criterionSelectsRows();
    void readerTextsStayInsideTheLiteral_data();
    void readerTextsStayInsideTheLiteral();
    void literalsBecomeParameters();
    void quoteLiteralDoublesSingleQuotes();
    void recordSource_data();
    void recordSource();
    void badCriterionIsRefused_data();
    void badCriterionIsRefused();
    void badRecordSourceIsRefused_data();
    void badRecordSourceIsRefused();
};

void TestCriteria::criterionSelectsRows_data()
{
    QTest::addColumn<QString>("criterion");
    QTest::addColumn<IdList>("expected");

    // The criteria that the tools build.
    QTest::newRow("ID as the headers index writes it") << "ID = 57" << IdList{57};
    QTest::newRow("ROMAN in single quotes") << "ROMAN = '237'" << IdList{6};
    QTest::newRow("roman in double quotes") << "roman = \"237\"" << IdList{6};
    QTest::newRow("Roman mixed case") << "Roman = '4'" << IdList{4};
    QTest::newRow("page without blank") << "page =12" << IdList{4, 5, 6};
    QTest::newRow("page with blanks") << "page = 12" << IdList{4, 5, 6};
    QTest::newRow("page finds nothing") << "page = 13" << IdList{};
    QTest::newRow("body contains") << "body LIKE '*mercy*'" << IdList{1, 2, 3, 6};
    QTest::newRow("note contains") << "note LIKE '*mine*'" << IdList{4};
    // The blanks belong to the pattern. Row 4 has "light" between blanks; row 5 has it between
    // double quotes and is left out.
    QTest::newRow("whole word") << "body LIKE '* light *'" << IdList{4};
    // AND before OR, whichever comes first.
    QTest::newRow("AND then OR")
        << "body LIKE '*mercy*' AND body LIKE '*justice*' OR body LIKE '*light*'"
        << IdList{1, 2, 4, 5};
    // "light" gives 4 and 5, "mercy" with "justice" gives 1 and 2. Read strictly from left to
    // right, the AND would apply to the whole OR and leave only 1 and 2.
    QTest::newRow("OR then AND")
        << "body LIKE '*light*' OR body LIKE '*mercy*' AND body LIKE '*justice*'"
        << IdList{1, 2, 4, 5};
    // Without the parentheses this would be the "AND then OR" case above and would also list 4 and
    // 5.
    QTest::newRow("parentheses group OR")
        << "body LIKE '*mercy*' AND (body LIKE '*justice*' OR body LIKE '*light*')" << IdList{1, 2};
    QTest::newRow("keywords in lower case")
        << "body like '*mercy*' and page = 1 or id = 57" << IdList{1, 2, 57};
    QTest::newRow("keywords in mixed case") << "Body Like '*LIGHT*' Or ID = 1" << IdList{1, 4, 5};
    QTest::newRow("NOT before a condition") << "NOT body LIKE '*mercy*'" << IdList{4, 5, 8, 57};
    QTest::newRow("NOT LIKE") << "body not like '*mercy*'" << IdList{4, 5, 8, 57};
    // NOT covers only "page = 12", which leaves pages 1, 1 and 2. Were it to cover the whole AND,
    // rows 8 and 57 on pages 20 and 30 would be listed too.
    QTest::newRow("NOT binds before AND") << "NOT page = 12 AND page < 20" << IdList{1, 2, 3};
    // Text comparisons ignore letter case, for every letter.
    QTest::newRow("roman ignores case") << "roman = 'xi'" << IdList{8};
    QTest::newRow("note ignores accent case") << QStringLiteral("note = 'ÉCLAT'") << IdList{6};
    // The stored note begins with a capital É. SQLite's built-in case folding handles ASCII
    // letters only, so this row fails if the comparison falls back on it.
    QTest::newRow("like ignores accent case") << QStringLiteral("note LIKE 'é*'") << IdList{6};
    QTest::newRow("text unequal") << "roman <> '1' AND page = 1" << IdList{2};
    // Numbers.
    QTest::newRow("range of pages") << "page >= 12 AND page < 30" << IdList{4, 5, 6, 8};
    QTest::newRow("greater") << "ID > 6" << IdList{8, 57};
    QTest::newRow("less or equal") << "ID <= 2" << IdList{1, 2};
    QTest::newRow("decimal number") << "page = 12.0" << IdList{4, 5, 6};
    QTest::newRow("decimal between") << "page > 11.5 AND page < 12.5" << IdList{4, 5, 6};
    QTest::newRow("negative number") << "ID > -1" << allIds();
    // The literal's form need not fit the field: an unquoted number finds the text "237", and in
    // the next row a quoted one finds the integer 57.
    QTest::newRow("number compared as text field") << "roman = 237" << IdList{6};
    QTest::newRow("quoted number against number field") << "ID = '57'" << IdList{57};
    // Quotes inside literals, doubled.
    QTest::newRow("doubled single quote") << "body LIKE '*God''s*'" << IdList{6};
    QTest::newRow("double quote in single quotes") << "body LIKE '*\"light\"*'" << IdList{5};
    // Without the C++ escapes the literal is "*""light""*": inside double quotes a doubled one
    // stands for a single character, giving the pattern *"light"*.
    QTest::newRow("doubled double quote") << "body LIKE \"*\"\"light\"\"*\"" << IdList{5};
    QTest::newRow("single quote in double quotes") << "body LIKE \"*God's*\"" << IdList{6};
    // Rows without a note never match a note pattern.
    QTest::newRow("any note") << "note LIKE '*'" << IdList{2, 4, 6, 8};
    QTest::newRow("bracketed field name") << "[roman] = '3'" << IdList{3};
    QTest::newRow("blanks around everything") << "  (  ID   =  1  )  " << IdList{1};
}

void TestCriteria::criterionSelectsRows()
{
    QFETCH(QString, criterion);
    QFETCH(IdList, expected);
    BookInMemory book;
    try {
        // QCOMPARE leaves the function on a mismatch. A refused criterion arrives in the catch
        // instead and fails this data row with the translator's own message.
        QCOMPARE(book.select(core::translateCriterion(criterion).toSql()), expected);
    } catch (const core::CriteriaError& e) {
        QFAIL(e.what());
    }
}

void TestCriteria::readerTextsStayInsideTheLiteral_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<IdList>("expected");
    QTest::newRow("apostrophe") << "body" << "God's" << IdList{6};
    QTest::newRow("apostrophe in note") << "note" << "it's" << IdList{4};
    QTest::newRow("double quotes") << "body" << "\"light\"" << IdList{5};
    // Row 57 holds exactly these characters, so it alone may be found. If the first quote ended
    // the literal, '1'='1' would be true for every row.
    QTest::newRow("injection with single quotes") << "body" << "x' OR '1'='1" << IdList{57};
    QTest::newRow("injection that matches nothing") << "body" << "' OR ID > '0" << IdList{};
    QTest::newRow("injection with double quotes") << "body" << "\" OR \"1\"=\"1" << IdList{};
    QTest::newRow("closing parenthesis") << "body" << "') OR (ID = 1" << IdList{};
    QTest::newRow("pattern characters keep meaning") << "body" << "m?rcy" << IdList{1, 2, 3, 6};
    // Each # stands for one digit, so "##0% sure" fits "100% sure" in row 8.
    QTest::newRow("hash is a digit") << "body" << "##0% sure" << IdList{8};
    // SQL's own LIKE would take % as a wildcard; in this dialect it stands for itself, so only the
    // row with "100%" is found.
    QTest::newRow("percent is plain") << "body" << "100%" << IdList{8};
    QTest::newRow("letter case") << "BODY" << "JUSTICE" << IdList{1, 2};
    // Trimmed to "light", the text would also find row 5.
    QTest::newRow("blanks kept") << "body" << " light " << IdList{4};
}

void TestCriteria::readerTextsStayInsideTheLiteral()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(IdList, expected);
    BookInMemory book;
    const QString criterion = core::containsCriterion(field, text);
    try {
        QCOMPARE(book.select(core::translateCriterion(criterion).toSql()), expected);
        // The same text in a query, as the query dialog builds it.
        const QString query = QStringLiteral("SELECT * FROM tblMain WHERE ") + criterion
                              + QStringLiteral(" OR ") + core::containsCriterion(field, text);
        // The same condition joined to itself by OR must select the same rows. The text now stands
        // twice in one query, so the first literal has to end at the right place for the second to
        // be read.
        QCOMPARE(book.select(core::translateRecordSource(query).toSql()), expected);
    } catch (const core::CriteriaError& e) {
        QFAIL(qPrintable(criterion + QStringLiteral(": ") + QString::fromStdString(e.what())));
    }
}

void TestCriteria::literalsBecomeParameters()
{
    const core::SqlCondition id = core::translateCriterion(QStringLiteral("id = 57")).toSql();
    QCOMPARE(id.params.size(), size_t(1));
    // This is the type that select binds as a 64-bit integer.
    QCOMPARE(id.params[0].typeId(), int(QMetaType::LongLong));
    QCOMPARE(id.params[0].toLongLong(), 57);
    // The field was written "id" and comes out as the quoted column name in the table's own
    // spelling.
    QVERIFY2(id.sql.find("\"ID\"") != std::string::npos, id.sql.c_str());
    QVERIFY2(id.sql.find("57") == std::string::npos, id.sql.c_str());

    const core::SqlCondition text =
        core::translateCriterion(core::containsCriterion(QStringLiteral("body"), QStringLiteral("x' OR '1'='1"))).toSql();
    QCOMPARE(text.params.size(), size_t(1));
    // The quotes doubled for the literal are single again in the value, and the stars stay in it,
    // since the pattern is passed on as a bound value.
    QCOMPARE(text.params[0].toString(), QStringLiteral("*x' OR '1'='1*"));
    QVERIFY2(text.sql.find('\'') == std::string::npos, text.sql.c_str());

    const core::SqlCondition two = core::translateCriterion(QStringLiteral("page = 1.5 OR roman = 'X'")).toSql();
    QCOMPARE(two.params.size(), size_t(2));
    QCOMPARE(two.params[0].typeId(), int(QMetaType::Double));
    QCOMPARE(two.params[1].toString(), QStringLiteral("X"));
    // The numbers must follow the order of params, because select binds by position: 1.5 to ?1 and
    // X to ?2.
    QVERIFY2(two.sql.find("?1") != std::string::npos && two.sql.find("?2") != std::string::npos,
             two.sql.c_str());
}

void TestCriteria::quoteLiteralDoublesSingleQuotes()
{
    QCOMPARE(core::quoteLiteral(QString()), QStringLiteral("''"));
    QCOMPARE(core::quoteLiteral(QStringLiteral("God's")), QStringLiteral("'God''s'"));
    // Two quotes are doubled to four, and the enclosing pair makes six. A null string, above,
    // still gives a complete empty literal.
    QCOMPARE(core::quoteLiteral(QStringLiteral("''")), QStringLiteral("''''''"));
    QCOMPARE(core::quoteLiteral(QStringLiteral("say \"yes\"")), QStringLiteral("'say \"yes\"'"));
    QCOMPARE(core::containsCriterion(QStringLiteral("body"), QStringLiteral("it's")),
             QStringLiteral("body LIKE '*it''s*'"));
}

void TestCriteria::recordSource_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<IdList>("expected");
    QTest::newRow("the table") << "tblMain" << allIds();
    // Blanks and line breaks around the name are dropped and letter case is ignored.
    QTest::newRow("the table any case, blanks") << "  TBLMAIN \n" << allIds();
    QTest::newRow("query") << "SELECT * FROM tblMain WHERE body LIKE '*mercy*'" << IdList{1, 2, 3, 6};
    QTest::newRow("query lower case, blanks")
        << "select  *\r\nfrom TblMain   where   page = 12" << IdList{4, 5, 6};
    // A parenthesis may follow WHERE directly, as it can't be part of the word; "WHEREID" is among
    // the refused sources below.
    QTest::newRow("query with parenthesis after WHERE")
        << "SELECT * FROM tblMain WHERE(ID = 1 OR ID = 2)" << IdList{1, 2};
    QTest::newRow("query with semicolon") << "SELECT * FROM tblMain WHERE ID = 3;" << IdList{3};
    QTest::newRow("bracketed table, blanks before the semicolon")
        << "select * from [TBLMAIN] where ID = 3 \t;" << IdList{3};
    QTest::newRow("no condition, semicolon") << "SELECT * FROM tblMain ;" << allIds();
    // U+0131 has the capital I, and the long s in the next row has the capital S, so both spell
    // the keyword once letter case is ignored.
    QTest::newRow("keyword with a dotless i") << QStringLiteral("SELECT * FROM tblMain WHERE body l\u0131ke '*mercy*'")
                                              << IdList{1, 2, 3, 6};
    QTest::newRow("long s for s, as letter case is ignored")
        << QStringLiteral("\u017FELECT * FROM tblMain WHERE ID = 3") << IdList{3};
    QTest::newRow("query joined as the dialog does")
        << "SELECT * FROM tblMain WHERE body LIKE '*mercy*' AND body LIKE '*justice*' OR body "
           "LIKE '*light*'"
        << IdList{1, 2, 4, 5};
}

void TestCriteria::recordSource()
{
    QFETCH(QString, source);
    QFETCH(IdList, expected);
    BookInMemory book;
    try {
        const core::SqlCondition c = core::translateRecordSource(source).toSql();
        // For the bare table name the condition itself must be empty, not merely one that is true
        // for each row. Queries without a WHERE are judged by their rows alone.
        if (source.trimmed().compare(QStringLiteral("tblMain"), Qt::CaseInsensitive) == 0)
            QVERIFY(c.sql.empty());
        QCOMPARE(book.select(c), expected);
    } catch (const core::CriteriaError& e) {
        QFAIL(e.what());
    }
}

void TestCriteria::badCriterionIsRefused_data()
{
    QTest::addColumn<QString>("criterion");
    // An empty entry is contained in any text, so those rows only require that the error has some
    // description.
    QTest::addColumn<QString>("message");  // a part of the description
    QTest::newRow("unknown field") << "xyz = 1" << "Unknown field name: 'xyz'";
    QTest::newRow("unknown bracketed field") << "[title] = 'a'" << "Unknown field name: 'title'";
    QTest::newRow("unbalanced single quote") << "roman = '237" << "quote";
    QTest::newRow("unbalanced double quote") << "body LIKE \"*light*" << "quote";
    QTest::newRow("trailing garbage") << "ID = 57 garbage" << "'garbage'";
    QTest::newRow("trailing literal") << "ID = 57 'x'" << "";
    // One closing semicolon is allowed in a record source, but none in a criterion.
    QTest::newRow("statement after") << "ID = 57; DROP TABLE tblMain" << ";";
    QTest::newRow("extra closing parenthesis") << "ID = 57)" << "";
    QTest::newRow("missing closing parenthesis") << "(ID = 57" << ")";
    QTest::newRow("missing operator") << "ID 57" << "";
    QTest::newRow("missing value") << "ID =" << "";
    QTest::newRow("missing pattern") << "body LIKE" << "";
    QTest::newRow("dangling AND") << "ID = 57 AND" << "";
    QTest::newRow("doubled operator") << "ID = = 5" << "";
    QTest::newRow("bad number") << "ID = 5x" << "5x";
    QTest::newRow("lone condition word") << "OR" << "";
    // An empty criterion is an error, although a translated condition may be empty when it comes
    // from a record source.
    QTest::newRow("empty") << "" << "";
    QTest::newRow("only blanks") << "   " << "";
}

void TestCriteria::badCriterionIsRefused()
{
    QFETCH(QString, criterion);
    QFETCH(QString, message);
    try {
        // Translating and writing the SQL both stand inside the try, so a refusal from either step
        // counts. QFAIL is reached only if neither throws.
        const core::SqlCondition c = core::translateCriterion(criterion).toSql();
        QFAIL(qPrintable(QStringLiteral("accepted as ") + QString::fromStdString(c.sql)));
    } catch (const core::CriteriaError& e) {
        const QString what = QString::fromStdString(e.what());
        QVERIFY2(!what.isEmpty(), "an error without a description");
        QVERIFY2(what.contains(message), qPrintable(what));
    }
}

void TestCriteria::badRecordSourceIsRefused_data()
{
    QTest::addColumn<QString>("source");
    QTest::newRow("other table") << "SELECT * FROM tblOther WHERE ID = 1";
    QTest::newRow("other statement") << "DELETE FROM tblMain";
    QTest::newRow("fields instead of star") << "SELECT body FROM tblMain WHERE ID = 1";
    QTest::newRow("bad condition") << "SELECT * FROM tblMain WHERE nothing = 1";
    QTest::newRow("empty condition") << "SELECT * FROM tblMain WHERE";
    QTest::newRow("table name inside a word") << "tblMainX";
    QTest::newRow("WHERE glued to the condition") << "SELECT * FROM tblMain WHEREID = 1";
    QTest::newRow("two semicolons") << "SELECT * FROM tblMain;;";
    QTest::newRow("no blank before FROM") << "SELECT *FROM tblMain";
    QTest::newRow("unclosed bracket") << "SELECT * FROM [tblMain WHERE ID = 1";
    QTest::newRow("only a semicolon after WHERE") << "SELECT * FROM tblMain WHERE ;";
    // U+00A0 counts as a space for QChar::isSpace, yet it must not separate the words of a query.
    QTest::newRow("wide blank inside") << QStringLiteral("SELECT\u00A0* FROM tblMain");
    QTest::newRow("empty") << "";
}

void TestCriteria::badRecordSourceIsRefused()
{
    QFETCH(QString, source);
    // toSql is not called, so the error must come from the translation itself, even for an unknown
    // field inside the condition. An exception of another type fails the test.
    QVERIFY_THROWS_EXCEPTION(core::CriteriaError, core::translateRecordSource(source));
}

VELATHRA_TEST_MAIN(TestCriteria)

#include "tst_criteria.moc"
