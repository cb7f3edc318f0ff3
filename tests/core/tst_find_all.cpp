// The Find All list: the sections it lists are exactly those the find steps through with Next, in
// the same order, whatever the mode, the fields and the record set in use; each line counts the
// matches of its section and shows the words around the first one, cut at word boundaries.

#include "core/record_set.h"
#include "core/reader_settings.h"
#include "core/like_pattern.h"
#include "core/reading/reading_session.h"
#include "core/search/find_all.h"
#include "core/search/query_text.h"
#include "test_support.h"

#include <QtTest>
#include <cmath>
#include <sqlite3.h>

using namespace testing;

namespace {

// Whole words and parts of words, letter cases, a word at a section's very start and before
// punctuation (which Whole Word does not find), pattern characters, notes, an unnumbered section.
QList<FixtureRow> findRows()
{
    return {
        {1, QStringLiteral("1"), 1, QStringLiteral("Mercy opens the section and mercy closes it mercy"), QVariant()},
        {2, QStringLiteral("2"), 1, QStringLiteral("The gate of mercy, and of MERCY again."), QStringLiteral("my mercy note")},
        {3, QVariant(), 2, QStringLiteral("Merciful hands and a merciless night."), QVariant()},
        {4, QStringLiteral("3"), 3, QStringLiteral("A garden without the word."), QStringLiteral("but the note says mercy")},
        {5, QStringLiteral("4"), 3, QStringLiteral("the mercy mercy of the night, 1844 and 1863."), QVariant()},
        {6, QStringLiteral("5"), 4, QStringLiteral("Nothing here at all."), QStringLiteral("nothing either")},
        {7, QStringLiteral("6"), 5, QStringLiteral("In the night the lamp of mercy burns."), QStringLiteral("Mercy, and a lamp")},
        {8, QStringLiteral("7"), 6, QStringLiteral("A stranger's mercy is the mercy of a friend."), QVariant()},
    };
}

// The plain text's occurrences as the find steps through a page: letter case ignored, each next
// one looked for from the last character of the one before.
int plainOccurrences(const QString& text, const QString& word)
{
    int count = 0;
    qsizetype from = 0;
    while (true) {
        const qsizetype at = text.indexOf(word, from, Qt::CaseInsensitive);
        if (at < 0)
            return count;
        ++count;
        from = std::max(at + 1, at + word.size() - 1);
    }
}

double luminance(qint32 packed)
{
    auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(packed & 0xFF) + 0.7152 * channel((packed >> 8) & 0xFF) +
           0.0722 * channel((packed >> 16) & 0xFF);
}

double contrast(qint32 a, qint32 b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace

class TestFindAll : public QObject {
    Q_OBJECT

    std::unique_ptr<core::ReadingSession> m_session;

    core::ReadingSession& openSession(const QList<FixtureRow>& rows)
    {
        makeFixtureBook(workBookPath(), rows);
        m_session = std::make_unique<core::ReadingSession>();
        QString error;
        if (!m_session->openBook(workBookPath(), &error) || !m_session->openRecordSet(&error))
            qFatal("%s", qPrintable(error));
        return *m_session;
    }

    // The sections the find visits: First, then Next until nothing more is found.
    QList<qint64> stepped(bool notes, const QString& text)
    {
        QList<qint64> rows;
        core::RecordSet& records = m_session->records();
        auto find = [&](core::FindDirection d) {
            return notes ? m_session->findInNotes(d, text) : m_session->findInBody(d, text);
        };
        if (find(core::FindDirection::First) != core::FindResult::Found)
            return rows;
        rows << records.currentRowId();
        while (find(core::FindDirection::Next) == core::FindResult::Found)
            rows << records.currentRowId();
        return rows;
    }

    QList<qint64> listedRows(const core::search::FindAll& all)
    {
        QList<qint64> rows;
        for (const core::search::FoundSection& s : all.sections())
            rows << s.rowId;
        return rows;
    }

private slots:
    void init() { core::readerSettings().reset(); }
    void cleanup() { m_session.reset(); }

    void listIsWhatTheFindStepsThrough_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("wholeWord");
        QTest::addColumn<bool>("inBody");
        QTest::addColumn<bool>("inNotes");
        QTest::addColumn<QString>("query");  // the first text of a query in effect, or none
        QTest::newRow("any part") << "mercy" << false << true << false << QString();
        QTest::newRow("any part, other case, blanks round it") << "  MERCI " << false << true << false << QString();
        QTest::newRow("whole word") << "mercy" << true << true << false << QString();
        QTest::newRow("whole word, no section") << "merciful" << true << true << false << QString();
        QTest::newRow("pattern characters") << "18#3" << false << true << false << QString();
        QTest::newRow("one character and a list") << "m?rc[iy]" << false << true << false << QString();
        QTest::newRow("stars alone: every text") << "*" << false << true << false << QString();
        QTest::newRow("stars alone: every note, none where there is none") << "**" << false << false << true << QString();
        QTest::newRow("an apostrophe") << "stranger's" << false << true << false << QString();
        QTest::newRow("in a query") << "mercy" << false << true << false << QStringLiteral("night");
        QTest::newRow("whole word in a query") << "mercy" << true << true << false << QStringLiteral("night");
        QTest::newRow("notes") << "mercy" << false << false << true << QString();
        QTest::newRow("notes in a query") << "mercy" << false << false << true << QStringLiteral("the");
        QTest::newRow("text and notes") << "mercy" << false << true << true << QString();
        QTest::newRow("text and notes, whole word") << "mercy" << true << true << true << QString();
    }
    void listIsWhatTheFindStepsThrough()
    {
        QFETCH(QString, typed);
        QFETCH(bool, wholeWord);
        QFETCH(bool, inBody);
        QFETCH(bool, inNotes);
        QFETCH(QString, query);
        core::ReadingSession& session = openSession(findRows());
        if (!query.isEmpty()) {
            core::search::QueryTextArray texts;
            texts[0] = query;
            QString error;
            QVERIFY2(session.applyQuery(core::search::MakeSQLString(texts, {}), query, false, &error), qPrintable(error));
            QVERIFY(session.flags().QueryActive);
        }
        core::search::FindAll all({typed, wholeWord, inBody, inNotes});
        all.run(session.records());
        QCOMPARE(all.state(), core::search::FindAll::State::Done);

        const QString text = core::search::findText(typed, wholeWord);
        QList<qint64> expected;
        if (inBody)
            expected = stepped(false, text);
        if (inNotes) {
            for (qint64 row : stepped(true, text)) {
                if (!expected.contains(row))
                    expected << row;
            }
            std::sort(expected.begin(), expected.end());  // the set's order is the rowids'
        }
        QCOMPARE(listedRows(all), expected);
        QCOMPARE(all.sections().size(), expected.size());

        // The count of each line against the page's own stepping of the plain text.
        qint64 total = 0;
        for (const core::search::FoundSection& s : all.sections()) {
            session.records().setBookmark(QVariant(s.rowId));
            int count = 0;
            if (inBody)
                count += plainOccurrences(session.records().field(QStringLiteral("body")).toString(), text);
            if (inNotes)
                count += plainOccurrences(session.records().field(QStringLiteral("note")).toString(), text);
            if (!text.contains(QRegularExpression(QStringLiteral("[#*?[]"))))
                QCOMPARE(s.matches, count);
            QVERIFY(s.matches >= 1);
            total += s.matches;
        }
        QCOMPARE(all.matchCount(), total);
        const QString line = all.countLine(session.flags().QueryActive);
        if (expected.isEmpty())
            QCOMPARE(line, query.isEmpty() ? QStringLiteral("No section holds this text.")
                                           : QStringLiteral("No section of your query holds this text."));
        else
            QCOMPARE(line, QStringLiteral("%1 section%2%3, %4 match%5")
                               .arg(expected.size())
                               .arg(expected.size() == 1 ? "" : "s")
                               .arg(query.isEmpty() ? "" : " of your query")
                               .arg(total)
                               .arg(total == 1 ? "" : "es"));
    }

    void wholeWordMatchesTheFindsRule()
    {
        core::ReadingSession& session = openSession(findRows());
        core::search::FindAll all({QStringLiteral("mercy"), true, true, false});
        all.run(session.records());
        // Section 1 opens and ends with the word: only the one between them counts; section 2
        // has it once before a comma (not found) and once between blanks; section 3 holds only
        // longer words; section 5 has " mercy mercy ", found twice as Next finds it.
        QCOMPARE(listedRows(all), (QList<qint64>{1, 2, 5, 7, 8}));
        QCOMPARE(all.sections().at(0).matches, 1);
        QCOMPARE(all.sections().at(1).matches, 1);
        QCOMPARE(all.sections().at(2).matches, 2);
        QCOMPARE(all.text(), QStringLiteral(" mercy "));
        // The blanks Whole Word adds are not drawn bold.
        const core::search::ListLine line = all.line(0);
        QCOMPARE(line.text.mid(line.boldStart, line.boldLength), QStringLiteral("mercy"));
        QCOMPARE(line.text, QStringLiteral("1  Page 1:  Mercy opens the section and mercy closes it mercy"));
    }

    // A search made a few sections at a time, as the window runs it, lists what one run lists.
    void slicesListWhatOneRunLists()
    {
        core::ReadingSession& session = openSession(findRows());
        core::search::FindAll whole({QStringLiteral("the"), false, true, true});
        whole.run(session.records());
        core::search::FindAll sliced({QStringLiteral("the"), false, true, true});
        int slices = 0;
        while (sliced.step(session.records(), 3))
            ++slices;
        QCOMPARE(slices, 2);
        QCOMPARE(sliced.state(), core::search::FindAll::State::Done);
        QCOMPARE(listedRows(sliced), listedRows(whole));
        QCOMPARE(sliced.matchCount(), whole.matchCount());
    }

    void finderMatches_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("matches");  // start, length, start, length...
        QTest::newRow("letter case") << "love" << "Love and LOVE" << QList<int>{0, 4, 9, 4};
        QTest::newRow("whole word, one blank shared") << " love " << "a love love b" << QList<int>{1, 6, 6, 6};
        QTest::newRow("any one character") << "m?rcy" << "mercy MARCY mrcy" << QList<int>{0, 5, 6, 5};
        QTest::newRow("digits") << "#" << "a1b22" << QList<int>{1, 1, 3, 1, 4, 1};
        QTest::newRow("a list") << "[mn]ercy" << "Nercy, percy, mercy" << QList<int>{0, 5, 14, 5};
        QTest::newRow("a star inside: the shortest that ends first") << "a*c" << "xabacbc" << QList<int>{3, 2};
        QTest::newRow("the latest start of the same end") << "ab" << "aab" << QList<int>{1, 2};
        QTest::newRow("a wide character folding into a letter") << "sun" << "The \u017Fun." << QList<int>{4, 3};
        QTest::newRow("a surrogate pair is one character") << "a?b" << "a\U0001F600b" << QList<int>{0, 4};
        QTest::newRow("stars alone") << "**" << "anything" << QList<int>{0, 0};
        QTest::newRow("nothing") << "zeal" << "zea zeaL" << QList<int>{4, 4};
        QTest::newRow("not at all") << "zeal" << "" << QList<int>{};
        QTest::newRow("a bracket left open is itself") << "[note" << "a [note]" << QList<int>{2, 5};
        // Texts longer than the byte scan's blocks, with matches across and at the blocks' ends.
        QTest::newRow("overlapping, many at a time") << "aa" << "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab"
                                                    << QList<int>{0, 2, 1, 2, 2, 2, 3, 2, 4, 2, 5, 2, 6, 2, 7, 2, 8, 2, 9, 2,
                                                                  10, 2, 11, 2, 12, 2, 13, 2, 14, 2, 15, 2, 16, 2, 17, 2,
                                                                  18, 2, 19, 2, 20, 2, 21, 2, 22, 2, 23, 2, 24, 2, 25, 2,
                                                                  26, 2, 27, 2, 28, 2, 29, 2, 30, 2, 31, 2, 32, 2};
        QTest::newRow("whole word in a long text") << " the " << "of the the thee THE tithe the tea and then the end"
                                                  << QList<int>{2, 5, 6, 5, 15, 5, 25, 5, 42, 5};
        QTest::newRow("at the very end of a long text") << "end" << "nothing until the last word: END" << QList<int>{29, 3};
        // A word that stands again within a step of itself: only every other place is a match.
        QList<int> everyOther;
        for (int at = 0; at + 3 <= 40; at += 2)
            everyOther << at << 3;
        QTest::newRow("overlapping itself within a step") << "aaa" << QString(40, QLatin1Char('a')) << everyOther;
        // A word in every block of the byte scan, far more often than a block's sums can hold, in
        // both cases; the same as a whole word sharing its blanks; words of the longest length
        // counted many places at a time, and of one more.
        QString often;
        QList<int> oftenAt;
        QList<int> wholeAt;
        for (int i = 0; i < 1500; ++i) {
            oftenAt << int(often.size()) + 1 << 3;
            wholeAt << int(often.size()) << 5;
            often += i % 3 ? QStringLiteral(" the") : QStringLiteral(" THE");
        }
        often += QLatin1Char(' ');
        QTest::newRow("in every block, thousands of times") << "the" << often << oftenAt;
        QTest::newRow("whole words sharing their blanks, thousands") << " the " << often << wholeAt;
        for (const QString& word : {QStringLiteral("abcdefgh"), QStringLiteral("abcdefghi")}) {
            QString text;
            QList<int> at;
            for (int i = 0; i < 100; ++i) {
                text += QStringLiteral("xx ");
                at << int(text.size()) << int(word.size());
                text += word.toUpper() + QStringLiteral(" abcdefg ");
            }
            QTest::newRow(qPrintable(QStringLiteral("a word of %1 characters in a long text").arg(word.size())))
                << word << text << at;
        }
    }
    void finderMatches()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, text);
        QFETCH(QList<int>, matches);
        const core::LikeFinder finder(pattern);
        QList<int> found;
        core::LikeFinder::Match m = finder.find(text, 0);
        while (m.start >= 0) {
            found << int(m.start) << int(m.length);
            if (m.length == 0)
                break;
            m = finder.find(text, core::LikeFinder::nextFrom(m));
        }
        QCOMPARE(found, matches);
        // Found exactly where the book's own LIKE test holds.
        QCOMPARE(core::likeMatch(QLatin1Char('*') + pattern + QLatin1Char('*'), text), !matches.isEmpty());
        QCOMPARE(core::search::matchesIn(finder, text).count, int(matches.size() / 2));
        // Counted on the bytes as on the characters, the first where find has it.
        const QByteArray bytes = text.toUtf8();
        const core::search::TextMatches inBytes = core::search::matchesInUtf8(finder, std::string_view(bytes.constData(), size_t(bytes.size())));
        QCOMPARE(inBytes.count, int(matches.size() / 2));
        QCOMPARE(inBytes.first.start >= 0, !matches.isEmpty());
        if (!matches.isEmpty())
            QCOMPARE(QString::fromUtf8(bytes.first(inBytes.first.start)).size(), qsizetype(matches[0]));
    }

    void snippets_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("snippet");
        QTest::addColumn<QString>("bold");
        // Lines of 20 characters, so that the cuts can be seen.
        QTest::newRow("at the section's start") << "Mercy endures for ever and ever more" << 0 << 5
                                                << "Mercy endures for\u2026" << "Mercy";
        QTest::newRow("at its end") << "Then at last came mercy" << 18 << 5 << "\u2026at last came mercy" << "mercy";
        QTest::newRow("wide characters") << QString::fromUtf8("\xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1 \xE6\x97\xA5 mercy \xF0\x9F\x98\x80 end of it all here")
                                         << 8 << 5
                                         << QString::fromUtf8("\u2026\xE6\x97\xA5 mercy \xF0\x9F\x98\x80 end of\u2026")
                                         << "mercy";
        QTest::newRow("whole when short") << "  Only mercy.  " << 7 << 5 << "Only mercy." << "mercy";
        QTest::newRow("line breaks made blanks") << "One\r\ntwo\r\n\r\nmercy\tthree" << 12 << 5
                                                 << "\u2026two mercy three" << "mercy";
        QTest::newRow("a word longer than the line") << "x Abcdefghijklmnopqrstuvwxyz y" << 2 << 26
                                                     << "\u2026Abcdefghijklmnopqrst\u2026" << "Abcdefghijklmnopqrst";
        QTest::newRow("a word the line would cut is left out") << "mercy Abcdefghijklmnopqrstuvwxyz" << 0 << 5
                                                                << "mercy\u2026" << "mercy";
    }
    void snippets()
    {
        QFETCH(QString, text);
        QFETCH(int, start);
        QFETCH(int, length);
        QFETCH(QString, snippet);
        QFETCH(QString, bold);
        const core::search::Snippet s = core::search::cutSnippet(text, start, length, 20);
        QCOMPARE(s.text, snippet);
        QCOMPARE(s.text.mid(s.boldStart, s.boldLength), bold);
        // Cut from the bytes of the book file, the same.
        const QByteArray bytes = text.toUtf8();
        const qsizetype at = text.first(start).toUtf8().size();
        const qsizetype size = text.mid(start, length).toUtf8().size();
        const core::search::Snippet u = core::search::cutSnippetUtf8(std::string_view(bytes.constData(), size_t(bytes.size())),
                                                         {at, size}, 20);
        QCOMPARE(u.text, snippet);
        QCOMPARE(u.text.mid(u.boldStart, u.boldLength), bold);
    }

    // In a long section the line is about a line's width, begins and ends with whole words, and
    // holds the match.
    void snippetInALongSection()
    {
        QString text;
        for (int i = 0; i < 2000; ++i)
            text += QStringLiteral("word%1 ").arg(i);
        const qsizetype at = text.indexOf(QStringLiteral("word1000 "));
        text.insert(at, QStringLiteral("mercy "));
        const core::search::Snippet s = core::search::cutSnippet(text, at, 5);
        QVERIFY(s.text.startsWith(QStringLiteral("\u2026word")));
        QVERIFY(s.text.endsWith(QStringLiteral("\u2026")));
        QVERIFY(s.text.size() <= core::search::kSnippetChars + 2);
        QVERIFY(s.text.size() >= core::search::kSnippetChars - 12);
        QCOMPARE(s.text.mid(s.boldStart, s.boldLength), QStringLiteral("mercy"));
        // Whole words of the text, and more of it after the match than before.
        const QString inner = s.text.mid(1, s.text.size() - 2);
        QVERIFY(text.contains(QLatin1Char(' ') + inner + QLatin1Char(' ')));
        QVERIFY(s.boldStart < s.text.size() / 2);
        // From the bytes, only those around the match read: the same line.
        const QByteArray bytes = text.toUtf8();
        const core::search::Snippet u =
            core::search::cutSnippetUtf8(std::string_view(bytes.constData(), size_t(bytes.size())), {at, 5});
        QCOMPARE(u.text, s.text);
        QCOMPARE(u.boldStart, s.boldStart);
    }

    void linesAndTheirNames()
    {
        core::ReadingSession& session = openSession(findRows());
        core::search::FindAll all({QStringLiteral("mercy"), false, true, true});
        all.run(session.records());
        // Before it is shown, a line is not read from the book; then it is, with the lines after it.
        QVERIFY(!all.lineRead(0));
        const core::search::ListLine first = all.line(0);
        QVERIFY(all.lineRead(0));
        QVERIFY(all.lineRead(int(all.sections().size()) - 1));
        QCOMPARE(first.text, QStringLiteral("1  Page 1:  Mercy opens the section and mercy closes it mercy  (3 matches)"));
        QCOMPARE(first.text.mid(first.boldStart, first.boldLength), QStringLiteral("Mercy"));
        // An unnumbered section says "-"; a section found by its note alone shows the note.
        core::search::FindAll night({QStringLiteral("night"), false, true, false});
        night.run(session.records());
        QCOMPARE(night.line(0).text, QStringLiteral("-  Page 2:  Merciful hands and a merciless night."));
        const auto noted = std::find_if(all.sections().begin(), all.sections().end(),
                                        [](const core::search::FoundSection& s) { return s.rowId == 4; });
        QVERIFY(noted != all.sections().end());
        QVERIFY(noted->inNote);
        QCOMPARE(all.line(int(noted - all.sections().begin())).text,
                 QStringLiteral("3  Page 3:  Note: but the note says mercy"));
    }

    void linesAskedInAnyOrderAreTheSame()
    {
        // More sections than are read at once, some found by a note alone, so that lines are
        // asked for from several batches, back and forth.
        QList<FixtureRow> rows;
        const int n = core::search::FindAll::kLinesRead * 2 + 10;
        for (int i = 1; i <= n; ++i) {
            const bool byNote = i % 7 == 0;
            rows.append({i, QString::number(i), i / 3 + 1,
                         byNote ? QStringLiteral("Words of section %1.").arg(i)
                                : QStringLiteral("Section %1 holds mercy, and %2 mercy more.").arg(i).arg(i % 4),
                         byNote ? QVariant(QStringLiteral("a note of mercy %1").arg(i)) : QVariant()});
        }
        core::ReadingSession& session = openSession(rows);
        const core::search::FindAllRequest request{QStringLiteral("mercy"), false, true, true};
        core::search::FindAll inOrder(request);
        inOrder.run(session.records());
        QCOMPARE(int(inOrder.sections().size()), n);
        QList<core::search::ListLine> expected;
        for (int row = 0; row < n; ++row)
            expected << inOrder.line(row);
        core::search::FindAll scattered(request);
        scattered.run(session.records());
        const int kBatch = core::search::FindAll::kLinesRead;
        for (const int row : {0, 2, kBatch + 3, 1, n - 1, kBatch - 1, 5, kBatch + 3, 2 * kBatch, 3, n - 2, 0}) {
            const core::search::ListLine line = scattered.line(row);
            QCOMPARE(line.text, expected[row].text);
            QCOMPARE(line.boldStart, expected[row].boldStart);
            QCOMPARE(line.boldLength, expected[row].boldLength);
            QCOMPARE(line.text.mid(line.boldStart, line.boldLength).toLower(), QStringLiteral("mercy"));
        }
        QCOMPARE(expected[6].text, QStringLiteral("7  Page 3:  Note: a note of mercy 7"));
        QCOMPARE(expected[8].text, QStringLiteral("9  Page 4:  Section 9 holds mercy, and 1 mercy more.  (2 matches)"));
    }

    void badInput_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("inBody");
        QTest::addColumn<bool>("inNotes");
        QTest::addColumn<QString>("line");
        const QString what = QStringLiteral("Type the text to look for: every section that holds it is listed here.");
        QTest::newRow("empty") << QString() << true << false << what;
        QTest::newRow("blanks only") << QStringLiteral("     ") << true << true << what;
        QTest::newRow("no field chosen") << QStringLiteral("mercy") << false << false
                                         << QStringLiteral("Choose where to search: the book's text, your notes, or both.");
        QTest::newRow("10,000 characters") << QString(10000, QLatin1Char('m')) << true << true
                                           << QStringLiteral("No section holds this text.");
        QTest::newRow("10,000 characters of words") << QStringLiteral("mercy ").repeated(1667) << true << false
                                                    << QStringLiteral("No section holds this text.");
        QTest::newRow("quotes") << QStringLiteral("\"'); DROP TABLE tblMain; --") << true << true
                                << QStringLiteral("No section holds this text.");
    }
    void badInput()
    {
        QFETCH(QString, typed);
        QFETCH(bool, inBody);
        QFETCH(bool, inNotes);
        QFETCH(QString, line);
        core::ReadingSession& session = openSession(findRows());
        core::search::FindAll all({typed, false, inBody, inNotes});
        all.run(session.records());
        QVERIFY(all.sections().isEmpty());
        QCOMPARE(all.countLine(false), line);
        QCOMPARE(session.records().RecordCount(), int(findRows().size()));
    }

    // The book's guard against runaway statements ends the search; the count line tells why in
    // the program's words, and the next search runs as usual.
    void runawaySearchIsStopped()
    {
        core::ReadingSession& session = openSession(findRows());
        session.records().completeRows();
        sqlite3* db = session.database()->handle();
        // As the guard does once a statement has run past its limit: at once, here.
        sqlite3_progress_handler(db, 1, [](void*) { return 1; }, nullptr);
        core::search::FindAll all({QStringLiteral("mercy"), false, true, false});
        all.run(session.records());
        QCOMPARE(all.state(), core::search::FindAll::State::Failed);
        QVERIFY2(all.countLine(false).startsWith(QStringLiteral("The book database was stopped: it ran far longer")),
                 qPrintable(all.countLine(false)));
        sqlite3_progress_handler(db, 0, nullptr, nullptr);
        core::search::FindAll again({QStringLiteral("mercy"), false, true, false});
        again.run(session.records());
        QCOMPARE(again.state(), core::search::FindAll::State::Done);
        QVERIFY(!again.sections().isEmpty());
    }

    void markerReadsOnTheReadersColours_data()
    {
        QTest::addColumn<qint32>("fore");
        QTest::addColumn<qint32>("back");
        QTest::newRow("white on blue (the first start)") << qint32(0xFFFFFF) << qint32(0xFF0000);
        QTest::newRow("black on white") << qint32(0x000000) << qint32(0xFFFFFF);
        QTest::newRow("yellow on black") << qint32(0x00FFFF) << qint32(0x000000);
        QTest::newRow("black on yellow") << qint32(0x000000) << qint32(0x3BEBFF);
        QTest::newRow("white on dark red") << qint32(0xFFFFFF) << qint32(0x141496);
        QTest::newRow("dark grey on light grey") << qint32(0x333333) << qint32(0xDDDDDD);
    }
    void markerReadsOnTheReadersColours()
    {
        QFETCH(qint32, fore);
        QFETCH(qint32, back);
        const qint32 mark = core::search::markColour(fore, back);
        QVERIFY2(contrast(fore, mark) >= 4.5, qPrintable(QString::number(mark, 16)));
        QVERIFY(mark != back);
        // Apart from the background, so that a mark is seen as one.
        const int dr = (mark & 0xFF) - (back & 0xFF);
        const int dg = ((mark >> 8) & 0xFF) - ((back >> 8) & 0xFF);
        const int db = ((mark >> 16) & 0xFF) - ((back >> 16) & 0xFF);
        QVERIFY(std::sqrt(double(dr * dr + dg * dg + db * db)) >= 120.0);
    }
};

VELATHRA_TEST_MAIN(TestFindAll)
#include "tst_find_all.moc"
