// The find tool of the reading window: the matching rules on the page and in the book, the walk
// through the occurrences of one page before the book moves, the ends of the book, the reader's
// quotes and pattern characters, the Enter key, and a failing book.

#include "core/reader_settings.h"
#include "core/settings.h"
#include "gui/platform/text_box.h"
#include "gui/reading/main_window.h"
#include "scripted_services.h"
#include "test_support.h"
#include "window_support.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <memory>
#include <sqlite3.h>

using testing::FixtureRow;

namespace {

// A search that finds nothing further shows two messages, this one first and the one about
// paragraphs second; the tests compare both in that order.
const QString kNoMoreText = QStringLiteral("No more text found with your attributes.");
const QString kNoMoreParagraphs = QStringLiteral("There were no more paragraphs found containing your search text.");

// The values are the indexes into cmdFind and the endings of the object names. They do not follow
// the order on the screen, where Previous comes before Next.
enum Button { Next = 0, Previous = 1, First = 2, Last = 3 };

// The first body gets ID 1, and number and page equal the ID, so topId() in a test is the place of
// the body in its list, counted from 1.
QList<FixtureRow> bookOf(const QStringList& bodies)
{
    QList<FixtureRow> rows;
    int i = 0;
    for (const QString& body : bodies) {
        ++i;
        rows.append({i, QString::number(i), i, body, QVariant()});
    }
    return rows;
}

}  // namespace

// Tests open a small book with a given number of sections per page, set the find text, press a
// button, and then check the top section, the selection and the messages.
class TestFind : public testing::ReadingWindowTest {
    Q_OBJECT

    bool open(const QStringList& bodies, int perPage) { return openPaged(bookOf(bodies), perPage) != nullptr; }
    void click(int button)
    {
        auto* b = m_window->findChild<QPushButton*>(QStringLiteral("cmdFind_%1").arg(button));
        // A failure here returns from click alone; the calling test runs on and is still marked as
        // failed.
        QVERIFY(b);
        QTest::mouseClick(b, Qt::LeftButton);
    }
    void setFind(const QString& text, bool wholeWord = false)
    {
        m_window->txtFind->setText(text);
        // Option 0 is the whole word and option 1 any part of the text.
        m_window->optFind[wholeWord ? 0 : 1]->setChecked(true);
    }
    // The selection as the text box counts it, and as the editor shows it on the screen.
    void checkSelection(int start, const QString& text)
    {
        // Meant for a text within one line: Qt's selectedText gives a paragraph separator where
        // selText would have a line break, so the two would differ.
        QCOMPARE(m_window->txtMain->selStart(), start);
        QCOMPARE(m_window->txtMain->selText(), text);
        QCOMPARE(m_window->txtMain->textCursor().selectedText(), text);
    }

private slots:
    void controlsOfTheFrame()
    {
        QVERIFY(open({QStringLiteral("Only section.")}, 1));
        const char* captions[4] = {"&Next", "&Previous", "&First", "&Last"};
        for (int i = 0; i < 4; ++i) {
            auto* b = m_window->findChild<QPushButton*>(QStringLiteral("cmdFind_%1").arg(i));
            QVERIFY(b);
            QCOMPARE(b->text(), QString::fromLatin1(captions[i]));
            QVERIFY(!b->isDefault());
        }
        // Screen order left to right: Previous, Next, First, Last.
        QVERIFY(m_window->cmdFind[Previous]->x() < m_window->cmdFind[Next]->x());
        QVERIFY(m_window->cmdFind[Next]->x() < m_window->cmdFind[First]->x());
        QVERIFY(m_window->cmdFind[First]->x() < m_window->cmdFind[Last]->x());
        QVERIFY(m_window->optFind[1]->isChecked());
        QVERIFY(m_window->txtFind->text().isEmpty());
    }

    void onlySpacesAsksForText()
    {
        QVERIFY(open({QStringLiteral("alpha"), QStringLiteral("beta")}, 1));
        const QString page = m_window->txtMain->text();
        setFind(QStringLiteral("   "));
        click(First);
        QCOMPARE(m_ui->messageTexts(), QStringList{QStringLiteral("Please enter some text to first look for.")});
        QCOMPARE(m_ui->messages.first().title, QStringLiteral("Velathra"));
        QCOMPARE(m_ui->messages.first().icon, platform::Icon::Information);
        // The search ends before it touches the book: the top section and the page text are as
        // before.
        QCOMPARE(topId(), 1);
        QCOMPARE(m_window->txtMain->text(), page);
    }

