// The notes of another copy brought into the book: the merge rule section by section; two books
// that differ in every way the rule tells apart, imported into each other twice; the All Notes
// export as Markdown, rendered by cmark as prose and imported back byte for byte; Access books;
// and files that are no book, exports edited by hand, a huge note and a locked book.

#include "access_fixtures.h"
#include "test_support.h"

#include "core/book_database.h"
#include "core/commands/note_import.h"
#include "core/reading/note_merge.h"
#include "core/search/all_notes.h"
#include "core/search/notes_markdown.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QProcess>
#include <QtTest>
#include <sqlite3.h>

using namespace testing;
using core::commands::ImportMerge;

// Makes the enum storable in a QVariant, which QTest::addColumn and QFETCH need for the merge
// column. It has to stand at global scope, outside the unnamed namespace, and before the test
// class uses the type.
Q_DECLARE_METATYPE(core::commands::ImportMerge)

namespace {

// The separator comes from the program, so the expected joins below follow it when it changes.
const QString& sep()
{
    return core::noteMergeSeparator();
}

// Spells out what a Joined merge must give: the note here, the separator on a line of its own,
// then the other note, with CR LF between them. Neither text is trimmed or has its line ends
// changed, so the expected values are exact to the character.
QString joined(const QString& here, const QString& other)
{
    return here + QStringLiteral("\r\n") + sep() + QStringLiteral("\r\n") + other;
}

QString bookFolder()
{
    const QString folder = TestEnvironment::instance().workDir() + QStringLiteral("/import");
    QDir().mkpath(folder);
    return folder;
}

// Removes plain and hidden files only; subfolders would stay. Tests that compare folder listings
// rely on starting from an empty folder.
void clearFolder()
{
    QDir dir(bookFolder());
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden))
        QFile::remove(dir.filePath(name));
}

// Every section's note by ID; a null note reads as an empty text, as the program reads it.
QMap<int, QString> notesOf(const QString& path)
{
    // Only IDs 1 to 200 are tried, which covers the fixtures, whose highest ID is 99. An ID whose
    // field reads as an invalid value gets no entry, and value() then gives an empty text for it,
    // so a comparison with an empty text cannot tell a missing section from an empty note.
    QMap<int, QString> notes;
    for (int id = 1; id <= 200; ++id) {
        const QVariant v = readField(path, id, QStringLiteral("note"));
        if (v.isValid())
            notes.insert(id, v.toString());
    }
    return notes;
}

// This book and the other, section by section, one case of the rule each.
struct Section {
    // From ID 6 on, the ID and the number differ by one, because section 5 has no number: ID 6 is
    // numbered "5". A mix-up of the two would put a note into the wrong section.
    int id;
    QVariant roman;
    QVariant here;
    QVariant other;  // invalid: the other book has no such section
    QString after;   // the note here after the import
};

const QList<Section>& sections()
{
    // In order of ID: 1 is missing from the other book, 2 is equal, 3 is equal apart from line
    // ends and trailing blanks, 4 fills a null note, 5 replaces a single blank, 6 already contains
    // the other note, 7 is joined, 8 meets a note of blanks only, and 9 has no note in either
    // book. The counts in bookIntoBookTwice follow from this list, so a new entry changes them
    // too.
    static const QList<Section> list = {
        {1, QStringLiteral("1"), QStringLiteral("Kept here.\r\nLine two"), QVariant(), QStringLiteral("Kept here.\r\nLine two")},
        {2, QStringLiteral("2"), QStringLiteral("Same note"), QStringLiteral("Same note"), QStringLiteral("Same note")},
        {3, QStringLiteral("3"), QStringLiteral("Line one\r\nLine two  "), QStringLiteral("Line one\nLine two\n\n"),
         QStringLiteral("Line one\r\nLine two  ")},
        {4, QStringLiteral("4"), QVariant(), QStringLiteral("Theirs only.\r\n\r\n# not a heading"),
         QStringLiteral("Theirs only.\r\n\r\n# not a heading")},
        {5, QVariant(), QStringLiteral(" "), QStringLiteral("Over a cleared note."), QStringLiteral("Over a cleared note.")},
        {6, QStringLiteral("5"), QStringLiteral("Mine, and\r\nearlier theirs\r\nmore"), QStringLiteral("earlier theirs"),
         QStringLiteral("Mine, and\r\nearlier theirs\r\nmore")},
        {7, QStringLiteral("6"), QStringLiteral("Mine differs"), QStringLiteral("Theirs differs \u00e9\u2014"),
         joined(QStringLiteral("Mine differs"), QStringLiteral("Theirs differs \u00e9\u2014"))},
        {8, QStringLiteral("7"), QStringLiteral("Mine"), QStringLiteral("\t\r\n "), QStringLiteral("Mine")},
        {9, QStringLiteral("8"), QVariant(), QVariant(), QString()},
    };
    return list;
}

QList<FixtureRow> hereRows()
{
    QList<FixtureRow> rows;
    // The integer division puts two sections on each page: IDs 1 and 2 on page 1, 3 and 4 on page
    // 2, and 9 on page 5. The hand-written headings "Section 2, page 1" in later tests depend on
    // this.
    for (const Section& s : sections())
        rows.append({s.id, s.roman, (s.id + 1) / 2, QStringLiteral("Body %1. More.").arg(s.id), s.here});
    return rows;
}

