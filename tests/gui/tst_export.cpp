// Exporting the page to a text file: the content byte for byte, the note rule, the save dialog's
// settings, overwriting, names without extension, a file that cannot be made, and characters
// outside the Western code page.

#include "core/settings.h"
#include "core/commands/page_export.h"
#include "core/commands/text_file.h"
#include "gui/platform/common_dialog.h"
#include "gui/platform/text_box.h"
#include "gui/reading/main_window.h"
#include "scripted_services.h"
#include "test_support.h"
#include "window_support.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QtTest>

using namespace testing;

namespace {
// The expected texts are joined with this explicit pair, so the comparisons do not depend on the
// line ending of the platform that runs the tests.
const QString crlf = QStringLiteral("\r\n");

// A file that cannot be opened gives a marker instead of an empty array, so a comparison fails
// with a telling value and a missing file is never mistaken for an empty one.
QByteArray readAll(const QString& path)
{
    // Opened without QIODevice::Text, since that flag would turn CR LF into LF and hide the bytes
    // under test.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return file.readAll();
}

// Six sections, two a page; section 1 carries the note given.
QList<FixtureRow> rowsWithNote(const QVariant& note)
{
    QList<FixtureRow> rows = simpleRows(6);
    rows[0].note = note;
    return rows;
}
}  // namespace

// Each test opens a window on a freshly written book, queues the replies the dialogs will give,
// triggers the menu entry, then checks the file on disk and the messages recorded in m_ui. QtTest
// runs init and cleanup around every data row as well, so no row sees the files or queued replies
// of another.
class TestExport : public QObject {
    Q_OBJECT

    std::unique_ptr<ScriptedServices> m_ui;
    ReadingWindow m_window;

    // An empty name gives the output folder itself, which the tests use to list what an export
    // left behind.
    QString outPath(const QString& name) const
    {
        return TestEnvironment::instance().workDir() + QStringLiteral("/out/") + name;
    }

    // The book must be on disk before the window opens. Without an argument the note is a null
    // QVariant, the case of a page that never had one.
    frmMain* openWindow(const QVariant& note = QVariant())
    {
        makeFixtureBook(workBookPath(), rowsWithNote(note));
        return m_window.open();
    }

    // What the file must hold for the page on the screen, composed here from its parts.
    QByteArray expectedFile(const QString& noteBlock) const
    {
        // With an empty noteBlock the page text is followed by two line breaks; with "Your Note:",
        // a break and "ab", the note comes between them. toLatin1 cannot represent characters
        // above U+00FF, so tests with such notes build their expectation themselves.
        return (m_window->windowTitle() + crlf + crlf + m_window->txtMain->text() + crlf + noteBlock + crlf).toLatin1();
    }

    void exportTo(const QString& path)
    {
        // The name has to be queued before the trigger, because the callers read the file as soon
        // as this method returns. With an empty queue the dialog counts as cancelled.
        m_ui->saveNames.enqueue(path);
        m_window->mnuFile[2]->trigger();
    }

private slots:
    void init()
    {
        m_ui = std::make_unique<ScriptedServices>();
        frmMain::setEndProgramHook([] {});
        TestEnvironment::instance().clearSettings();
        QDir(TestEnvironment::instance().workDir()).mkpath(QStringLiteral("out"));
    }
    void cleanup()
    {
        // The window goes before the services, the reverse of the order in which they were set up.
        m_window.reset();
        m_ui.reset();
        QDir(TestEnvironment::instance().workDir() + QStringLiteral("/out")).removeRecursively();
    }

    void composedContent_data()
    {
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("expected");
        const QString head = QStringLiteral("Caption") + crlf + crlf + QStringLiteral("Page text.") + crlf;
        QTest::newRow("empty note") << QString() << head + crlf;
        // A single blank counts as no note: a heading appears only from two characters on, so " "
        // and "x" both give the same text as an empty note.
        QTest::newRow("blank left by an emptied pane") << QStringLiteral(" ") << head + crlf;
        QTest::newRow("one character") << QStringLiteral("x") << head + crlf;
        QTest::newRow("two characters") << QStringLiteral("ab")
                                        << head + QStringLiteral("Your Note:") + crlf + QStringLiteral("ab") + crlf;
        QTest::newRow("note of several lines")
            << QStringLiteral("one") + crlf + QStringLiteral("two")
            << head + QStringLiteral("Your Note:") + crlf + QStringLiteral("one") + crlf + QStringLiteral("two") + crlf;
    }
    // Calls the composing function directly, without window or file, so a failure here points to
    // the text rules and not to dialogs or encoding.
    void composedContent()
    {
        QFETCH(QString, note);
        QFETCH(QString, expected);
        QCOMPARE(core::commands::composeExportText(QStringLiteral("Caption"), QStringLiteral("Page text."), note), expected);
    }

