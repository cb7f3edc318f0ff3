// The print preview: its pages against the sheets "&Print" puts into a PDF file (rasterised with
// pdftoppm), for the page of the main window and for the Feast writings of step 5; printing from
// the preview with the copies rule; the preview window's page and zoom buttons and its print
// button; the place of the Feast wizard's "Pre&view" button.

#include "gui/commands/printing.h"
#include "core/reader_settings.h"
#include "gui/feast/frmFeast.h"
#include "gui/platform/common_dialog.h"
#include "gui/platform/data_control.h"
#include "gui/platform/print_preview_dialog.h"
#include "gui/reading/main_window.h"
#include "scripted_services.h"
#include "test_support.h"
#include "window_support.h"

#include <QAction>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QtTest>

using namespace testing;

namespace {

constexpr int kDpi = 100;

// The pages of a PDF file as pdftoppm draws them at kDpi.
QList<QImage> rasterise(const QString& pdf)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    const QString prefix = pdf + QStringLiteral(".page");
    QProcess run;
    run.start(program, {QStringLiteral("-r"), QString::number(kDpi), QStringLiteral("-gray"), QStringLiteral("-png"),
                        pdf, prefix});
    if (!run.waitForFinished(60000) || run.exitCode() != 0)
        return {};
    const QFileInfo info(prefix);
    QStringList files = QDir(info.path()).entryList({info.fileName() + QStringLiteral("-*.png")}, QDir::Files,
                                                    QDir::Name);
    QList<QImage> pages;
    for (const QString& f : std::as_const(files)) {
        pages << QImage(info.path() + QLatin1Char('/') + f);
        QFile::remove(info.path() + QLatin1Char('/') + f);
    }
    return pages;
}

// The share of ink (pixels darker than middle grey) in an image.
double ink(const QImage& image)
{
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    qint64 dark = 0;
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* line = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x)
            dark += line[x] < 128;
    }
    return double(dark) / (double(grey.width()) * grey.height());
}

// The share of pixels that differ by more than a quarter of the grey scale, both images taken at
// a quarter of their resolution (25 dpi), so that where the two renderers put the edges of a
// letter does not count, and a line of text more or less, or moved by a line, does. The outline
// the preview draws around the sheet, in its last pixels, is left out.
double difference(const QImage& a, const QImage& b)
{
    constexpr int kFactor = 4;
    if (qAbs(a.width() - b.width()) > 2 || qAbs(a.height() - b.height()) > 2)
        return 1.0;
    const QSize size((qMin(a.width(), b.width()) - 4) / kFactor, (qMin(a.height(), b.height()) - 4) / kFactor);
    if (size.isEmpty())
        return 1.0;
    const auto reduced = [&size](const QImage& image) {
        return image.convertToFormat(QImage::Format_Grayscale8)
            .copy(0, 0, size.width() * kFactor, size.height() * kFactor)
            .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    };
    const QImage x = reduced(a);
    const QImage y = reduced(b);
    qint64 differing = 0;
    for (int row = 0; row < size.height(); ++row) {
        const uchar* p = x.constScanLine(row);
        const uchar* q = y.constScanLine(row);
        for (int col = 0; col < size.width(); ++col)
            differing += qAbs(int(p[col]) - int(q[col])) > 64;
    }
    return double(differing) / (double(size.width()) * size.height());
}

// Pages that show the same sheet differ in fewer pixels than this (some 0.02 % do); a sheet
// without its short citation line differs in twice as many, another page of text in a hundred
// times as many.
constexpr double kSameSheet = 0.0006;

QString pdftoppmMissing()
{
    return QStringLiteral("pdftoppm (Debian's poppler-utils) is not installed: the preview cannot be compared "
                          "with the printed PDF");
}

}  // namespace

class TestPrintPreview : public ReadingWindowTest {
    Q_OBJECT

    frmMain* openMain(int sectionsPerPage = 4)
    {
        copySampleBook(workBookPath());
        return m_window.open(ReadingWindow::Wait::Nothing, [sectionsPerPage] {
            core::readerSettings().editDisplay([&](core::DisplaySettings& d) { d.ParagraphsPerPage = qint16(sectionsPerPage); });
        });
    }

    frmFeast* openWizard()
    {
        m_window->showFeastWizard();
        return qobject_cast<frmFeast*>(m_window->openWindow(QStringLiteral("frmFeast")));
    }