    void wholeWordNeedsBlanksOnBothSides()
    {
        // Only section 4 has a blank on both sides of the word. The others have it at the very
        // start, before a comma, and before a full stop.
        QVERIFY(open({QStringLiteral("love opens this section."), QStringLiteral("They spoke of love, and more."),
                      QStringLiteral("The end is love."), QStringLiteral("And love is here."),
                      QStringLiteral("Nothing more.")},
                     1));
        setFind(QStringLiteral("  love "), true);
        click(First);
        QCOMPARE(m_ui->messageTexts(), QStringList());
        QCOMPARE(topId(), 4);
        QCOMPARE(m_window->txtFind->text(), QStringLiteral(" love "));
        // The blanks belong to the match, so it starts at 3, right behind "And", and not at the
        // first letter of the word.
        checkSelection(3, QStringLiteral(" love "));

        // Trimmed before the blanks are added again: they do not pile up.
        click(Last);
        QCOMPARE(m_window->txtFind->text(), QStringLiteral(" love "));
        QCOMPARE(topId(), 4);

        click(Next);
        QCOMPARE(m_ui->messageTexts(), (QStringList{kNoMoreText, kNoMoreParagraphs}));
        QCOMPARE(topId(), 4);
        // Cleared so that the next comparison sees the messages of Previous alone.
        m_ui->clear();
        click(Previous);
        QCOMPARE(m_ui->messageTexts(), (QStringList{kNoMoreText, kNoMoreParagraphs}));
        QCOMPARE(topId(), 4);
    }

    void anyPartAtTheStartOfThePageIsNotSelected()
    {
        QVERIFY(open({QStringLiteral("Plain."), QStringLiteral("love opens this section.")}, 1));
        setFind(QStringLiteral("love"));
        click(First);
        QCOMPARE(topId(), 2);
        // The section is found and shown, but a match at position 0 leaves the caret at the start
        // with nothing selected.
        QCOMPARE(m_window->txtMain->selLength(), 0);
        QCOMPARE(m_window->txtMain->selStart(), 0);
    }

    void letterCaseIsIgnored_data()
    {
        QTest::addColumn<QString>("find");
        QTest::newRow("capitals") << QStringLiteral("LOVE");
        QTest::newRow("mixed") << QStringLiteral("lOvE");
        QTest::newRow("small") << QStringLiteral("love");
    }
    void letterCaseIsIgnored()
    {
        QFETCH(QString, find);
        QVERIFY(open({QStringLiteral("Nothing here."), QStringLiteral("Of Love and more."),
                      QStringLiteral("Of LOVE again.")},
                     1));
        setFind(find);
        click(First);
        QCOMPARE(topId(), 2);
        // The selected text keeps the letters of the book, not those typed by the reader.
        checkSelection(3, QStringLiteral("Love"));
        click(Last);
        QCOMPARE(topId(), 3);
        checkSelection(3, QStringLiteral("LOVE"));
    }

    // The page display selects only a find text of more than one character; the search selects a
    // single one itself, and the next page drawn leaves it unselected.
    void oneCharacterIsSelectedByTheSearchOnly()
    {
        QVERIFY(open({QStringLiteral("Nothing here."), QStringLiteral("Of Love and more."),
                      QStringLiteral("Plain text.")},
                     1));
        setFind(QStringLiteral("l"));
        click(First);
        QCOMPARE(topId(), 2);
        checkSelection(3, QStringLiteral("L"));
        // Moves the book without a search. "Plain text." has an l as well, so an empty selection
        // there is not for want of a match.
        m_window->records().MoveNext();
        QCOMPARE(topId(), 3);
        QCOMPARE(m_window->txtMain->selLength(), 0);
    }