    void saveDialogSettings()
    {
        QVERIFY(openWindow());
        m_window->mnuFile[2]->trigger();  // cancelled: no name queued
        QCOMPARE(m_ui->saveDialogs.size(), 1);
        const platform::SaveDialogSettings& s = m_ui->saveDialogs.first();
        QCOMPARE(s.title, QStringLiteral("Save current page as text"));
        QCOMPARE(s.filter, QStringLiteral("Text File (*.txt)|*.txt"));
        QCOMPARE(s.initialFolder, QDir::homePath());
        // Together with the line before, this shows that the home folder Qt reports is the one of
        // the test environment.
        QCOMPARE(s.initialFolder, TestEnvironment::instance().home());
        QVERIFY(m_ui->messages.isEmpty());
        QVERIFY(!m_window->cdlPrint->CancelError);
        // A cancelled dialog must leave no file behind, not even an empty one.
        QVERIFY(QDir(outPath(QString())).isEmpty());
    }

    void pageWithoutNote()
    {
        QVERIFY(openWindow());
        QVERIFY(m_window->txtMain->text().startsWith(QStringLiteral("Section 1 body text.")));
        // The pane may hold one blank even without a note. That is still below the two characters
        // a note needs, so the expected block stays empty.
        QVERIFY(m_window->txtNote->text().size() <= 1);
        const QString path = outPath(QStringLiteral("page.txt"));
        exportTo(path);
        const QByteArray bytes = readAll(path);
        QCOMPARE(bytes, expectedFile(QString()));
        // The page text ends the file followed by two line breaks.
        QVERIFY(bytes.endsWith((m_window->txtMain->text() + crlf + crlf).toLatin1()));
        QVERIFY(m_ui->messages.isEmpty());
        QVERIFY(!m_window->cdlPrint->CancelError);
    }

    void noteRule_data()
    {
        QTest::addColumn<QString>("note");
        QTest::addColumn<bool>("exported");
        QTest::newRow("one character") << QStringLiteral("x") << false;
        QTest::newRow("two characters") << QStringLiteral("ab") << true;
        QTest::newRow("a sentence") << QStringLiteral("Read again at the Feast.") << true;
    }
    void noteRule()
    {
        QFETCH(QString, note);
        QFETCH(bool, exported);
        QVERIFY(openWindow(note));
        // Confirms that the note reached the pane; otherwise the "one character" row could pass
        // merely because no note was loaded.
        QCOMPARE(m_window->txtNote->text(), note);
        const QString path = outPath(QStringLiteral("note.txt"));
        exportTo(path);
        const QString block = exported ? QStringLiteral("Your Note:") + crlf + note : QString();
        QCOMPARE(readAll(path), expectedFile(block));
    }

    void overwriteExistingFile_data()
    {
        QTest::addColumn<platform::Answer>("answer");
        QTest::newRow("Yes replaces it") << platform::Answer::Yes;
        QTest::newRow("No keeps it") << platform::Answer::No;
    }
    void overwriteExistingFile()
    {
        QFETCH(platform::Answer, answer);
        QVERIFY(openWindow(QStringLiteral("my note")));
        const QString path = outPath(QStringLiteral("existing.txt"));
        // Longer than the export, so that a replacement that only overwrote the start shows.
        const QByteArray old = QByteArray(4000, 'o');
        writeFile(path, old);
        // Queued before the export, since the overwrite question comes up while the menu entry is
        // being handled.
        m_ui->answers.enqueue(answer);
        exportTo(path);
        QCOMPARE(m_ui->messages.size(), 1);
        QCOMPARE(m_ui->messages[0].text, QStringLiteral("File Exists. Overwrite it?"));
        QCOMPARE(m_ui->messages[0].title, QStringLiteral("Velathra"));
        QCOMPARE(m_ui->messages[0].icon, platform::Icon::Question);
        QCOMPARE(m_ui->messages[0].buttons, platform::Buttons::YesNo);
        if (answer == platform::Answer::Yes)
            QCOMPARE(readAll(path), expectedFile(QStringLiteral("Your Note:") + crlf + QStringLiteral("my note")));
        else
            QCOMPARE(readAll(path), old);
        QVERIFY(!m_window->cdlPrint->CancelError);
    }

