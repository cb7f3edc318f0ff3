// All notes in one window: which sections it lists and how, its filter, the jump from it inside
// and outside a query, the list read again after a note was typed, and the Markdown export byte
// for byte.

#include "core/reading/note_binding.h"
#include "gui/platform/text_box.h"
#include "gui/reading/main_window.h"
#include "scripted_services.h"
#include "gui/search/frmAllNotes.h"
#include "test_support.h"
#include "window_support.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

using namespace testing;

namespace {

// Drives the all-notes window through the main window's menu action over a fixture book of eight
// sections, and compares what it shows and writes with values worked out from those rows. The
// tests open the book with openMain, then the list with openAllNotes, and go on through the
// window's own widgets. The scripted services in m_ui stand between the program and the user:
// replies to dialogs are queued there before the click that needs them, and messages are collected
// there for checking afterwards. Changing a fixture row therefore means changing the expected
// rows, filters, jumps and Markdown that follow from it.
const QString kNoMoreText = QStringLiteral("No more text found with your attributes.");
// Greek, a dash, Japanese and an emoji: none of them in code page 1252.
const QString kWide = QString::fromUtf8("\xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1 \xE2\x80\x94 "
                                        "\xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80");

// Eight sections in reading order; five notes hold more than white space.
QList<FixtureRow> bookRows()
{
    // Each row gives ID, section number, page, body and note. The IDs 11 to 18 differ from the
    // section numbers, so a mix-up of the two shows. The listed rows 0 to 4 are the IDs 11, 14,
    // 16, 17 and 18, which the jump tests rely on.
    return {
        {11, QStringLiteral("1"), 1, QStringLiteral("Love is a light. It shines."),
         QStringLiteral("Alpha note\r\nsecond line")},
        {12, QStringLiteral("2"), 1, QStringLiteral("Body two."), QVariant()},
        {13, QStringLiteral("3"), 2, QStringLiteral("Body three."), QStringLiteral(" ")},
        {14, QVariant(), 2, QStringLiteral("An opening without number! More."),
         QStringLiteral("  \r\n  Beta first \r\nmore")},
        {15, QStringLiteral("4"), 3, QStringLiteral("Body five."), QStringLiteral("\t\r\n ")},
        {16, QStringLiteral(" 5 "), 3, QStringLiteral("1. Numbered *start* of <text>"),
         QStringLiteral("gamma ALPHA mixed")},
        {17, QStringLiteral("6"), 4, QStringLiteral("Body seven."),
         QStringLiteral("# Looks like a heading\r\n> and a quote\r\n```\r\nfenced```")},
        {18, QStringLiteral("7"), 4, QStringLiteral("Body eight."), kWide},
    };
}

// The rows of the list: section, page and first line, joined by "|".
QStringList listedRows(const frmAllNotes* window)
{
    // Read from the widget itself and not from the window's own list, so order and text are those
    // the reader sees.
    QStringList rows;
    for (int i = 0; i < window->lstNotes->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = window->lstNotes->topLevelItem(i);
        rows << item->text(0) + QLatin1Char('|') + item->text(1) + QLatin1Char('|') + item->text(2);
    }
    return rows;
}

// Section " 5 " is expected without its blanks, and "Beta first" comes from the second line of its
// note, the first being blank. kWide must stay defined above this list, since constants of one
// source file are initialised in the order they are written.
const QStringList kAllRows = {
    QStringLiteral("1|1|Alpha note"),
    QStringLiteral("-|2|Beta first"),
    QStringLiteral("5|3|gamma ALPHA mixed"),
    QStringLiteral("6|4|# Looks like a heading"),
    QStringLiteral("7|4|") + kWide,
};

}  // namespace

// The slots with a _data partner run once for each row that partner adds; the others run once.
class TestAllNotes : public ReadingWindowTest {
    Q_OBJECT

    frmMain* openMain() { return openOn(bookRows()); }