    void nextWalksThePageThenMoves()
    {
        // Line breaks inside and between the sections: every position counts CR LF as two.
        QVERIFY(open({QStringLiteral("one\r\nalpha two\r\n\r\nALPHA"), QStringLiteral("three alpha"),
                      QStringLiteral("none here"), QStringLiteral("four alpha"), QStringLiteral("nothing")},
                     2));
        setFind(QStringLiteral("alpha"));
        click(First);
        QCOMPARE(topId(), 1);
        checkSelection(5, QStringLiteral("alpha"));

        click(Next);
        QCOMPARE(topId(), 1);
        // "one" and its line break take 0 to 4, "alpha two" takes 5 to 13, and two line breaks
        // take 14 to 17. Counting a break as one character would give 15.
        checkSelection(18, QStringLiteral("ALPHA"));
        click(Next);
        QCOMPARE(topId(), 1);
        // Section 1 ends at 22 and the blank line takes 23 to 26, so section 2 starts at 27 and
        // its "alpha" six characters later.
        checkSelection(33, QStringLiteral("alpha"));

        // Nothing further on the page: the book moves to the next section after the first one
        // shown, although that section was on the page already.
        click(Next);
        QCOMPARE(topId(), 2);
        QVERIFY(m_window->txtMain->text().startsWith(QStringLiteral("three alpha\r\n\r\nnone here")));
        checkSelection(6, QStringLiteral("alpha"));

        click(Next);
        // Section 3 has no match, so the book skips it and puts section 4 at the top.
        QCOMPARE(topId(), 4);
        checkSelection(5, QStringLiteral("alpha"));
        QCOMPARE(m_ui->messageTexts(), QStringList());

        const QString page = m_window->txtMain->text();
        click(Next);
        QCOMPARE(m_ui->messageTexts(), (QStringList{kNoMoreText, kNoMoreParagraphs}));
        QCOMPARE(m_ui->messages.at(1).title, QStringLiteral("Pellucan"));
        QCOMPARE(topId(), 4);
        QCOMPARE(m_window->txtMain->text(), page);
    }

    void notePaneFollowsTheSectionFound()
    {
        QVERIFY(open({QStringLiteral("first"), QStringLiteral("second target"), QStringLiteral("third")}, 1));
        // The window stands on section 1, so the next row is section 2. The note is stored before
        // the search, which has to bring it into the pane.
        testing::storeNote(m_window->records(), m_window->records().currentRowId() + 1, QStringLiteral("note of two"));
        setFind(QStringLiteral("target"));
        click(First);
        QCOMPARE(topId(), 2);
        QCOMPARE(m_window->txtNote->text(), QStringLiteral("note of two"));
    }

    void nextFromTheStartOfThePageSkipsIt()
    {
        QVERIFY(open({QStringLiteral("grace at the start, grace again"), QStringLiteral("plain"),
                      QStringLiteral("more grace")},
                     2));
        // The caret stands at the start of the page: no occurrence is current on it.
        setFind(QStringLiteral("grace"));
        // The first section has the word at 0 and at 20. With the caret at 0 neither is visited,
        // and the book goes straight on to section 3.
        m_window->txtMain->select(0, 0);
        click(Next);
        QCOMPARE(topId(), 3);
        checkSelection(5, QStringLiteral("grace"));
    }

    void noWrapAround_data()
    {
        QTest::addColumn<int>("startId");
        QTest::addColumn<int>("button");
        // Section 4 has no match, and the search must not start over at section 1, which has one.
        QTest::newRow("next after the last") << 3 << int(Next);
        QTest::newRow("previous before the first") << 1 << int(Previous);
    }
    void noWrapAround()
    {
        QFETCH(int, startId);
        QFETCH(int, button);
        QVERIFY(open({QStringLiteral("grace one"), QStringLiteral("plain"), QStringLiteral("grace two"),
                      QStringLiteral("plain again")},
                     1));
        setFind(QStringLiteral("grace"));
        goToId(startId);
        const QString page = m_window->txtMain->text();
        click(button);
        QCOMPARE(m_ui->messageTexts(), (QStringList{kNoMoreText, kNoMoreParagraphs}));
        QCOMPARE(topId(), startId);
        QCOMPARE(m_window->txtMain->text(), page);
    }