    void nameWithoutExtensionIsKept()
    {
        QVERIFY(openWindow());
        const QString path = outPath(QStringLiteral("mypage"));
        exportTo(path);
        QCOMPARE(readAll(path), expectedFile(QString()));
        QVERIFY(!QFile::exists(path + QStringLiteral(".txt")));
        // The exact listing also catches a stray file under some other name, which the check for
        // ".txt" alone would miss.
        QCOMPARE(QDir(outPath(QString())).entryList(QDir::Files), QStringList{QStringLiteral("mypage")});
    }

    // A failed export is told, with the file and the reason: one that looked like a success
    // would lose the page the reader meant to keep.
    void folderThatCannotBeWrittenIsTold()
    {
        QVERIFY(openWindow());
        // A folder under a regular file cannot exist, whoever runs the test.
        const QString blocker = outPath(QStringLiteral("plain-file"));
        writeFile(blocker, "x");
        const QString path = blocker + QStringLiteral("/sub/page.txt");
        exportTo(path);
        QVERIFY(!QFile::exists(path));
        // Exactly one message: the failure itself, with no overwrite question before it.
        QCOMPARE(m_ui->messages.size(), 1);
        QCOMPARE(m_ui->messages[0].title, QStringLiteral("Velathra"));
        QCOMPARE(m_ui->messages[0].icon, platform::Icon::Exclamation);
        QVERIFY2(m_ui->messages[0].text.startsWith(QStringLiteral("The file could not be saved: ") + path),
                 qPrintable(m_ui->messages[0].text));
        QVERIFY(!m_window->cdlPrint->CancelError);
        // The regular file standing in the way must keep its content after the failed attempt.
        QCOMPARE(readAll(blocker), QByteArray("x"));
    }

    void westernCharactersAreSingleBytes()
    {
        // Apart from the e acute, the special characters here lie outside Latin-1 but inside
        // Windows-1252: the dash becomes 0x96, the quotation marks 0x93 and 0x94, the euro sign
        // 0x80. Hence the literal bytes below instead of expectedFile.
        const QString note = QStringLiteral("caf\u00e9 \u2013 \u201cquoted\u201d \u20ac");
        QVERIFY(openWindow(note));
        const QString path = outPath(QStringLiteral("western.txt"));
        exportTo(path);
        const QByteArray bytes = readAll(path);
        QVERIFY(bytes.endsWith(QByteArray("Your Note:\r\ncaf\xE9 \x96 \x93quoted\x94 \x80\r\n")));
        // A byte-order mark belongs only to the UTF-8 form, so text that fits the code page must
        // start without one.
        QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));
    }

    void characterOutsideTheCodePageIsKept()
    {
        const QString note = QStringLiteral("Prayer \u2126 and \u263A and \u4E00");
        QVERIFY(openWindow(note));
        const QString path = outPath(QStringLiteral("unicode.txt"));
        exportTo(path);
        const QByteArray bytes = readAll(path);
        // The whole file is then UTF-8 after a byte-order mark, nothing replaced by a question mark.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        // Skips the three bytes of the mark, so that only the text itself is compared.
        const QString text = QString::fromUtf8(bytes.mid(3));
        QCOMPARE(text, m_window->windowTitle() + crlf + crlf + m_window->txtMain->text() + crlf +
                           QStringLiteral("Your Note:") + crlf + note + crlf);
    }

    void encodingOfTheWholeText()
    {
        // All three characters fit the code page, one byte each: U+00E9 becomes 0xE9 and U+2122
        // becomes 0x99.
        QCOMPARE(core::commands::encodeTextFile(QStringLiteral("a\u00e9\u2122")), QByteArray("a\xE9\x99"));
        // One character outside the code page switches the whole text to UTF-8, where U+0100 takes
        // the bytes C4 80. The literal is split because "a" is a hex digit and would otherwise be
        // read as part of the \xBF escape.
        QCOMPARE(core::commands::encodeTextFile(QStringLiteral("a\u0100")), QByteArray("\xEF\xBB\xBF" "a\xC4\x80"));
        // The five unused bytes of the code page hold no character: such characters need UTF-8.
        QCOMPARE(core::commands::encodeTextFile(QStringLiteral("\u0081")), QByteArray("\xEF\xBB\xBF\xC2\x81"));
    }
};

// The moc output is included below because a Q_OBJECT class defined in a .cpp file needs its
// meta-object code in the same translation unit.
VELATHRA_TEST_MAIN(TestExport)
#include "tst_export.moc"
