// The Feast wizard's texts and rules without its windows: the Feast list, the preselection of
// the coming Feast, the selection list entries, the composed writings, the saved file, the
// question about fewer writings, and the search that carries the theme as a bound value.

#include "core/record_set.h"
#include "core/reader_settings.h"
#include "core/commands/text_file.h"
#include "core/feast/feast_logic.h"
#include "test_support.h"

#include <QtTest>
#include <memory>

using namespace testing;

namespace {
// Fixed inputs go through the core::feast functions and the texts, dates and entry numbers they
// return are compared exactly, down to single blanks and line breaks. Most tests are pure calls in
// and values out. The last one writes a small book file, opens it as a BookDatabase and walks a
// RecordSet over the source built from the theme, so there the query is judged by the records it
// finds. The reader settings are shared by the whole process and are reset before each run.
const QString crlf = QStringLiteral("\r\n");
}

class TestFeast : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and again before each row of its data table, so
    // no case sees settings left by another.
    void init()
    {
        core::readerSettings().reset();
    }

    // The list starts with March 21 and not with January. The position in it, counted from 1, is
    // the number that feastStartDate takes and comingFeast returns.
    void feastEntriesFollowTheTable()
    {
        const QStringList expected = {
            "Splendor (March 21)",     "Glory (April 9)",         "Beauty (April 28)",
            "Grandeur (May 17)",       "Light (June 5)",          "Mercy (June 24)",
            "Words (July 13)",         "Perfection (August 1)",   "Names (August 20)",
            "Might (September 8)",     "Will (September 27)",     "Knowledge (October 16)",
            "Power (November 4)",      "Speech (November 23)",    "Questions (December 12)",
            "Honour (December 31)",    "Sovereignty (January 19)", "Dominion (February 7)",
            "Loftiness (March 2)"};
        QCOMPARE(core::feast::feastEntries(), expected);
        // The year is the calendar year of the date itself: number 18, Dominion, gives February 7
        // of 2025, although it stands after the December entries in the list.
        QCOMPARE(core::feast::feastStartDate(18, 2025), QDate(2025, 2, 7));
        QCOMPARE(core::feast::feastStartDate(16, 2025), QDate(2025, 12, 31));
    }

    void comingFeast_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("entry");
        QTest::newRow("March 21: Splendor is today") << QDate(2025, 3, 21) << 1;
        // March 22 to April 9 is 18 days, and the coming Feast is chosen. In the next row Beauty
        // is 19 days off, but Glory begins that very day and wins.
        QTest::newRow("March 22: Glory 18 days ahead") << QDate(2025, 3, 22) << 2;
        QTest::newRow("April 9: Glory today, Beauty 19 ahead") << QDate(2025, 4, 9) << 2;
        QTest::newRow("May 8: Grandeur 9 days ahead") << QDate(2025, 5, 8) << 4;
        // Dominion began two days earlier and Loftiness is 21 days away, or 22 in the leap year of
        // the next row. The answer is still a valid entry, 19.
        QTest::newRow("February 9, common year: none, Loftiness") << QDate(2025, 2, 9) << 19;
        QTest::newRow("February 9, leap year: none, Loftiness") << QDate(2024, 2, 9) << 19;
        // Honour began on December 31, five days earlier but in the previous calendar year;
        // Sovereignty is 14 days ahead.
        QTest::newRow("January 5: Sovereignty, not Honour of last year") << QDate(2026, 1, 5) << 17;
        QTest::newRow("March 2 leap year: Loftiness today") << QDate(2024, 3, 2) << 19;
        QTest::newRow("March 3 leap year: Splendor 18 ahead") << QDate(2024, 3, 3) << 1;
        QTest::newRow("December 13: Honour 18 ahead") << QDate(2025, 12, 13) << 16;
    }
    void comingFeast()
    {
        QFETCH(QDate, today);
        QFETCH(int, entry);
        QCOMPARE(core::feast::comingFeast(today), entry);
    }

    // The number found comes first and the number requested second. The strings are compared
    // whole, so the two blanks before the second number, the blank line and the spelling all
    // count.
    void fewerFoundQuestionHasItsBlanksAndBreaks()
    {
        QCOMPARE(core::feast::fewerFoundQuestion(3, 5),
                 QStringLiteral("Only 3 Writtings were found, while you requested  5\r\n\r\nContinue on?"));
        QCOMPARE(core::feast::fewerFoundQuestion(12, 19),
                 QStringLiteral("Only 12 Writtings were found, while you requested  19\r\n\r\nContinue on?"));
    }

    void listEntry_data()
    {
        QTest::addColumn<QVariant>("page");
        QTest::addColumn<QVariant>("body");
        QTest::addColumn<QString>("entry");
        const QString seventy = QString(70, QLatin1Char('x'));
        // The three dots are added whether or not anything was cut, so a body ending in a full
        // stop shows four.
        QTest::newRow("short body still ends in dots") << QVariant(12) << QVariant("Short.") << "Page: 12    Short....";
        QTest::newRow("long body cut at 70")
            << QVariant(3) << QVariant(seventy + "TAIL") << ("Page: 3    " + seventy + "...");
        // Trimming comes before the cut. The other way round, the three leading blanks would use
        // up part of the 70 characters.
        QTest::newRow("blanks around the body removed before the cut")
            << QVariant(3) << QVariant("   " + seventy + "TAIL  ") << ("Page: 3    " + seventy + "...");
        QTest::newRow("page text trimmed") << QVariant(" 7 ") << QVariant("Body") << "Page: 7    Body...";
        // Null fields count as empty text: the blank after "Page:" and the four before the body
        // remain, which makes five in a row.
        QTest::newRow("null fields give nothing") << QVariant() << QVariant() << "Page:     ...";
    }
    void listEntry()
    {
        QFETCH(QVariant, page);
        QFETCH(QVariant, body);
        QFETCH(QString, entry);
        QCOMPARE(core::feast::listEntry(page, body), entry);
    }

    void composedWriting_data()
    {
        QTest::addColumn<QVariant>("roman");
        QTest::addColumn<QVariant>("body");
        QTest::addColumn<QString>("writing");
        // The number is trimmed but the body is not: "12", the two separating blanks and the
        // body's own leading blank give three blanks. The body's last blank also stays before the
        // line break.
        QTest::newRow("numbered section")
            << QVariant(" 12 ") << QVariant(" Body as stored.\r\nSecond line. ")
            << "Our Assembly  -  The Feast of Light (June 5)\r\n\r\n12   Body as stored.\r\nSecond line. "
               "\r\n\r\nVelathra p.40";
        QTest::newRow("null roman starts with two blanks")
            << QVariant() << QVariant("Unnumbered.")
            << "Our Assembly  -  The Feast of Light (June 5)\r\n\r\n  Unnumbered.\r\n\r\nVelathra p.40";
    }
    void composedWriting()
    {
        QFETCH(QVariant, roman);
        QFETCH(QVariant, body);
        QFETCH(QString, writing);
        QCOMPARE(core::feast::composeWriting("Our Assembly", "Light (June 5)", roman, body, QVariant(qint64(40))), writing);
    }

    // The marker follows the last writing too, so it closes each one and does not merely separate
    // them. No writings give an empty text without a marker, and line breaks inside a writing are
    // kept.
    void fileHoldsAMarkerBlockAfterEveryWriting()
    {
        const QString marker =
            "---------INSERT PAGE BEARK HERE (HIGHLIGHT THIS LINE AND PRESS CTRL+ENTER)---------";
        QCOMPARE(core::feast::fileContent({}), QString());
        QCOMPARE(core::feast::fileContent({"A", "B\r\nC"}),
                 "A" + crlf + crlf + marker + crlf + crlf + "B\r\nC" + crlf + crlf + marker + crlf + crlf);
    }

    // Number 1 returns the chosen name unchanged. From 2 on, "-k" goes before the last dot, or at
    // the end if there is none: my.feast.pdf becomes my.feast-2.pdf.
    void printFileNames_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<int>("k");
        QTest::addColumn<QString>("name");
        QTest::newRow("first writing keeps the chosen file") << "/tmp/out/feast.pdf" << 1 << "/tmp/out/feast.pdf";
        QTest::newRow("later ones are numbered") << "/tmp/out/feast.pdf" << 3 << "/tmp/out/feast-3.pdf";
        QTest::newRow("without extension") << "/tmp/out/feast" << 2 << "/tmp/out/feast-2";
        QTest::newRow("only the last extension") << "/tmp/my.feast.pdf" << 2 << "/tmp/my.feast-2.pdf";
        QTest::newRow("relative name") << "feast.pdf" << 2 << "feast-2.pdf";
    }
    void printFileNames()
    {
        QFETCH(QString, chosen);
        QFETCH(int, k);
        QFETCH(QString, name);
        QCOMPARE(core::feast::printFileName(chosen, k), name);
    }

    // The theme is a value of the condition: quotes are plain characters, while "*", "?", "#"
    // and brackets keep their pattern meaning.
    void searchCarriesTheThemeAsAValue_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QList<int>>("ids");
        QTest::newRow("apostrophe") << "world's" << QList<int>{2};
        QTest::newRow("double quote") << "\"patience\"" << QList<int>{3};
        // If the first quote ended the literal, 1=1 would let all four records through; as plain
        // characters the text stands in none of them.
        QTest::newRow("quote does not end the literal") << "' OR 1=1 OR body LIKE '" << QList<int>{};
        QTest::newRow("letter case ignored") << "UNITY" << QList<int>{1, 2, 4};
        QTest::newRow("star") << "unity*joy" << QList<int>{2};
        QTest::newRow("question mark") << "un?ty" << QList<int>{1, 2, 4};
        // The # takes the 1 of "19 days" and the 9 stands for itself.
        QTest::newRow("hash is a digit") << "#9 days" << QList<int>{4};
        QTest::newRow("bracket list") << "[wx]orld" << QList<int>{2};
        // The words must stand together in this order. "Unity" alone is in three records, but only
        // the first has "Unity is first".
        QTest::newRow("two words as one piece") << "unity is first" << QList<int>{1};
    }
    void searchCarriesTheThemeAsAValue()
    {
        QFETCH(QString, theme);
        QFETCH(QList<int>, ids);
        const QString path = TestEnvironment::instance().workDir() + "/search.mdb";
        // Each data row writes the book again at the same path. Record 4 has no number, and none
        // of the four has a note.
        makeFixtureBook(path, {{1, "1", 1, "Unity is first.", QVariant()},
                               {2, "2", 2, "The world's unity is the heart's joy.", QVariant()},
                               {3, "3", 3, "Nothing here but \"patience\".", QVariant()},
                               {4, QVariant(), 4, "Unity, 19 days apart.", QVariant()}});
        QString error;
        std::unique_ptr<core::BookDatabase> db = core::BookDatabase::open(path, &error);
        QVERIFY2(db, qPrintable(error));
        // The record set works on the open database, so it is declared after db and is destroyed
        // before it.
        core::RecordSet records(*db);
        // The source is set first and Refresh then loads its records; the walk below relies on
        // both.
        records.setRecordSource(core::feast::searchSource(theme));
        records.Refresh();
        QList<int> found;
        // With no match the set is at its end at once and found stays empty, which is what the
        // quote case expects. The comparison also covers the order of the records.
        for (; !records.isEOF(); records.MoveNext())
            found << records.field("ID").toInt();
        QCOMPARE(found, ids);
    }
};

VELATHRA_TEST_MAIN(TestFeast)
#include "tst_feast.moc"