// The other book: the sections it shares, and one this book lacks.
QList<FixtureRow> otherRows()
{
    QList<FixtureRow> rows;
    for (const Section& s : sections()) {
        // Only section 1 is left out. Section 9 also has an invalid value for the other note, yet
        // it is in the other book, with a null note.
        if (s.id != 1)
            rows.append({s.id, s.roman, (s.id + 1) / 2, QStringLiteral("Body %1. More.").arg(s.id), s.other});
    }
    // No section of this book has the ID or number 99, so this note cannot be placed and has to
    // turn up as the one not matched.
    rows.append({99, QStringLiteral("99"), 50, QStringLiteral("Not in the other."), QStringLiteral("Orphan note\r\nof 99")});
    return rows;
}

// Returns the HTML, or sets the error and returns an empty text when cmark does not start. The
// error goes out through the pointer because QVERIFY uses a plain return, which a function with a
// result cannot contain; the caller checks it.
QString cmarkHtml(const QByteArray& markdown, QString* error)
{
    QProcess cmark;
    cmark.start(QStringLiteral("cmark"), {});
    if (!cmark.waitForStarted(10000)) {
        *error = QStringLiteral("cmark (the Debian package cmark) cannot be run");
        return {};
    }
    cmark.write(markdown);
    // cmark reads its standard input to the end before it finishes, so without closing the channel
    // it would wait for more until the timeout.
    cmark.closeWriteChannel();
    cmark.waitForFinished(20000);
    return QString::fromUtf8(cmark.readAllStandardOutput());
}

// The ampersand is replaced last. For a note with the written text "&lt;", cmark gives "&amp;lt;",
// which becomes "&lt;" again; with the ampersand first, the next step would turn it into "<".
QString htmlText(QString html)
{
    html.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    html.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    html.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    html.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return html;
}

}  // namespace

