// Printing the page: the print text and its last line, the print box that keeps only what fits,
// one page per copy, and the print command of the File menu with its dialog.

#include "core/commands/page_export.h"
#include "gui/commands/printing.h"
#include "core/reader_settings.h"
#include "core/settings.h"
#include "gui/platform/common_dialog.h"
#include "gui/platform/text_box.h"
#include "gui/reading/main_window.h"
#include "scripted_services.h"
#include "test_support.h"
#include "window_support.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QPrinter>
#include <QtTest>

using namespace testing;

namespace {
// Checks printing on two levels. Some tests call the text, layout and printer functions directly;
// others open a reading window on a fixture book and run the print command. Those queue an answer
// in the scripted services before they trigger the command, then compare the dialog count and the
// PDF file left behind. The services and the window are made anew around each test, so no queued
// answer carries over.
const QString crlf = QStringLiteral("\r\n");

// The separator stands between lines and not after the last, so a count of 400 gives no empty line
// at the end.
QString numberedLines(int count)
{
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << QStringLiteral("Line %1").arg(i);
    return lines.join(crlf);
}
}  // namespace

class TestPrint : public QObject {
    Q_OBJECT

    std::unique_ptr<ScriptedServices> m_ui;
    // Declared after the services, so it is destroyed before them, the order cleanup() also keeps.
    ReadingWindow m_window;

    // Qt matches a window's shortcuts only while that window is active, which the Ctrl+P test
    // depends on.
    frmMain* openWindow() { return m_window.open(ReadingWindow::Wait::Active); }

    // A QPrinter can be neither copied nor moved, so the prepared one is handed over by pointer.
    static std::unique_ptr<QPrinter> pdfPrinter(const QString& path, int copies)
    {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(path);
        printer->setCopyCount(copies);
        return printer;
    }

private slots:
    void init()
    {
        m_ui = std::make_unique<ScriptedServices>();
        frmMain::setEndProgramHook([] {});
        TestEnvironment::instance().clearSettings();
        testing::resetProgramState();
    }
    void cleanup()
    {
        m_window.reset();
        m_ui.reset();
    }

    void printTextEndsWithTheBookAndThePage_data()
    {
        // The page is a QVariant because a record field arrives as one; an int, a 64-bit integer
        // and a text must all come out as the plain number.
        QTest::addColumn<QVariant>("page");
        QTest::addColumn<QString>("lastLine");
        QTest::newRow("page 12") << QVariant(12) << QStringLiteral("Velathra p.12");
        QTest::newRow("page 320") << QVariant(qint64(320)) << QStringLiteral("Velathra p.320");
        QTest::newRow("page held as text") << QVariant(QStringLiteral("7")) << QStringLiteral("Velathra p.7");
    }
    void printTextEndsWithTheBookAndThePage()
    {
        QFETCH(QVariant, page);
        QFETCH(QString, lastLine);
        const QString pageText = QStringLiteral("First section.") + crlf + crlf + QStringLiteral("Second.") + crlf + crlf;
        // The text keeps its own two trailing line breaks and gets two more, so four breaks stand
        // before the last line.
        QCOMPARE(core::commands::composePrintText(pageText, page), pageText + crlf + crlf + lastLine);
    }

