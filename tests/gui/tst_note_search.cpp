// The note search: which sections it finds and in what order, what it selects in the note
// pane, that it never wraps around or stays on a section, and how the window behaves.

#include "test_support.h"
#include "window_support.h"
#include "scripted_services.h"

#include "core/settings.h"
#include "gui/platform/text_box.h"
#include "gui/reading/main_window.h"
#include "gui/search/frmNoteSearch.h"

#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include <sqlite3.h>

#include <memory>

using testing::FixtureRow;

namespace {

// Ten sections, one a page; the notes are what the searches look through.
QList<FixtureRow> bookRows()
{
    const QVariant notes[10] = {
        QStringLiteral("Sing grace and grace again"),    // 1: the text twice, small letters
        QVariant(),                                       // 2: no note
        QStringLiteral(" "),                              // 3: a cleared note
        QStringLiteral("plain"),                          // 4: no blank
        QStringLiteral("the reader's own thoughts"),      // 5: an apostrophe
        QStringLiteral("Amazing Grace, then grace"),      // 6: both letter cases
        QVariant(),                                       // 7
        QStringLiteral("word"),                           // 8
        QString(),                                        // 9: an empty text
        QStringLiteral("last"),                           // 10
    };
    QList<FixtureRow> rows;
    for (int i = 1; i <= 10; ++i)
        rows.append({i, QString::number(i), i, QStringLiteral("Section %1 body.").arg(i), notes[i - 1]});
    return rows;
}

int currentId(frmMain* w)
{
    return w->records().field(QStringLiteral("ID")).toInt();
}

frmNoteSearch* openNoteSearch(frmMain* w)
{
    w->showNoteSearch();
    return w->findChild<frmNoteSearch*>(QStringLiteral("frmNoteSearch"));
}

enum Button { First = 0, Close = 1, Next = 2, Previous = 3 };

void search(frmNoteSearch* window, const QString& text, Button button)
{
    window->txtNoteSearch->setText(text);
    window->cmdNoteSearch[button]->click();
}

QString noMoreNotes(const QString& text)
{
    return QStringLiteral("No more notes contain the text: \n\n") + text;
}

const QString kNoMoreText = QStringLiteral("No more text found with your attributes.");

}  // namespace

class TestNoteSearch : public testing::ReadingWindowTest {
    Q_OBJECT

    // The reading window on the book of these tests, as the program starts it.
    frmMain* open() { return openOn(bookRows(), testing::ReadingWindow::Wait::Nothing); }

private slots:
    void windowAsItOpens();
    void singleSpaceFindsEveryNoteWithABlank();
    void selectionIsCaseExact_data();
    void selectionIsCaseExact();
    void findNextMovesToAnotherSection();
    void noWrapAroundAtEitherEnd();
    void apostropheIsFoundLikeAnyText();
    void emptyTextAsksForText();
    void onlyTheQueryResultIsSearched();
    void failureClosesTheWindowSilently();
    void closeAndEscape();
};

void TestNoteSearch::windowAsItOpens()
{
    frmMain* w = open();
    QVERIFY(w);
    frmNoteSearch* window = openNoteSearch(w);
    QVERIFY(window);
    QCOMPARE(window->windowTitle(), QStringLiteral("Search Notes"));
    QVERIFY(!window->isModal());
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QCOMPARE(window->frameGeometry().top(), screen.top());
    QCOMPARE(window->frameGeometry().right(), screen.right());

    const char* captions[4] = {"Find &First", "&Close", "Find &Next", "Find &Previous"};
    for (int i = 0; i < 4; ++i) {
        auto* b = window->findChild<QPushButton*>(QStringLiteral("cmdNoteSearch_%1").arg(i));
        QVERIFY(b);
        QCOMPARE(b->text(), QString::fromLatin1(captions[i]));
    }
    QVERIFY(window->cmdNoteSearch[First]->isDefault());
    // The find buttons in a row at the top, in the order First, Next, Previous.
    QCOMPARE(window->cmdNoteSearch[Next]->y(), window->cmdNoteSearch[First]->y());
    QCOMPARE(window->cmdNoteSearch[Previous]->y(), window->cmdNoteSearch[First]->y());
    QVERIFY(window->cmdNoteSearch[First]->x() < window->cmdNoteSearch[Next]->x());
    QVERIFY(window->cmdNoteSearch[Next]->x() < window->cmdNoteSearch[Previous]->x());
    QVERIFY(window->txtNoteSearch->y() > window->cmdNoteSearch[First]->geometry().bottom());

    auto* label = window->findChild<QLabel*>(QStringLiteral("lblNoteSearch"));
    QVERIFY(label);
    QCOMPARE(label->text(), QStringLiteral("Find what:"));
    QCOMPARE(label->buddy(), window->txtNoteSearch);
    QCOMPARE(window->txtNoteSearch->objectName(), QStringLiteral("txtNoteSearch"));
    QCOMPARE(window->txtNoteSearch->accessibleName(), QStringLiteral("Find what:"));

    // A second request brings the open window forward instead of making another.
    w->showNoteSearch();
    QCOMPARE(w->findChildren<frmNoteSearch*>().size(), 1);
}