    // Returns null unless exactly one such window hangs below the main window and gets exposed.
    // QVERIFY cannot be used here, because it leaves with a bare return, so the callers check the
    // pointer.
    frmAllNotes* openAllNotes()
    {
        m_window->mnuAllNotes->trigger();
        const QList<frmAllNotes*> windows = m_window->findChildren<frmAllNotes*>();
        if (windows.size() != 1 || !QTest::qWaitForWindowExposed(windows.first()))
            return nullptr;
        return windows.first();
    }

private slots:
    void listsEveryNoteInReadingOrder()
    {
        QVERIFY(openMain());
        QCOMPARE(m_window->mnuAllNotes->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_L));
        frmAllNotes* window = openAllNotes();
        QVERIFY(window);
        QVERIFY(window->isVisible());
        // Not modal, so the main window can still be typed into while the list is open;
        // raisedAgainFollowsTheNotesTyped depends on that.
        QVERIFY(!window->isModal());
        QCOMPARE(window->lblFilter->text(), QStringLiteral("Show notes containing:"));
        QCOMPARE(window->lblFilter->buddy(), window->txtFilter);
        // No note of nothing but blanks, tabs or line breaks; "-" for the section without a
        // number; the first line that holds more than blanks.
        QCOMPARE(listedRows(window), kAllRows);
        QCOMPARE(window->lstNotes->currentItem(), window->lstNotes->topLevelItem(0));
        QVERIFY(m_ui->messages.isEmpty());
    }

    // The expected sections are the texts of the first column, so the section without a number
    // appears as "-".
    void filterIgnoresLetterCase_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("sections");
        QTest::newRow("nothing typed") << QString() << QStringList{"1", "-", "5", "6", "7"};
        // Matches "Alpha note" in section 1 and "gamma ALPHA mixed" in section 5, so the case of
        // both the filter and the note is ignored.
        QTest::newRow("small letters") << QStringLiteral("alpha") << QStringList{"1", "5"};
        QTest::newRow("capitals") << QStringLiteral("ALPHA") << QStringList{"1", "5"};
        // The words stand in the second line of section 1's note, which the list does not show:
        // the whole note is searched.
        QTest::newRow("beyond the first line") << QStringLiteral("Second LINE") << QStringList{"1"};
        // Ignoring case has to work beyond ASCII too: the filter is in capitals, the note mostly
        // in small letters.
        QTest::newRow("a Greek capital") << QString::fromUtf8("\xCE\xA9\xCE\x9C\xCE\x88\xCE\x93\xCE\x91")
                                         << QStringList{"7"};
        // Found in "> and a quote", the second line of section 6's note, as plain characters.
        QTest::newRow("markup as text") << QStringLiteral("> AND") << QStringList{"6"};
        QTest::newRow("nowhere") << QStringLiteral("zephyrine") << QStringList{};
    }
    void filterIgnoresLetterCase()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, sections);
        QVERIFY(openMain());
        frmAllNotes* window = openAllNotes();
        QVERIFY(window);
        // Typed key by key where the keyboard of the test can type it.
        bool ascii = true;
        for (const QChar c : filter)
            ascii = ascii && c.unicode() < 0x80;
        if (ascii)
            QTest::keyClicks(window->txtFilter, filter);
        else
            window->txtFilter->setText(filter);
        QStringList listed;
        for (int i = 0; i < window->lstNotes->topLevelItemCount(); ++i)
            listed << window->lstNotes->topLevelItem(i)->text(0);
        QCOMPARE(listed, sections);
        // The window's own list must shrink together with the rows of the widget, down to 0 for
        // "nowhere".
        QCOMPARE(window->listed().size(), sections.size());
    }

    void enterOrDoubleClickShowsTheSection_data()
    {
        QTest::addColumn<bool>("query");
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("doubleClick");
        QTest::addColumn<int>("shown");  // the ID at the top afterwards; 0: nothing found, page kept
        // Row 1 is ID 14, whose section number is null, so the jump cannot depend on that number.
        QTest::newRow("whole book, Enter, no number") << false << 1 << false << 14;
        QTest::newRow("whole book, double-click") << false << 4 << true << 18;
        // Row 3 is ID 17, whose body "Body seven." meets the query; rows 2 and 4 below are IDs 16
        // and 18, which do not.
        QTest::newRow("query holds it, Enter") << true << 3 << false << 17;
        QTest::newRow("query leaves it out, Enter") << true << 2 << false << 0;
        QTest::newRow("query leaves it out, double-click") << true << 4 << true << 0;
    }
    void enterOrDoubleClickShowsTheSection()
    {
        QFETCH(bool, query);
        QFETCH(int, row);
        QFETCH(bool, doubleClick);
        QFETCH(int, shown);
        QVERIFY(openMain());
        // The query keeps two of the eight sections: ID 11 by "light" and ID 17 by "seven".
        if (query) {
            QString error;
            QVERIFY(m_window->session().applyQuery(
                QStringLiteral("SELECT * FROM tblMain WHERE body LIKE '*light*' OR body LIKE '*seven*'"), QString(),
                false, &error));
            QVERIFY(m_window->session().flags().QueryActive);
        }
        // Taken after the query is applied, since that may itself change the section at the top.
        const int before = topId();
        frmAllNotes* window = openAllNotes();
        QVERIFY(window);
        QTreeWidgetItem* item = window->lstNotes->topLevelItem(row);
        window->lstNotes->setCurrentItem(item);
        if (doubleClick) {
            // visualItemRect answers in coordinates of the viewport, so the mouse events go to the
            // viewport and not to the tree.
            const QPoint at = window->lstNotes->visualItemRect(item).center();
            // The view accepts a double-click only on the item pressed last, so a single click has
            // to come first.
            QTest::mouseClick(window->lstNotes->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(window->lstNotes->viewport(), Qt::LeftButton, {}, at);
        } else {
            QTest::keyClick(window->lstNotes, Qt::Key_Return);
        }
        // 0 can stand for "nothing found" because the IDs of the fixture start at 11.
        if (shown) {
            QCOMPARE(topId(), shown);
            QVERIFY(m_ui->messages.isEmpty());
        } else {
            QCOMPARE(topId(), before);
            QCOMPARE(m_ui->messageTexts(), QStringList{kNoMoreText});
            QCOMPARE(m_ui->messages[0].title, QStringLiteral("Velathra"));
        }
        // A jump leaves the query as it was, whether it finds the section or not.
        QCOMPARE(m_window->session().flags().QueryActive, query);
    }

    void raisedAgainFollowsTheNotesTyped()
    {
        QVERIFY(openMain());
        frmAllNotes* window = openAllNotes();
        QVERIFY(window);
        QCOMPARE(window->lstNotes->topLevelItemCount(), 5);
        // "t" keeps sections 1, "-" and 6 and drops 5 and 7, so the later check shows whether the
        // filter is still applied to the list read again.
        QTest::keyClicks(window->txtFilter, QStringLiteral("t"));

        // Typed into the pane on section 2, and not yet written when the menu is chosen again.
        m_window->session().goToSection(12);
        m_window->activateWindow();
        QVERIFY(waitActive(m_window.get()));
        m_window->txtNote->setFocus();
        QTest::keyClicks(m_window->txtNote, QStringLiteral("typed note"));
        // Makes sure the note is still pending, so that its appearance in the list and in the file
        // below is the work of the menu action.
        QVERIFY(m_window->session().notes().changed());
        m_window->mnuAllNotes->trigger();
        QCOMPARE(m_window->findChildren<frmAllNotes*>().size(), 1);
        QVERIFY(window->isVisible());
        QCOMPARE(window->txtFilter->text(), QStringLiteral("t"));
        // The new row stands second, in reading order and not at the end, and passes the filter by
        // the "t" of "typed".
        QCOMPARE(listedRows(window),
                 (QStringList{kAllRows[0], QStringLiteral("2|1|typed note"), kAllRows[1], kAllRows[3]}));
        QCOMPARE(readField(workBookPath(), 12, QStringLiteral("note")).toString(), QStringLiteral("typed note"));

        // Typed on, then back to the window by activating it.
        m_window->activateWindow();
        QVERIFY(waitActive(m_window.get()));
        // With the cursor at the start, "Re" before "typed note" gives "Retyped note".
        m_window->txtNote->moveCursor(QTextCursor::Start);
        QTest::keyClicks(m_window->txtNote, QStringLiteral("Re"));
        window->activateWindow();
        QVERIFY(waitActive(window));
        // No menu action came in between: activating the window is enough to read the list again.
        QCOMPARE(window->lstNotes->topLevelItem(1)->text(2), QStringLiteral("Retyped note"));
        QVERIFY(m_ui->messages.isEmpty());
    }

    void exportWritesTheListedNotesAsMarkdown()
    {
        QVERIFY(openMain());
        frmAllNotes* window = openAllNotes();
        QVERIFY(window);
        // The date goes into the first line of the export, so it is fixed before the click.
        m_ui->todayValue = QDate(2026, 12, 24);
        const QString path = workFile(QStringLiteral("all.md"));
        // A file left over from an earlier run would bring up the overwrite question and break the
        // check that no message was shown.
        QFile::remove(path);
        m_ui->saveNames.enqueue(path);
        window->cmdExport->click();

        QCOMPARE(m_ui->saveDialogs.size(), 1);
        const platform::SaveDialogSettings dialog = m_ui->saveDialogs[0];
        QCOMPARE(dialog.title, QStringLiteral("Export All Notes"));
        QCOMPARE(dialog.fileName, QStringLiteral("notes.md"));
        QCOMPARE(dialog.initialFolder, QDir::homePath());
        QCOMPARE(dialog.filter, QStringLiteral("Markdown File (*.md)|*.md"));
        QVERIFY(m_ui->messages.isEmpty());

        // UTF-8 without a byte-order mark, LF alone; each note as Markdown paragraphs, its line
        // breaks hard breaks, the blanks at the ends of its lines written as entities and the
        // characters that would start a heading, a quotation or code escaped, so that they stay
        // the reader's text.
        const QByteArray expected =
            "# Velathra: all notes, 2026-12-24\n"
            "\n"
            "## Section 1, page 1\n"
            "\n"
            "> Love is a light.\n"
            "\n"
            "Alpha note\\\n"
            "second line\n"
            "\n"
            "## Page 2\n"
            "\n"
            "> An opening without number!\n"
            "\n"
            "&#32;&#32;\\\n"
            "&#32;&#32;Beta first&#32;\\\n"
            "more\n"
            "\n"
            "## Section 5, page 3\n"
            "\n"
            "> 1\\. Numbered \\*start\\* of \\<text\\>\n"
            "\n"
            "gamma ALPHA mixed\n"
            "\n"
            "## Section 6, page 4\n"
            "\n"
            "> Body seven.\n"
            "\n"
            "\\# Looks like a heading\\\n"
            "\\> and a quote\\\n"
            "\\`\\`\\`\\\n"
            "fenced\\`\\`\\`\n"
            "\n"
            "## Section 7, page 4\n"
            "\n"
            "> Body eight.\n"
            "\n"
            "\xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1 \xE2\x80\x94 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80\n";
        // The quoted line is the body's first sentence: it ends at "light." or "number!", but not
        // at the "1." that opens section 5, whose body is quoted whole. The section without a
        // number is headed by its page alone.
        QCOMPARE(fileBytes(path), expected);
    }

    void exportOfAFilteredListOverAnExistingFile_data()
    {
        QTest::addColumn<platform::Answer>("answer");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("Yes replaces it") << platform::Answer::Yes << true;
        QTest::newRow("No keeps it") << platform::Answer::No << false;
    }
    void exportOfAFilteredListOverAnExistingFile()
    {
        QFETCH(platform::Answer, answer);
        QFETCH(bool, replaced);
        QVERIFY(openMain());
        frmAllNotes* window = openAllNotes();
        QVERIFY(window);
        // Only "gamma ALPHA mixed" holds this text; "Alpha note" fails at the "m".
        QTest::keyClicks(window->txtFilter, QStringLiteral("ALPHA M"));
        const QString path = workFile(QStringLiteral("existing.md"));
        // The CR LF in the old content shows, after No, that the file was not even rewritten with
        // other line ends.
        writeFile(path, "earlier\r\n");
        m_ui->saveNames.enqueue(path);
        // Both replies must be waiting before the click: the file name for the dialog, then the
        // answer to the overwrite question.
        m_ui->answers.enqueue(answer);
        window->cmdExport->click();
        QCOMPARE(m_ui->messages.size(), 1);
        QCOMPARE(m_ui->messages[0].text, QStringLiteral("File Exists. Overwrite it?"));
        QCOMPARE(m_ui->messages[0].icon, platform::Icon::Question);
        QCOMPARE(m_ui->messages[0].buttons, platform::Buttons::YesNo);
        // This test sets no todayValue, so the heading carries the date the scripted services
        // already hold. After Yes nothing of the earlier content may remain, and only the filtered
        // section is written.
        const QByteArray filtered = "# Velathra: all notes, 2026-06-01\n"
                                    "\n"
                                    "## Section 5, page 3\n"
                                    "\n"
                                    "> 1\\. Numbered \\*start\\* of \\<text\\>\n"
                                    "\n"
                                    "gamma ALPHA mixed\n";
        QCOMPARE(fileBytes(path), replaced ? filtered : QByteArray("earlier\r\n"));
    }
};

VELATHRA_TEST_MAIN(TestAllNotes)
#include "tst_all_notes.moc"