    static bool havePdftoppm() { return !QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty(); }

private slots:
    void init()
    {
        ReadingWindowTest::init();
        m_ui->previewDpi = kDpi;
    }

    void previewOfThePageIsThePrintedSheet_data()
    {
        QTest::addColumn<int>("sectionsPerPage");
        QTest::newRow("a page that fits") << 2;
        QTest::newRow("a page cut by the print box") << 10;
    }
    void previewOfThePageIsThePrintedSheet()
    {
        QFETCH(int, sectionsPerPage);
        if (!havePdftoppm())
            QSKIP(qPrintable(pdftoppmMissing()));
        QVERIFY(openMain(sectionsPerPage));
        QCOMPARE(m_window->mnuPrintPreview->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P));
        const QString pdf = workFile(QStringLiteral("page.pdf"));
        QFile::remove(pdf);
        m_ui->printAnswers.enqueue({true, 1, pdf});
        m_window->mnuFile[0]->trigger();
        const QList<QImage> printed = rasterise(pdf);
        QCOMPARE(printed.size(), 1);
        QVERIFY(ink(printed[0]) > 0.005);

        m_window->mnuPrintPreview->trigger();
        QCOMPARE(m_ui->previewTitles, QStringList{QStringLiteral("Print Preview")});
        QCOMPARE(m_ui->previewPages.size(), 1);
        const double same = difference(m_ui->previewPages[0], printed[0]);
        QVERIFY2(same < kSameSheet, qPrintable(QString::number(same)));
        // Nothing was printed by the preview itself.
        QCOMPARE(m_ui->printDialogs, 1);