// Qt Test runs each private slot as a test, once per row of the slot of the same name ending in
// _data. A failed QVERIFY or QCOMPARE returns from the slot at once, so clean-up that must happen
// has to come before the checks. Throughout, importNotes takes the book to be changed first and
// the source second.
class TestNoteImport : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the first test, so the variable is set before any import asks for a
    // temporary folder.
    void initTestCase()
    {
        // A temporary folder of this test's own, so that what the import leaves there can be
        // told from the files of other programs.
        const QString temporary = TestEnvironment::instance().root() + QStringLiteral("/tmp");
        QVERIFY(QDir().mkpath(temporary));
        qputenv("TMPDIR", QFile::encodeName(temporary));
        // Confirms that Qt takes the folder from TMPDIR. If it did not, accessBookImported would
        // be watching a folder shared with other programs.
        QCOMPARE(QDir::tempPath(), temporary);
    }
    // Runs before each data row, not just each test, so the rows can use the same file names
    // without meeting the files of the row before.
    void init() { clearFolder(); }

    void mergeRule_data()
    {
        QTest::addColumn<QString>("here");
        QTest::addColumn<QString>("other");
        QTest::addColumn<ImportMerge>("merge");
        QTest::addColumn<QString>("after");
        const QString x = QStringLiteral("abc\r\ndef");
        QTest::newRow("other empty") << x << QString() << ImportMerge::Nothing << x;
        // A note of blanks and line ends counts as empty, so it is neither joined nor counted as
        // already here.
        QTest::newRow("other blanks and breaks") << x << QStringLiteral(" \t\r\n ") << ImportMerge::Nothing << x;
        QTest::newRow("both empty") << QString() << QString() << ImportMerge::Nothing << QString();
        QTest::newRow("equal") << x << x << ImportMerge::AlreadyHere << x;
        QTest::newRow("equal but LF") << x << QStringLiteral("abc\ndef") << ImportMerge::AlreadyHere << x;
        // Trailing blanks are ignored on every line and empty lines at the end too, but only for
        // comparing: the note here keeps its own blanks.
        QTest::newRow("equal but trailing blanks") << QStringLiteral("abc  \r\ndef\t") << QStringLiteral("abc\r\ndef\r\n\r\n")
                                                  << ImportMerge::AlreadyHere << QStringLiteral("abc  \r\ndef\t");
        QTest::newRow("here empty") << QString() << x << ImportMerge::Added << x;
        // A blank note here counts as no note. The result is the other note alone, with no leading
        // blank and no separator.
        QTest::newRow("here a blank") << QStringLiteral(" ") << x << ImportMerge::Added << x;
        QTest::newRow("here holds other") << QStringLiteral("0\r\nabc\r\ndef\r\n1") << x << ImportMerge::AlreadyHere
                                          << QStringLiteral("0\r\nabc\r\ndef\r\n1");
        // The other note need not fill whole lines: "abc\ndef" is found within "0 abc\r\ndef 1",
        // once the line ends are treated alike.
        QTest::newRow("here holds other with LF") << QStringLiteral("0 abc\r\ndef 1") << QStringLiteral("abc\ndef")
                                                  << ImportMerge::AlreadyHere << QStringLiteral("0 abc\r\ndef 1");
        // This is what keeps a repeated import from growing the note: after one join the other
        // note is part of the note here, so the next import finds it and adds nothing.
        QTest::newRow("an earlier join") << joined(QStringLiteral("mine"), x) << x << ImportMerge::AlreadyHere
                                         << joined(QStringLiteral("mine"), x);
        // Containment counts in one direction only. Here "abc" is part of the other note, yet the
        // longer text does not replace it; both are kept, and "abc" then stands twice.
        QTest::newRow("other holds here") << QStringLiteral("abc") << x << ImportMerge::Joined
                                          << joined(QStringLiteral("abc"), x);
        QTest::newRow("different") << QStringLiteral("mine") << QStringLiteral("theirs") << ImportMerge::Joined
                                   << joined(QStringLiteral("mine"), QStringLiteral("theirs"));
        QTest::newRow("letter case differs") << QStringLiteral("Mine") << QStringLiteral("mine") << ImportMerge::Joined
                                             << joined(QStringLiteral("Mine"), QStringLiteral("mine"));
        // Long notes take the search of linear time; the library's own compares the whole part
        // at every place of a million "a" for a "b" and twenty thousand "a" (minutes, not
        // milliseconds).
        const QString part = QString(5000, QLatin1Char('a')) + QLatin1Char('b');
        // The run of "a" is 9000 + 5000 = 14000 long, so the part first fits at position 9000. At
        // each earlier place 5000 characters agree before the "b" fails, and a search that skips
        // ahead too far would miss the match.
        const QString inside = QString(9000, QLatin1Char('a')) + part + QString(10, QLatin1Char('c'));
        QTest::newRow("long, held") << inside << part << ImportMerge::AlreadyHere << inside;
        // Here a "c" stands between the "a" run and the "b" run, so no "b" follows an "a" and the
        // part is nowhere in the note, though long stretches of it agree.
        const QString near = QString(9000, QLatin1Char('a')) + QLatin1Char('c') + QString(10, QLatin1Char('b'));
        QTest::newRow("long, not held") << near << part << ImportMerge::Joined << joined(near, part);
        // The 20001 characters of the part could start at 1000000 - 20001 + 1 = 980000 places.
        // Comparing 20000 characters at each would take about 19.6 thousand million steps.
        const QString many = QString(1000000, QLatin1Char('a'));
        const QString hostile = QLatin1Char('b') + QString(20000, QLatin1Char('a'));
        QTest::newRow("long, made to be slow") << many << hostile << ImportMerge::Joined << joined(many, hostile);
    }
    void mergeRule()
    {
        QFETCH(QString, here);
        QFETCH(QString, other);
        QFETCH(ImportMerge, merge);
        QFETCH(QString, after);
        const core::commands::MergedNote m = core::commands::mergeNote(here, other);
        QCOMPARE(m.merge, merge);
        // The merged text is read only for Added and Joined. For the other outcomes the note here
        // is the result, so it is compared with the expected text and the content of m.note is not
        // checked.
        QCOMPARE(m.merge == ImportMerge::Added || m.merge == ImportMerge::Joined ? m.note : here, after);
    }

    void bookIntoBookTwice_data()
    {
        QTest::addColumn<bool>("indexed");
        // Sections are found through the index of IDs that the program's books have, or by a
        // scan of a book without one.
        QTest::newRow("IDs indexed") << true;
        QTest::newRow("IDs without an index") << false;
    }
    // Imports the other book, checks each section and the file of unmatched notes, carries that
    // file into a third book, then repeats the first import and expects nothing to change.
    void bookIntoBookTwice()
    {
        QFETCH(bool, indexed);
        const QString here = bookFolder() + QStringLiteral("/korvin.mdb");
        const QString other = bookFolder() + QStringLiteral("/laptop.mdb");
        makeFixtureBook(here, hereRows());
        makeFixtureBook(other, otherRows());
        if (!indexed) {
            sqlite3* db = nullptr;
            QCOMPARE(sqlite3_open(QFile::encodeName(here).constData(), &db), SQLITE_OK);
            // Copying into a plain table and dropping the old one removes the indexes along with
            // it. ID is a plain INTEGER column here, not a primary key, so SQLite does not make it
            // the rowid, and looking up an ID means scanning. Ordering by rowid keeps the rows in
            // their old order. Only the book imported into is changed this way.
            QCOMPARE(sqlite3_exec(db,
                                  "CREATE TABLE plain (ID INTEGER, roman TEXT, page INTEGER, body TEXT, note TEXT);"
                                  "INSERT INTO plain SELECT ID, roman, page, body, note FROM tblMain ORDER BY rowid;"
                                  "DROP TABLE tblMain; ALTER TABLE plain RENAME TO tblMain;",
                                  nullptr, nullptr, nullptr),
                     SQLITE_OK);
            sqlite3_close(db);
        }
        // Kept to show that the source is only read: its bytes must be the same after both
        // imports.
        const QByteArray otherBytes = fileBytes(other);

        const core::commands::NoteImport first = core::commands::importNotes(here, other);
        QVERIFY2(first.ok, qPrintable(first.error));
        // Added are sections 4 and 5, joined is 7, already here are 2, 3 and 6, and not matched is
        // 99. Sections 8 and 9 bring no text and section 1 is not in the other book, so none of
        // the four counts includes them.
        QCOMPARE(first.added, 2);
        QCOMPARE(first.joined, 1);
        QCOMPARE(first.alreadyHere, 3);
        QCOMPARE(first.notMatched, 1);
        QCOMPARE(fileBytes(other), otherBytes);
        const QMap<int, QString> after = notesOf(here);
        for (const Section& s : sections()) {
            QCOMPARE(after.value(s.id), s.after);
            // Nothing of either copy is lost: each note that holds more than blanks is in the
            // merged note byte for byte, but for the one that equals the note here apart from
            // line ends and trailing blanks.
            for (const QVariant& note : {s.here, s.other}) {
                // Passes over the blank notes of sections 5 and 8 as well as the invalid values,
                // which read as empty text.
                if (!note.toString().trimmed().isEmpty() && s.id != 3)
                    QVERIFY2(after.value(s.id).contains(note.toString()), qPrintable(QString::number(s.id)));
            }
        }
        QCOMPARE(first.joinedRows.size(), size_t(1));

        // The note of section 99 is written beside the book, as a notes file to import later.
        QCOMPARE(QFileInfo(first.notMatchedFile).absolutePath(), QFileInfo(here).absolutePath());
        const core::search::NotesFile orphans = core::search::readNotesMarkdown(fileBytes(first.notMatchedFile));
        QVERIFY2(orphans.ok, qPrintable(orphans.error));
        QCOMPARE(orphans.notes.size(), 1);
        QCOMPARE(orphans.notes[0].section, QStringLiteral("99"));
        QCOMPARE(orphans.notes[0].page, QStringLiteral("50"));
        // The book has CR LF in this note, but a notes file is read back with LF alone. The import
        // into the third book below has to restore CR LF.
        QCOMPARE(orphans.notes[0].note, QStringLiteral("Orphan note\nof 99"));
        // ... which brings the note into a book that has the section.
        const QString third = bookFolder() + QStringLiteral("/third.mdb");
        // The third book has the sections of the other book, 99 included, but no notes, so the one
        // note in the file must count as added.
        QList<FixtureRow> bare = otherRows();
        for (FixtureRow& r : bare)
            r.note = QVariant();
        makeFixtureBook(third, bare);
        const core::commands::NoteImport orphan = core::commands::importNotes(third, first.notMatchedFile);
        QVERIFY2(orphan.ok, qPrintable(orphan.error));
        QCOMPARE(orphan.added, 1);
        QCOMPARE(readField(third, 99, QStringLiteral("note")).toString(), QStringLiteral("Orphan note\r\nof 99"));
        QFile::remove(third);

        const QString message = first.message(other);
        for (const QString& part : {QStringLiteral("Added (no note here before): 2"),
                                    QStringLiteral("Joined with the note here: 1"), QStringLiteral("Already here: 3"),
                                    QStringLiteral("Not matched by any section of this book: 1"),
                                    QDir::toNativeSeparators(first.notMatchedFile)})
            QVERIFY2(message.contains(part), qPrintable(message));

        // The second import changes nothing: not the book, not the file beside it.
        const QByteArray bookBytes = fileBytes(here);
        // Taken after the first import, so the listing already includes the file of unmatched
        // notes; a second such file under a new name would show up as a difference.
        const QStringList files = filesIn(bookFolder());
        const core::commands::NoteImport second = core::commands::importNotes(here, other);
        QVERIFY2(second.ok, qPrintable(second.error));
        QCOMPARE(second.added + second.joined, 0);
        // The three from before, plus sections 4, 5 and 7, whose notes the first import brought
        // in: 3 + 3 = 6.
        QCOMPARE(second.alreadyHere, 6);
        QCOMPARE(second.notMatched, 1);
        QCOMPARE(second.notMatchedFile, first.notMatchedFile);
        QCOMPARE(fileBytes(here), bookBytes);
        QCOMPARE(filesIn(bookFolder()), files);
        QCOMPARE(fileBytes(other), otherBytes);
    }

    void exportReadsAsProseAndComesBack_data()
    {
        QTest::addColumn<QString>("note");
        QTest::newRow("one line") << QStringLiteral("A plain note.");
        QTest::newRow("line breaks") << QStringLiteral("First line\r\nsecond line\r\nthird");
        QTest::newRow("paragraphs") << QStringLiteral("One paragraph.\r\n\r\nAnother one.");
        QTest::newRow("runs of empty lines") << QStringLiteral("a\r\n\r\n\r\nb\r\n\r\n\r\n\r\nc");
        // The empty lines at the start and the end have to survive, although Markdown drops empty
        // lines around a text.
        QTest::newRow("empty lines at the ends") << QStringLiteral("\r\n\r\nstarts and ends empty\r\n");
        QTest::newRow("LF alone, last line end") << QStringLiteral("lf\nonly\n");
        // Markdown strips blanks at the ends of lines and takes four leading blanks or a tab as
        // code, so each of these would be lost or change its look if it were written as it stands.
        // One line consists of blanks only.
        QTest::newRow("blanks and tabs at the ends")
            << QStringLiteral("  indented\r\n    four, as code would be\r\n\tTabbed \t\r\n   \r\nend  ");
        // Each line starts with something that opens a Markdown block, such as a heading, list,
        // quotation, rule, fence, HTML or link reference. The rendered check allows none of these
        // tags.
        QTest::newRow("block markup") << QStringLiteral(
            "# h1\r\n## h2\r\n> quote\r\n- item\r\n+ item\r\n* item\r\n1. one\r\n2) two\r\n---\r\n===\r\n***\r\n"
            "___\r\n```\r\n~~~\r\n<div>\r\n[ref]: http://example.org\r\n    # indented hash");
        QTest::newRow("inline markup") << QStringLiteral(
            "*em* _em_ **strong** `code` [link](x) ![img](y) <b>html</b> &amp; &copy; | a | b | ~~strike~~ "
            "\\back\\slash\\ http://example.org <http://example.org>");
        // The note itself holds character references as plain text. They must come back as the
        // characters typed, so "&#32;" stays five characters and does not turn into a blank.
        QTest::newRow("this file's entities, written") << QStringLiteral("&#32; &#9; &#13;\r\n&nbsp;\r\n \\");
        // Only the pair CR LF counts as a line end. In "after\r\r\nend" the first CR belongs to
        // the text, so the expected text has "after\r\nend", where the remaining CR is a character
        // and the LF is the line end.
        QTest::newRow("a carriage return alone") << QStringLiteral("before\rafter\r\r\nend\r");
        // In Markdown a backslash before a line end is itself a line break, so an unescaped one
        // would vanish from the text.
        QTest::newRow("ends with a backslash") << QStringLiteral("ends with \\\r\nnext\\");
        // The last line is a lone no-break space, the character the rendered check otherwise reads
        // as an empty line.
        QTest::newRow("beyond ASCII") << QString::fromUtf8("\xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1 \xE2\x80\x94 "
                                                           "\xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80\r\n\xC2\xA0");
    }
    void exportReadsAsProseAndComesBack()
    {
        QFETCH(QString, note);
        core::search::NoteEntry entry;
        entry.section = QStringLiteral("7");
        entry.page = QStringLiteral("4");
        entry.note = note;
        // Only the first sentence may appear as the quotation, and its asterisks must show as
        // characters, not as emphasis.
        entry.body = QStringLiteral("The section's *first* sentence. Then more.");
        const QByteArray md = core::search::notesMarkdown(QStringLiteral("Velathra"), QDate(2026, 6, 1), {entry});
        QString lf = note;
        lf.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));

        // Read back: the note byte for byte, but for CR LF.
        const core::search::NotesFile file = core::search::readNotesMarkdown(md);
        QVERIFY2(file.ok, qPrintable(file.error));
        QCOMPARE(file.notes.size(), 1);
        QCOMPARE(file.notes[0].section, QStringLiteral("7"));
        QCOMPARE(file.notes[0].page, QStringLiteral("4"));
        QCOMPARE(file.notes[0].note, lf);

        // Rendered: the title, the heading, the quotation, then nothing but paragraphs whose
        // only markup is the line break, holding the note's every character.
        QString error;
        const QString html = cmarkHtml(md, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const QString head = QStringLiteral("<h1>Velathra: all notes, 2026-06-01</h1>\n<h2>Section 7, page 4</h2>\n"
                                            "<blockquote>\n<p>The section's *first* sentence.</p>\n</blockquote>\n");
        QVERIFY2(html.startsWith(head), qPrintable(html));
        QString rest = html.mid(head.size());
        QVERIFY2(rest.startsWith(QStringLiteral("<p>")) && rest.endsWith(QStringLiteral("</p>\n")), qPrintable(rest));
        // Cuts off the outer "<p>" (3 characters) and "</p>\n" (5 characters), so that splitting
        // at the paragraph borders leaves bare contents.
        rest = rest.mid(3, rest.size() - 3 - 5);
        const QStringList paragraphs = rest.split(QStringLiteral("</p>\n<p>"));
        QStringList lines;
        bool textSeen = false;
        for (const QString& p : paragraphs) {
            QString text = p;
            text.replace(QStringLiteral("<br />\n"), QStringLiteral("\n"));
            // A "<" typed in the note is rendered as "&lt;", so any "<" still left once the line
            // breaks are gone belongs to a tag. This has to be checked before htmlText turns the
            // entities back.
            QVERIFY2(!text.contains(QLatin1Char('<')), qPrintable(p));
            text = htmlText(text);
            // A paragraph holding just a no-break space stands for one empty line. If the note has
            // such a character itself, the paragraph is taken as text instead.
            if (text == QString(QChar(0x00A0)) && !lf.contains(QChar(0x00A0))) {
                lines << QString();
                continue;
            }
            // The gap between two paragraphs of text is an empty line too. For "a\n\n\nb" the
            // paragraphs are "a", a no-break space and "b"; they give "a", "", "", "b", which
            // joins to the note again. Before the first text no gap is added, so leading empty
            // lines are counted by their own paragraphs alone.
            if (textSeen)
                lines << QString();
            lines << text;
            textSeen = true;
        }
        QCOMPARE(lines.join(QLatin1Char('\n')), lf);
    }

    void exportImportedBack()
    {
        const QString source = bookFolder() + QStringLiteral("/korvin.mdb");
        const QString copy = bookFolder() + QStringLiteral("/copy.mdb");
        QList<FixtureRow> rows = hereRows();
        // Two unnumbered sections on one page, each with a note.
        rows.append({20, QVariant(), 30, QStringLiteral("Unnumbered one."), QStringLiteral("first unnumbered\nLF")});
        // Neither a number nor the page tells sections 20 and 21 apart, so the check by ID further
        // down shows whether each got its own note back.
        rows.append({21, QVariant(), 30, QStringLiteral("Unnumbered two."), QStringLiteral("second unnumbered")});
        makeFixtureBook(source, rows);
        for (FixtureRow& r : rows)
            r.note = QVariant();
        // The copy has the same sections with all notes cleared, so each exported note must be
        // added, never joined.
        makeFixtureBook(copy, rows);

        QString error;
        const auto book = core::BookDatabase::open(source, &error);
        QVERIFY2(book, qPrintable(error));
        QList<core::search::NoteEntry> entries = core::search::loadAllNotes(*book);
        core::search::loadBodies(*book, entries);
        const QString exported = bookFolder() + QStringLiteral("/notes.md");
        writeFile(exported, core::search::notesMarkdown(QStringLiteral("Velathra"), QDate(2026, 6, 1), entries));

        const core::commands::NoteImport outcome = core::commands::importNotes(copy, exported);
        QVERIFY2(outcome.ok, qPrintable(outcome.error));
        // The counts agree only if no entry is blank, since the merge rule gives Nothing for a
        // blank note. Section 5, with its single space, is therefore expected not to be among the
        // entries.
        QCOMPARE(outcome.added, int(entries.size()));
        QCOMPARE(outcome.notMatched, 0);
        QVERIFY(outcome.notMatchedFile.isEmpty());
        const QMap<int, QString> before = notesOf(source);
        const QMap<int, QString> after = notesOf(copy);
        for (const core::search::NoteEntry& e : std::as_const(entries)) {
            QString crlf = e.note;
            // All line ends are first brought to LF and then to CR LF. Replacing LF directly would
            // turn an existing "\r\n" into "\r\r\n".
            crlf.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
            QCOMPARE(after.value(e.id.toInt()), crlf);
        }
        QCOMPARE(after.value(20), QStringLiteral("first unnumbered\r\nLF"));

        // Into the book it came from: every note is there already, and the file is untouched.
        const QByteArray bytes = fileBytes(source);
        const core::commands::NoteImport again = core::commands::importNotes(source, exported);
        QVERIFY2(again.ok, qPrintable(again.error));
        QCOMPARE(again.alreadyHere, int(entries.size()));
        QCOMPARE(again.added + again.joined + again.notMatched, 0);
        QCOMPARE(fileBytes(source), bytes);
        QCOMPARE(notesOf(source), before);
    }

    void accessBookImported_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("json");
        QTest::addColumn<int>("notes");
        QTest::newRow("Access 2000") << QStringLiteral("small-V2000.mdb") << QStringLiteral("small.json") << 5;
        QTest::newRow("Access 2003") << QStringLiteral("small-V2003.mdb") << QStringLiteral("small.json") << 5;
        QTest::newRow("the sample book") << QStringLiteral("sample-V2000.mdb") << QStringLiteral("sample-V2000.json") << 4;
    }
    // Fills a new book with the sections of the Access file but without notes, imports the Access
    // file, and compares each note with the JSON that lists the same rows.
    void accessBookImported()
    {
        QFETCH(QString, file);
        QFETCH(QString, json);
        QFETCH(int, notes);
        const QJsonArray rows = accessRows(json);
        QVERIFY(!rows.isEmpty());
        QList<FixtureRow> empty;
        for (const QJsonValue& r : rows) {
            const QJsonArray a = r.toArray();
            // Each JSON row holds ID, number, page, body and note in this order. The note at index
            // 4 is left out here and used for the comparison after the import.
            empty.append({a[0].toInt(), a[1].toVariant(), a[2].toVariant(), a[3].toVariant(), QVariant()});
        }
        const QString here = bookFolder() + QStringLiteral("/korvin.mdb");
        makeFixtureBook(here, empty);
        const QString access = bookFolder() + QLatin1Char('/') + file;
        // A copy is imported, so the fixture stays as it is for other rows and tests, and the
        // folder listing covers whatever might be written beside the source.
        QVERIFY(QFile::copy(accessFixture(file), access));
        const QByteArray accessBytes = fileBytes(access);
        const QStringList files = filesIn(bookFolder());
        // Both listings are taken before the import, with the Access file already in place, so any
        // difference afterwards comes from the import.
        const QStringList temporary = filesIn(QDir::tempPath());

        const core::commands::NoteImport outcome = core::commands::importNotes(here, access);
        QVERIFY2(outcome.ok, qPrintable(outcome.error));
        int withNotes = 0;
        for (const QJsonValue& r : rows) {
            const QJsonArray a = r.toArray();
            const QString note = a[4].toString();
            if (note.trimmed().isEmpty())
                continue;
            ++withNotes;
            QCOMPARE(readField(here, a[0].toInt(), QStringLiteral("note")).toString(), note);
        }
        // Guards the loop above: if the JSON yielded no notes, no comparison would have run and
        // the test would pass without showing anything.
        QCOMPARE(withNotes, notes);
        QCOMPARE(outcome.added, withNotes);
        QCOMPARE(fileBytes(access), accessBytes);
        // Nothing placed as a book, no converted file left behind.
        QCOMPARE(filesIn(bookFolder()), files);
        QCOMPARE(filesIn(QDir::tempPath()), temporary);
    }

    // Each row gives the bytes of the file and a part of the error expected. The last four rows
    // have no bytes because the test prepares their input by the row's name, so renaming one of
    // them means changing the test as well.
    void badInputChangesNothing_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        QTest::newRow("text") << QByteArray("Just some words\nof a letter.\n")
                              << QStringLiteral("neither a book nor a notes file");
        // The length is given because the data contains zero bytes, at which the constructor would
        // otherwise stop: 8 bytes of signature, 4 of length and 4 of name make 16.
        QTest::newRow("picture") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)
                                 << QStringLiteral("neither a book nor a notes file");
        QTest::newRow("empty file") << QByteArray() << QStringLiteral("neither a book nor a notes file");
        QTest::newRow("another Markdown file") << QByteArray("# Shopping\n\n- bread\n")
                                               << QStringLiteral("neither a book nor a notes file");
        QTest::newRow("heading changed by hand")
            << QByteArray("# Velathra: all notes, 2026-06-01\n\n## Section 2, page 1\n\nok\n\n## My thoughts\n\nx\n")
            << QStringLiteral("The heading on line 7 of the file names no section");
        QTest::newRow("a line before the first heading")
            << QByteArray("# Velathra: all notes, 2026-06-01\n\nwritten here by hand\n\n## Section 2, page 1\n\nok\n")
            << QStringLiteral("Line 3 of the file stands where the heading of a note");
        QTest::newRow("not UTF-8") << QByteArray("# Velathra: all notes, 2026-06-01\n\n## Section 2, page 1\n\n\xff\xfe\n")
                                   << QStringLiteral("not UTF-8");
        // The first 16 bytes are the header text of a real SQLite file, so the file starts like a
        // book and fails only when it is read further. Without the explicit length the text would
        // end at the zero byte.
        QTest::newRow("damaged book") << QByteArray("SQLite format 3\0garbage garbage garbage", 40)
                                      << QStringLiteral("cannot be read as a book");
        QTest::newRow("Access file without tblMain") << QByteArray() << QStringLiteral("no such table");
        QTest::newRow("book without notes") << QByteArray() << QStringLiteral("has no field note");
        QTest::newRow("no such file") << QByteArray() << QStringLiteral("there is no such file");
        QTest::newRow("the book itself") << QByteArray() << QStringLiteral("this book itself");
    }
    void badInputChangesNothing()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        const QString here = bookFolder() + QStringLiteral("/korvin.mdb");
        makeFixtureBook(here, hereRows());
        // The name ends in .md for all files written from bytes, the picture and the damaged book
        // included, so the different reasons must come from the content and not from the name.
        QString other = bookFolder() + QStringLiteral("/other.md");
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        if (tag == QLatin1String("Access file without tblMain")) {
            other = bookFolder() + QStringLiteral("/other.mdb");
            QVERIFY(QFile::copy(accessFixture(QStringLiteral("other-V1997.mdb")), other));
        } else if (tag == QLatin1String("book without notes")) {
            other = bookFolder() + QStringLiteral("/other.mdb");
            sqlite3* db = nullptr;
            QCOMPARE(sqlite3_open(QFile::encodeName(other).constData(), &db), SQLITE_OK);
            // The table has the right name but no note column, so the refusal must come from the
            // missing field, not from a missing table.
            QCOMPARE(sqlite3_exec(db,
                                  "CREATE TABLE tblMain (ID INTEGER, roman TEXT, page INTEGER, body TEXT);"
                                  "INSERT INTO tblMain VALUES (0, '1', 1, 'b');",
                                  nullptr, nullptr, nullptr),
                     SQLITE_OK);
            sqlite3_close(db);
        } else if (tag == QLatin1String("no such file")) {
            other = bookFolder() + QStringLiteral("/missing.md");
        } else if (tag == QLatin1String("the book itself")) {
            // Source and target are the same path; the import has to refuse this before it writes.
            other = here;
        } else {
            writeFile(other, bytes);
        }
        const QByteArray otherBytes = fileBytes(other);
        const QByteArray bookBytes = fileBytes(here);
        const QStringList files = filesIn(bookFolder());
        const core::commands::NoteImport outcome = core::commands::importNotes(here, other);
        QVERIFY(!outcome.ok);
        QVERIFY2(outcome.error.contains(reason), qPrintable(outcome.error));
        QVERIFY(outcome.message(other).contains(QStringLiteral("Nothing in the book has been changed.")));
        QCOMPARE(fileBytes(here), bookBytes);
        QCOMPARE(fileBytes(other), otherBytes);
        // No file of unmatched notes may be left by an import that failed, and for the missing
        // file none may be created under its name.
        QCOMPARE(filesIn(bookFolder()), files);
    }

    void exportEditedByHand_data()
    {
        QTest::addColumn<QByteArray>("markdown");
        QTest::addColumn<int>("alreadyHere");
        QTest::addColumn<int>("notMatched");
        // Section 2's note is "Same note"; no section 40 on page 9.
        QTest::newRow("a heading naming another section")
            << QByteArray("# Velathra: all notes, 2026-06-01\n\n## Section 40, page 9\n\nmoved\n") << 0 << 1;
        // "Same" is part of "Same note", so it counts as already here. Shortening a note in the
        // export does not shorten it in the book.
        QTest::newRow("a note cut short")
            << QByteArray("# Velathra: all notes, 2026-06-01\n\n## Section 2, page 1\n\nSame\n") << 1 << 0;
        // A heading with nothing under it is valid and gives an empty note, which appears in none
        // of the counts.
        QTest::newRow("a note cut away")
            << QByteArray("# Velathra: all notes, 2026-06-01\n\n## Section 2, page 1\n\n") << 0 << 0;
        // The heading has trailing blanks and CR LF, and must still be recognised as section 2;
        // the note differs from the one in the book by a trailing blank only.
        QTest::newRow("CR LF and trailing blanks of an editor")
            << QByteArray("# Velathra: all notes, 2026-06-01\r\n\r\n## Section 2, page 1  \r\n\r\nSame note \r\n")
            << 1 << 0;
    }
    void exportEditedByHand()
    {
        QFETCH(QByteArray, markdown);
        QFETCH(int, alreadyHere);
        QFETCH(int, notMatched);
        const QString here = bookFolder() + QStringLiteral("/korvin.mdb");
        makeFixtureBook(here, hereRows());
        const QString other = bookFolder() + QStringLiteral("/edited.md");
        writeFile(other, markdown);
        const QMap<int, QString> before = notesOf(here);
        const core::commands::NoteImport outcome = core::commands::importNotes(here, other);
        QVERIFY2(outcome.ok, qPrintable(outcome.error));
        // None of the rows may change a note, whether the text was matched or not.
        QCOMPARE(outcome.added + outcome.joined, 0);
        QCOMPARE(outcome.alreadyHere, alreadyHere);
        QCOMPARE(outcome.notMatched, notMatched);
        QCOMPARE(notesOf(here), before);
    }

    void hugeNoteImported_data()
    {
        QTest::addColumn<bool>("exported");
        QTest::newRow("in a book") << false;
        QTest::newRow("in a notes file") << true;
    }
    void hugeNoteImported()
    {
        QFETCH(bool, exported);
        const QString here = bookFolder() + QStringLiteral("/korvin.mdb");
        QString other = bookFolder() + QStringLiteral("/huge.mdb");
        makeFixtureBook(here, hereRows());
        QList<FixtureRow> rows = hereRows();
        // 50 MB in lines of 100 characters, some of them Markdown would read as markup, into the
        // section without a note.
        QString huge;
        // The loop ends at exactly 500000 lines of 100 characters, 50 million in all, so the
        // reserved 51 million spare the text from being moved as it grows.
        huge.reserve(51 * 1000 * 1000);
        // 3 + 95 + 2 = 100 characters, the CR LF included.
        const QString line = QStringLiteral("# *") + QString(95, QLatin1Char('x')) + QStringLiteral("\r\n");
        while (huge.size() < 50 * 1000 * 1000)
            huge += line;
        // Index 8 is the section with ID 9, whose note is null in this book. The other rows are
        // the same in both books, so exactly one note is added.
        rows[8].note = huge;
        makeFixtureBook(other, rows);
        if (exported) {
            QString error;
            const auto book = core::BookDatabase::open(other, &error);
            QVERIFY2(book, qPrintable(error));
            // The notes file takes the place of the book as the source, so the same text also
            // passes through writing and reading Markdown and must still come back with CR LF.
            const QByteArray md =
                core::search::notesMarkdown(QStringLiteral("Velathra"), QDate(2026, 6, 1), core::search::loadAllNotes(*book));
            other = bookFolder() + QStringLiteral("/huge.md");
            writeFile(other, md);
        }
        const core::commands::NoteImport outcome = core::commands::importNotes(here, other);
        QVERIFY2(outcome.ok, qPrintable(outcome.error));
        QCOMPARE(outcome.added, 1);
        QCOMPARE(readField(here, 9, QStringLiteral("note")).toString(), huge);
        const core::commands::NoteImport again = core::commands::importNotes(here, other);
        QVERIFY2(again.ok, qPrintable(again.error));
        // The repeat compares the huge note with itself, so it also runs the comparison at full
        // size.
        QCOMPARE(again.added + again.joined, 0);
    }

    void lockedBookChangesNothing()
    {
        const QString here = bookFolder() + QStringLiteral("/korvin.mdb");
        const QString other = bookFolder() + QStringLiteral("/laptop.mdb");
        makeFixtureBook(here, hereRows());
        makeFixtureBook(other, otherRows());
        sqlite3* holder = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(here).constData(), &holder), SQLITE_OK);
        // BEGIN IMMEDIATE takes SQLite's write lock at once, before anything is written. Other
        // connections may go on reading, but the import cannot get the lock it needs for writing.
        QCOMPARE(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        const QStringList files = filesIn(bookFolder());
        const core::commands::NoteImport outcome = core::commands::importNotes(here, other);
        // The lock is released before the checks, since a failed check returns at once and would
        // leave the connection open and the book locked.
        sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(holder);
        QVERIFY(!outcome.ok);
        QVERIFY2(outcome.error.contains(QStringLiteral("locked")), qPrintable(outcome.error));
        // The other book contains the unmatched note of section 99, so this also shows that its
        // file is not left behind when the book could not be changed.
        QCOMPARE(filesIn(bookFolder()), files);
        const QMap<int, QString> after = notesOf(here);
        for (const Section& s : sections())
            QCOMPARE(after.value(s.id), s.here.toString());
    }
};

// The class with Q_OBJECT is defined in this .cpp, so the code moc generates for it has to be
// included here at the end, after the definition.
VELATHRA_TEST_MAIN(TestNoteImport)
#include "tst_note_import.moc"