void TestNoteSearch::singleSpaceFindsEveryNoteWithABlank()
{
    frmMain* w = open();
    QVERIFY(w);
    frmNoteSearch* window = openNoteSearch(w);
    QVERIFY(window);

    search(window, QStringLiteral(" "), First);
    QList<int> found{currentId(w)};
    QCOMPARE(w->txtNote->selLength(), 1);
    for (int guard = 0; guard < 10 && m_ui->messages.isEmpty(); ++guard) {
        search(window, QStringLiteral(" "), Next);
        if (m_ui->messages.isEmpty())
            found.append(currentId(w));
    }
    // The note of one space (3) is among them; notes without a blank and no notes are not.
    QCOMPARE(found, (QList<int>{1, 3, 5, 6}));
    QCOMPARE(m_ui->messageTexts(), (QStringList{kNoMoreText, noMoreNotes(QStringLiteral(" "))}));
    QCOMPARE(currentId(w), 6);
}

void TestNoteSearch::selectionIsCaseExact_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("startId");
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("foundId");
    QTest::addColumn<int>("selStart");
    // The record set ignores letter case; the selection does not.
    QTest::newRow("capitals against small letters") << QStringLiteral("GRACE") << 1 << int(First) << 1 << 0;
    QTest::newRow("capital initial only in another note") << QStringLiteral("Grace") << 1 << int(First) << 1 << 0;
    QTest::newRow("small letters") << QStringLiteral("grace") << 1 << int(First) << 1 << 5;
    QTest::newRow("exact case after the other case") << QStringLiteral("grace") << 1 << int(Next) << 6 << 20;
    QTest::newRow("capital where it stands") << QStringLiteral("Grace") << 1 << int(Next) << 6 << 8;
}

void TestNoteSearch::selectionIsCaseExact()
{
    QFETCH(QString, text);
    QFETCH(int, startId);
    QFETCH(int, button);
    QFETCH(int, foundId);
    QFETCH(int, selStart);
    frmMain* w = open();
    QVERIFY(w);
    QCOMPARE(currentId(w), startId);
    frmNoteSearch* window = openNoteSearch(w);
    QVERIFY(window);

    search(window, text, Button(button));
    QVERIFY2(m_ui->messages.isEmpty(), qPrintable(m_ui->messageTexts().join(QLatin1Char('|'))));
    QCOMPARE(currentId(w), foundId);
    QCOMPARE(w->txtNote->text(), w->records().field(QStringLiteral("note")).toString());
    QCOMPARE(w->txtNote->selStart(), selStart);
    QCOMPARE(w->txtNote->selLength(), int(text.size()));
    QVERIFY(w->txtMain->text().startsWith(QStringLiteral("Section %1 body.\r\n").arg(foundId)));
    // The focus moves into the note pane of the main window, which takes the activation.
    QTRY_VERIFY(w->txtNote->hasFocus());
}

void TestNoteSearch::findNextMovesToAnotherSection()
{
    frmMain* w = open();
    QVERIFY(w);
    frmNoteSearch* window = openNoteSearch(w);
    QVERIFY(window);

    // Section 1 is at the top of the page and holds "grace" twice: Next skips it altogether.
    search(window, QStringLiteral("grace"), First);
    QCOMPARE(currentId(w), 1);
    QCOMPARE(w->txtNote->selStart(), 5);
    search(window, QStringLiteral("grace"), Next);
    QCOMPARE(currentId(w), 6);
    QCOMPARE(w->txtNote->selStart(), 20);
    QVERIFY(m_ui->messages.isEmpty());
    QVERIFY(window->isVisible());

    // Previous goes back to section 1, its first occurrence selected again.
    search(window, QStringLiteral("grace"), Previous);
    QCOMPARE(currentId(w), 1);
    QCOMPARE(w->txtNote->selStart(), 5);
}

void TestNoteSearch::noWrapAroundAtEitherEnd()
{
    frmMain* w = open();
    QVERIFY(w);
    frmNoteSearch* window = openNoteSearch(w);
    QVERIFY(window);

    search(window, QStringLiteral("grace"), First);
    QCOMPARE(currentId(w), 1);
    search(window, QStringLiteral("grace"), Previous);
    QCOMPARE(m_ui->messageTexts().join(QLatin1Char('|')), (QStringList{kNoMoreText, noMoreNotes(QStringLiteral("grace"))}).join(QLatin1Char('|')));
    QCOMPARE(m_ui->messages[1].title, QStringLiteral("Velathra"));
    QCOMPARE(m_ui->messages[1].icon, platform::Icon::Information);
    QCOMPARE(currentId(w), 1);
    QVERIFY(w->txtMain->text().startsWith(QStringLiteral("Section 1 body.")));

    m_ui->clear();
    search(window, QStringLiteral("grace"), Next);
    QCOMPARE(currentId(w), 6);
    search(window, QStringLiteral("grace"), Next);
    QCOMPARE(m_ui->messageTexts().join(QLatin1Char('|')), (QStringList{kNoMoreText, noMoreNotes(QStringLiteral("grace"))}).join(QLatin1Char('|')));
    // The position from before the click, not the first match of the book.
    QCOMPARE(currentId(w), 6);
    QVERIFY(w->txtMain->text().startsWith(QStringLiteral("Section 6 body.")));
    QVERIFY(window->isVisible());

    // Nothing anywhere: First reports the same way and the position stays.
    m_ui->clear();
    search(window, QStringLiteral("nowhere"), First);
    QCOMPARE(m_ui->messageTexts(), (QStringList{kNoMoreText, noMoreNotes(QStringLiteral("nowhere"))}));
    QCOMPARE(currentId(w), 6);
}

