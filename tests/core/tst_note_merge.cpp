// The three-way merge of a note two programs changed at once: both sides' changes applied, the
// lines both changed kept in both versions around the separator, and the replacements that turn
// this copy's text into the merged one leaving the lines it keeps alone.

#include "core/reading/note_merge.h"
#include "test_support.h"

#include <QtTest>

namespace {

QString crlf(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text;
}

// "|" stands for a line break in the table, "=" for the separator line.
QString t(const char* text)
{
    QString s = QString::fromUtf8(text);
    s.replace(QLatin1Char('|'), QStringLiteral("\r\n"));
    s.replace(QLatin1Char('='), core::noteMergeSeparator());
    return s;
}

}  // namespace

class TestNoteMerge : public QObject {
    Q_OBJECT

private slots:
    void merge_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("mine");
        QTest::addColumn<QString>("theirs");
        QTest::addColumn<QString>("merged");
        QTest::addColumn<int>("conflicts");
        // No replacement of mine starts before this position: the text typed there stays put.
        QTest::addColumn<int>("untouchedUpTo");

        QTest::newRow("disjoint edits") << t("one|two|three") << t("ONE|two|three") << t("one|two|THREE")
                                        << t("ONE|two|THREE") << 0 << 5;
        QTest::newRow("neighbouring lines") << t("one|two") << t("one!|two") << t("one|two?") << t("one!|two?")
                                            << 0 << 5;
        QTest::newRow("same-line conflict") << t("one|two") << t("one|two mine") << t("one|two theirs")
                                            << t("one|two theirs|=|two mine") << 1 << 5;
        QTest::newRow("two conflicting hunks") << t("a|b|c|d") << t("A1|b|c|D1") << t("A2|b|c|D2")
                                               << t("A2|=|A1|b|c|D2|=|D1") << 2 << 0;
        QTest::newRow("both added a line at the end") << t("a") << t("a|m") << t("a|t") << t("a|t|=|m") << 1 << 1;
        QTest::newRow("deletion here, addition there") << t("a|b|c") << t("a|c") << t("a|b|c|d") << t("a|c|d")
                                                       << 0 << 4;
        QTest::newRow("deletion there, addition here") << t("a|b|c") << t("a|b|c|more") << t("a|c")
                                                       << t("a|c|more") << 0 << 1;
        QTest::newRow("cleared there, a line typed here") << t("a|b") << t("a|b|c") << QString() << t("c") << 0 << 0;
        QTest::newRow("cleared here, a line added there") << t("a|b") << t(" ") << t("a|b|c") << t("c") << 0 << 0;
        QTest::newRow("cleared there to the blank") << t("a") << t("a") << t(" ") << QString() << 0 << 0;
        QTest::newRow("deleted here, changed there") << t("a|b|c") << t("a|c") << t("a|B|c") << t("a|B|c") << 0 << 1;
        QTest::newRow("changed here, deleted there") << t("a|b|c") << t("a|B|c") << t("a|c") << t("a|B|c") << 0 << 5;
        QTest::newRow("cleared there, the last line typed on here")
            << t("First|Second") << t("First|Second more") << QString() << t("Second more") << 0 << 0;
        QTest::newRow("cleared here, a line changed there")
            << t("a|b|c") << t(" ") << t("a|B|c") << t("B") << 0 << 0;
        QTest::newRow("both identical") << t("a") << t("a b|c") << t("a b|c") << t("a b|c") << 0 << 6;
        QTest::newRow("empty base, both typed") << QString() << t("mine") << t("theirs") << t("theirs|=|mine") << 1
                                                << 0;
        QTest::newRow("empty base, typed here only") << QString() << t("mine") << QString() << t("mine") << 0 << 4;
        QTest::newRow("empty base, typed there only") << QString() << t(" ") << t("theirs") << t("theirs") << 0 << 0;
        QTest::newRow("CR LF here, LF there") << QStringLiteral("one\ntwo") << t("one|two|three")
                                              << QStringLiteral("zero\none\ntwo") << t("zero|one|two|three") << 0
                                              << 0;
        QTest::newRow("a lone CR") << QStringLiteral("one\rtwo") << t("one|two!") << QStringLiteral("one\rtwo")
                                   << t("one|two!") << 0 << 9;
        // The case of two copies typing one note: this one typed on at the end of its line while
        // the other had added its own lines after it.
        QTest::newRow("typed on at a line's end, lines added after it")
            << t("A1") << t("A1 A2") << t("A1|=|B1") << t("A1 A2|=|B1") << 0 << 5;
        QTest::newRow("line typed before a changed line") << t("b") << t("a|b") << t("B") << t("a|B") << 0 << 3;
        // Lines that occur more than once (blank ones above all) still pair up.
        QTest::newRow("repeated lines") << t("a||b||c") << t("A||b||C") << t("a|x|b||c") << t("A|x|b||C") << 0 << 0;
    }
    void merge()
    {
        QFETCH(QString, base);
        QFETCH(QString, mine);
        QFETCH(QString, theirs);
        QFETCH(QString, merged);
        QFETCH(int, conflicts);
        QFETCH(int, untouchedUpTo);
        const core::NoteMerge m = core::mergeNotes(base, mine, theirs);
        QCOMPARE(m.text, merged);
        QCOMPARE(m.conflicts, conflicts);
        QCOMPARE(core::applyTextEdits(mine == QLatin1String(" ") ? mine : crlf(mine), m.edits), merged);
        qsizetype last = -1;
        for (const core::TextEdit& e : m.edits) {
            QVERIFY2(e.position >= untouchedUpTo, qPrintable(QString::number(e.position)));
            QVERIFY(e.position > last);
            last = e.position + e.removed;
        }
        // The same merge seen from the other side holds the same lines, versions swapped.
        const core::NoteMerge other = core::mergeNotes(base, theirs, mine);
        QCOMPARE(other.conflicts, conflicts);
        if (conflicts == 0)
            QCOMPARE(other.text, merged);
    }

    // A long note whose middle both sides rewrote entirely: bounded work, nothing lost.
    void longNotes()
    {
        QStringList baseLines;
        for (int i = 0; i < 5000; ++i)
            baseLines << QStringLiteral("line %1").arg(i);
        QStringList mineLines = baseLines;
        QStringList theirLines = baseLines;
        for (int i = 100; i < 4900; ++i) {
            mineLines[i] += QStringLiteral(" mine");
            if (i % 2 == 0)
                theirLines[i] += QStringLiteral(" theirs");
        }
        mineLines << QStringLiteral("added here");
        theirLines.prepend(QStringLiteral("added there"));
        const core::NoteMerge m = core::mergeNotes(baseLines.join(QStringLiteral("\r\n")),
                                                 mineLines.join(QStringLiteral("\r\n")),
                                                 theirLines.join(QStringLiteral("\r\n")));
        QVERIFY(m.text.startsWith(QStringLiteral("added there\r\nline 0\r\n")));
        QVERIFY(m.text.endsWith(QStringLiteral("line 4999\r\nadded here")));
        QVERIFY(m.text.contains(QStringLiteral("line 4898 theirs")));
        QVERIFY(m.text.contains(QStringLiteral("line 4899 mine")));
        QCOMPARE(m.conflicts, 1);
    }
};

VELATHRA_TEST_MAIN(TestNoteMerge)
#include "tst_note_merge.moc"