    void shortPagePrintsTheLastLineBelowTheText()
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(workFile(QStringLiteral("layout.pdf")));
        const QString text = core::commands::composePrintText(QStringLiteral("Short page.") + crlf + crlf, 3);
        const QStringList lines = commands::layOutPrintBox(text, &printer);
        // Four line breaks between the two texts make three empty lines, five lines in all.
        QCOMPARE(lines, (QStringList{QStringLiteral("Short page."), QString(), QString(), QString(),
                                     QStringLiteral("Velathra p.3")}));
    }

    void longLinesWrapAtTheBoxWidth()
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(workFile(QStringLiteral("wrap.pdf")));
        QStringList words;
        // The words are numbered so that a lost or repeated one changes the joined text, and they
        // hold no line break, so every break comes from wrapping.
        for (int i = 0; i < 120; ++i)
            words << QStringLiteral("word%1").arg(i);
        const QString paragraph = words.join(QLatin1Char(' '));
        const QStringList lines = commands::layOutPrintBox(paragraph, &printer);
        QVERIFY(lines.size() > 3);
        // Every line fits the width of the box in the print font.
        const QFontMetricsF metrics(QFont(commands::printFont(), &printer), &printer);
        // The box width is in 1440ths of an inch: 2880 would be 2 inches, or 2400 dots at 1200
        // dpi.
        const double width = commands::kPrintBoxWidth / 1440.0 * printer.logicalDpiX();
        for (const QString& line : lines)
            QVERIFY2(metrics.horizontalAdvance(line.trimmed()) <= width, qPrintable(line));
        // Nothing is lost or doubled while the text fits.
        QCOMPARE(lines.join(QString()).remove(QLatin1Char(' ')), QString(paragraph).remove(QLatin1Char(' ')));
    }

    void pageLongerThanTheBoxPrintsOnlyWhatFits()
    {
        const QString path = workFile(QStringLiteral("long.pdf"));
        auto printer = pdfPrinter(path, 1);
        const QString text = numberedLines(400);
        const QStringList lines = commands::layOutPrintBox(text, printer.get());
        // 5.625 inches of bold 11.25 points hold some thirty lines, far fewer than four hundred.
        QVERIFY(lines.size() > 20);
        QVERIFY(lines.size() < 60);
        QCOMPARE(lines.first(), QStringLiteral("Line 1"));
        QCOMPARE(lines.last(), QStringLiteral("Line %1").arg(lines.size()));

        // The overflow must not run on to a second page.
        QVERIFY(commands::PrintText(*printer, text, 1, nullptr));
        QCOMPARE(pdfPageCount(path), 1);
    }

    void copiesArePrintedAsPages_data()
    {
        QTest::addColumn<int>("copies");
        QTest::newRow("one copy") << 1;
        QTest::newRow("two copies") << 2;
    }
    void copiesArePrintedAsPages()
    {
        QFETCH(int, copies);
        makeFixtureBook(workBookPath(), simpleRows(12));
        QVERIFY(openWindow());
        const QString path = workFile(QStringLiteral("copies%1.pdf").arg(copies));
        // A file left by an earlier run could otherwise satisfy the page count.
        QFile::remove(path);
        m_ui->printAnswers.enqueue({true, copies, path});
        m_window->mnuFile[0]->trigger();
        QCOMPARE(m_ui->printDialogs, 1);
        QCOMPARE(commands::PrintCopies, copies);
        QCOMPARE(pdfPageCount(path), copies);
        QVERIFY(m_ui->messages.isEmpty());
    }

    void cancelledPrintDialogPrintsNothing()
    {
        makeFixtureBook(workBookPath(), simpleRows(12));
        QVERIFY(openWindow());
        const QString path = workFile(QStringLiteral("cancelled.pdf"));
        QFile::remove(path);
        // The refused answer still carries a path, so the missing file shows that the refusal was
        // obeyed.
        m_ui->printAnswers.enqueue({false, 1, path});
        m_window->mnuFile[0]->trigger();
        QCOMPARE(m_ui->printDialogs, 1);
        QVERIFY(!QFile::exists(path));
        QVERIFY(m_ui->messages.isEmpty());
        QVERIFY(!m_window->cdlPrint->CancelError);
    }

    void printCommandPrintsThePageAndItsLastLine()
    {
        makeFixtureBook(workBookPath(), simpleRows(12));
        QVERIFY(openWindow());
        // Moves the current record; the text box and the page field read below must both follow it
        // to section 5.
        m_window->records().FindFirst(QStringLiteral("ID = 5"));
        // Section 5 begins on page 3 (two sections a page).
        QCOMPARE(m_window->records().field(QStringLiteral("page")).toInt(), 3);
        // The PDF is checked only for its page count, so the wording is checked on text composed
        // here from the window's own box and field.
        const QString text =
            core::commands::composePrintText(m_window->txtMain->text(), m_window->records().field(QStringLiteral("page")));
        QVERIFY(text.endsWith(crlf + crlf + QStringLiteral("Velathra p.3")));
        QVERIFY(text.startsWith(QStringLiteral("Section 5 body text.")));

        const QString path = workFile(QStringLiteral("command.pdf"));
        m_ui->printAnswers.enqueue({true, 1, path});
        // Sent to the text box rather than triggered on the menu, so the shortcut must work from
        // where the reader's focus is.
        QTest::keyClick(m_window->txtMain, Qt::Key_P, Qt::ControlModifier);
        QCOMPARE(m_ui->printDialogs, 1);
        QCOMPARE(pdfPageCount(path), 1);
        // The print window exists only while it prints.
        QVERIFY(!m_window->findChild<QWidget*>(QStringLiteral("frmPrint")));
    }

    void printerIsSetUpPortraitWithTheChosenCopies()
    {
        makeFixtureBook(workBookPath(), simpleRows(4));
        QVERIFY(openWindow());
        m_window->cdlPrint->Copies = 3;
        QPrinter printer;
        // Starts from landscape because a new printer is normally portrait already, and the check
        // would then pass without SetupPrinter doing anything.
        printer.setPageOrientation(QPageLayout::Landscape);
        commands::SetupPrinter(printer, m_window->cdlPrint->Copies);
        QCOMPARE(printer.pageLayout().orientation(), QPageLayout::Portrait);
        QCOMPARE(printer.copyCount(), 3);
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so its generated moc code has to be included
// here as well.
VELATHRA_TEST_MAIN(TestPrint)
#include "tst_print.moc"