void TestNoteSearch::apostropheIsFoundLikeAnyText()
{
    frmMain* w = open();
    QVERIFY(w);
    frmNoteSearch* window = openNoteSearch(w);
    QVERIFY(window);

    search(window, QStringLiteral("reader's"), First);
    QVERIFY(m_ui->messages.isEmpty());
    QCOMPARE(currentId(w), 5);
    QCOMPARE(w->txtNote->selStart(), 4);
    QCOMPARE(w->txtNote->selText(), QStringLiteral("reader's"));

    // A quote that closes the literal early must not turn into a condition that matches all.
    search(window, QStringLiteral("' OR note LIKE '*"), First);
    QCOMPARE(m_ui->messageTexts(), (QStringList{kNoMoreText, noMoreNotes(QStringLiteral("' OR note LIKE '*"))}));
    QCOMPARE(currentId(w), 5);
}

void TestNoteSearch::emptyTextAsksForText()
{
    frmMain* w = open();
    QVERIFY(w);
    w->cmbGoto->setCurrentIndex(3);
    QCOMPARE(currentId(w), 4);
    frmNoteSearch* window = openNoteSearch(w);
    QVERIFY(window);

    for (Button b : {First, Next, Previous}) {
        m_ui->clear();
        search(window, QString(), b);
        QCOMPARE(m_ui->messageTexts(), QStringList{QStringLiteral("Please enter text to search for.")});
        QCOMPARE(m_ui->messages[0].title, QStringLiteral("Velathra"));
        QCOMPARE(m_ui->messages[0].icon, platform::Icon::Information);
        QCOMPARE(currentId(w), 4);
    }
}

void TestNoteSearch::onlyTheQueryResultIsSearched()
{
    frmMain* w = open();
    QVERIFY(w);
    w->records().setRecordSource(QStringLiteral("SELECT * FROM tblMain WHERE ID >= 5"));
    QVERIFY(w->runRecordOperation([&] { w->records().Refresh(); }));
    w->session().flags().QueryActive = true;
    frmNoteSearch* window = openNoteSearch(w);
    QVERIFY(window);

    search(window, QStringLiteral("grace"), First);
    QCOMPARE(currentId(w), 6);
    search(window, QStringLiteral("grace"), Previous);
    QCOMPARE(m_ui->messageTexts().join(QLatin1Char('|')), (QStringList{kNoMoreText, noMoreNotes(QStringLiteral("grace"))}).join(QLatin1Char('|')));
    QCOMPARE(currentId(w), 6);
}

void TestNoteSearch::failureClosesTheWindowSilently()
{
    frmMain* w = open();
    QVERIFY(w);
    QPointer<frmNoteSearch> window = openNoteSearch(w);
    QVERIFY(window);

    // The table disappears behind the program's back: the search fails inside the engine.
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(testing::workBookPath().toUtf8().constData(), &db), SQLITE_OK);
    QCOMPARE(sqlite3_exec(db, "DROP TABLE tblMain", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);

    search(window, QStringLiteral("grace"), First);
    QTRY_VERIFY(window.isNull());
    QVERIFY2(m_ui->messages.isEmpty(), qPrintable(m_ui->messageTexts().join(QLatin1Char('|'))));
}

void TestNoteSearch::closeAndEscape()
{
    frmMain* w = open();
    QVERIFY(w);
    QPointer<frmNoteSearch> window = openNoteSearch(w);
    QVERIFY(window);
    window->cmdNoteSearch[Close]->click();
    QTRY_VERIFY(window.isNull());

    window = openNoteSearch(w);
    QVERIFY(window);
    window->txtNoteSearch->setText(QStringLiteral("grace"));
    QTest::keyClick(window->txtNoteSearch, Qt::Key_Escape);
    QTRY_VERIFY(window.isNull());
    QCOMPARE(currentId(w), 1);

    // Enter in the text box is Find First.
    window = openNoteSearch(w);
    QVERIFY(window);
    w->cmbGoto->setCurrentIndex(7);
    window->txtNoteSearch->setText(QStringLiteral("grace"));
    QTest::keyClick(window->txtNoteSearch, Qt::Key_Return);
    QCOMPARE(currentId(w), 1);
    QVERIFY(m_ui->messages.isEmpty());
}

VELATHRA_TEST_MAIN(TestNoteSearch)
#include "tst_note_search.moc"