        // The next page's preview is another sheet: the comparison tells them apart.
        emit m_window->datMain->moveNextRequested();
        m_window->mnuPrintPreview->trigger();
        QCOMPARE(m_ui->previewPages.size(), 1);
        const double other = difference(m_ui->previewPages[0], printed[0]);
        QVERIFY2(other > 10 * kSameSheet, qPrintable(QString::number(other)));
    }

    void printedFromThePreviewByTheCopiesRule_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::addColumn<int>("copies");
        QTest::newRow("one copy") << true << 1;
        QTest::newRow("two copies, two sheets in a file") << true << 2;
        QTest::newRow("print dialog cancelled") << false << 3;
    }
    void printedFromThePreviewByTheCopiesRule()
    {
        QFETCH(bool, accept);
        QFETCH(int, copies);
        QVERIFY(openMain());
        const QString pdf = workFile(QStringLiteral("from-preview.pdf"));
        QFile::remove(pdf);
        m_ui->printFromPreview = true;
        m_ui->printAnswers.enqueue({accept, copies, pdf});
        m_window->mnuPrintPreview->trigger();
        QCOMPARE(m_ui->previewPages.size(), 1);
        QCOMPARE(m_ui->printDialogs, 1);
        if (!accept) {
            QVERIFY(!QFile::exists(pdf));
            QCOMPARE(m_window->cdlPrint->Copies, 1);
            return;
        }
        QCOMPARE(pdfPageCount(pdf), copies);
        // As after "&Print", the next print dialog starts with the copies chosen.
        QCOMPARE(m_window->cdlPrint->Copies, copies);
        QCOMPARE(commands::PrintCopies, copies);
    }

    void feastPreviewShowsOneSheetPerWriting()
    {
        if (!havePdftoppm())
            QSKIP(qPrintable(pdftoppmMissing()));
        QVERIFY(openMain());
        frmFeast* wizard = openWizard();
        QVERIFY(wizard);
        QStringList longer;
        for (int i = 1; i <= 80; ++i)
            longer << QStringLiteral("Line %1 of a writing longer than the print box.").arg(i);
        wizard->FeastWritings = {QStringLiteral("Community  -  The Feast of Light\r\n\r\n1  A short one.\r\n\r\nVelathra p.1"),
                                 longer.join(QStringLiteral("\r\n")),
                                 QStringLiteral("Community  -  The Feast of Light\r\n\r\n2  Another.\r\n\r\nVelathra p.2")};
        const QString pdf = workFile(QStringLiteral("feast.pdf"));
        const QStringList files = {pdf, workFile(QStringLiteral("feast-2.pdf")), workFile(QStringLiteral("feast-3.pdf"))};
        for (const QString& f : files)
            QFile::remove(f);
        m_ui->printAnswers.enqueue({true, 1, pdf});
        wizard->cmdOutput[0]->click();
        QList<QImage> printed;
        for (const QString& f : files) {
            const QList<QImage> pages = rasterise(f);
            QCOMPARE(pages.size(), 1);
            printed << pages[0];
        }

        wizard->cmdPreview->click();
        QCOMPARE(m_ui->previewPages.size(), 3);
        for (int k = 0; k < 3; ++k) {
            const double same = difference(m_ui->previewPages[k], printed[k]);
            QVERIFY2(same < kSameSheet, qPrintable(QStringLiteral("writing %1: %2").arg(k + 1).arg(same)));
        }
        const double other = difference(m_ui->previewPages[0], printed[1]);
        QVERIFY2(other > 10 * kSameSheet, qPrintable(QString::number(other)));
        QVERIFY(wizard->isVisible());
    }

    void feastPreviewButtonHasAPlaceOfItsOwn()
    {
        QVERIFY(openMain());
        frmFeast* wizard = openWizard();
        QVERIFY(wizard);
        QCOMPARE(wizard->cmdPreview->text(), QStringLiteral("Pre&view"));
        QCOMPARE(wizard->cmdPreview->parentWidget(), wizard->famFeast[4]);
        const QRect panel = wizard->famFeast[4]->rect();
        QVERIFY(panel.contains(wizard->cmdPreview->geometry()));
        for (QWidget* other : wizard->famFeast[4]->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (other != wizard->cmdPreview)
                QVERIFY2(!other->geometry().intersects(wizard->cmdPreview->geometry()), qPrintable(other->objectName()));
        }
        // In the tab order of the screen: right after "&Save to Disk", before the "<< Previous" and
        // "&Cancel" of the panel's bottom row.
        auto nextTabStop = [](QWidget* from) {
            QWidget* w = from->nextInFocusChain();
            while (w != from && !(w->focusPolicy() & Qt::TabFocus))
                w = w->nextInFocusChain();
            return w;
        };
        QCOMPARE(nextTabStop(wizard->cmdOutput[1]), wizard->cmdPreview);
        QCOMPARE(nextTabStop(wizard->cmdPreview), wizard->cmdPrevious[3]);
    }

    void previewWindowPagesZoomAndPrint()
    {
        const QString pdf = workFile(QStringLiteral("window.pdf"));
        QFile::remove(pdf);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        const QStringList texts = {QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")};
        int printedCalls = 0;
        platform::PrintPreviewDialog dialog(nullptr, printer, QStringLiteral("Print Preview"),
                                            [&](QPrinter& p, bool printing) {
                                                printedCalls += printing;
                                                return commands::paintSheets(p, texts);
                                            });
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Print Preview"));
        // Qt's preview widget, as the print support made it.
        auto* preview = qobject_cast<QPrintPreviewWidget*>(dialog.preview);
        QVERIFY(preview);
        QCOMPARE(preview->pageCount(), 3);
        QCOMPARE(dialog.lblPage->text(), QStringLiteral("Page 1 of 3"));
        QVERIFY(!dialog.cmdPrevious->isEnabled());
        dialog.cmdNext->click();
        QCOMPARE(dialog.lblPage->text(), QStringLiteral("Page 2 of 3"));
        dialog.cmdLast->click();
        QCOMPARE(preview->currentPage(), 3);
        QVERIFY(!dialog.cmdNext->isEnabled());
        dialog.cmdFirst->click();
        QCOMPARE(preview->currentPage(), 1);
        const qreal fitted = preview->zoomFactor();
        dialog.cmdZoomIn->click();
        QVERIFY(preview->zoomFactor() > fitted);
        dialog.cmdZoomOut->click();
        dialog.cmdZoomOut->click();
        QVERIFY(preview->zoomFactor() < fitted);

        // Print: a cancelled print dialog keeps the window; an accepted one prints and closes it.
        m_ui->printAnswers.enqueue({false, 1, pdf});
        dialog.cmdPrint->click();
        QVERIFY(dialog.isVisible());
        QVERIFY(!dialog.printed());
        QCOMPARE(printedCalls, 0);
        m_ui->printAnswers.enqueue({true, 1, pdf});
        dialog.cmdPrint->click();
        QCOMPARE(printedCalls, 1);
        QVERIFY(dialog.printed());
        QVERIFY(!dialog.isVisible());
        QCOMPARE(pdfPageCount(pdf), 3);
    }
};

VELATHRA_TEST_MAIN(TestPrintPreview)
#include "tst_print_preview.moc"