    void readerTextKeepsQuotesAndPatterns_data()
    {
        QTest::addColumn<QString>("find");
        QTest::addColumn<int>("expectedId");
        QTest::newRow("apostrophe") << QStringLiteral("Lord's") << 3;
        // The double quotes are part of the text to be found; they do not mark a phrase.
        QTest::newRow("double quotes") << QStringLiteral("\"peace\"") << 4;
        // The question mark stands for one character, so "love" and "live" in section 5 both fit.
        QTest::newRow("question mark") << QStringLiteral("l?ve") << 5;
        // The hash stands for a digit and matches the 7 in "room 7b".
        QTest::newRow("hash") << QStringLiteral("room #b") << 6;
        // The brackets stand for one of the letters in them, so "might" and "light" both fit.
        QTest::newRow("brackets") << QStringLiteral("[lm]ight") << 7;
        // The star spans any run of characters, here the quoted word between "said" and "twice".
        QTest::newRow("star") << QStringLiteral("said*twice") << 4;
        // Written as if to close the literal: still only a text, found nowhere.
        QTest::newRow("injection") << QStringLiteral("x' OR body LIKE '*") << 1;
    }
    void readerTextKeepsQuotesAndPatterns()
    {
        QFETCH(QString, find);
        // The search starts at section 1, so an expected ID of 1 means that nothing was found and
        // the book did not move.
        QFETCH(int, expectedId);
        // Section 2 has "Lords" without the apostrophe and comes before section 3, so a search
        // that dropped the character would stop too early.
        QVERIFY(open({QStringLiteral("plain words"), QStringLiteral("the Lords day"),
                      QStringLiteral("the Lord's day"), QStringLiteral("he said \"peace\" twice"),
                      QStringLiteral("we love and live"), QStringLiteral("room 7b here"),
                      QStringLiteral("might and light")},
                     1));
        setFind(find);
        click(First);
        QCOMPARE(topId(), expectedId);
        if (expectedId == 1)
            QCOMPARE(m_ui->messageTexts(), (QStringList{kNoMoreText, kNoMoreParagraphs}));
        else
            QCOMPARE(m_ui->messageTexts(), QStringList());
    }

    void enterLeavesTheCaretAtTheOccurrence()
    {
        QVERIFY(open({QStringLiteral("begin"), QStringLiteral("the word grace"), QStringLiteral("and\r\ngrace")}, 1));
        m_window->txtFind->setFocus();
        QTest::keyClicks(m_window->txtFind, QStringLiteral("grace"));
        QTest::keyClick(m_window->txtFind, Qt::Key_Return);
        QCOMPARE(topId(), 2);
        // "the word " takes nine characters, so the caret stands right before the g.
        QCOMPARE(m_window->txtMain->selStart(), 9);
        QCOMPARE(m_window->txtMain->selLength(), 0);

        // The caret, not a selection, is where the next search starts from.
        QTest::keyClick(m_window->txtFind, Qt::Key_Return);
        // A second Enter goes on from the caret to the next section with a match, as Next would;
        // it does not find the same place again.
        QCOMPARE(topId(), 3);
        QCOMPARE(m_window->txtMain->selStart(), 5);
        QCOMPARE(m_window->txtMain->selLength(), 0);
        QCOMPARE(m_ui->messageTexts(), QStringList());
    }

    void aFailingBookIsReportedWithItsDescription()
    {
        QVERIFY(open({QStringLiteral("alpha"), QStringLiteral("beta")}, 1));
        setFind(QStringLiteral("beta"));
        // Renaming the table while the window has the book open makes the search's query fail.
        testing::renameTable("tblMain", "tblAway");
        click(First);
        // Renamed back before the first check, since a failing check would leave the test at once
        // and the book without its table.
        testing::renameTable("tblAway", "tblMain");
        QCOMPARE(m_ui->messages.size(), 1);
        QVERIFY2(m_ui->messages.first().text.contains(QStringLiteral("no such table")),
                 qPrintable(m_ui->messages.first().text));
        QCOMPARE(m_ui->messages.first().title, QStringLiteral("Pellucan"));
        QCOMPARE(topId(), 1);

        // The book reads on once the file is whole again.
        m_ui->clear();
        click(First);
        QCOMPARE(topId(), 2);
        QCOMPARE(m_ui->messageTexts(), QStringList());
    }
};

VELATHRA_TEST_MAIN(TestFind)
#include "tst_find.moc"
