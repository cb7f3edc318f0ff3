// Qt's printing comes from the print support library, which the program loads the first time
// it prints: a reading window that has printed nothing has not loaded it; a library that cannot
// be loaded is named to the reader and nothing is printed; the library found beside the program
// then prints the page.

#include "gui/platform/print_support.h"
#include "gui/reading/main_window.h"
#include "scripted_services.h"
#include "test_support.h"
#include "window_support.h"

#include <QAction>
#include <QFile>
#include <QtTest>

using namespace testing;

namespace {
bool printSupportMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libvelathra-print.so");
}
}  // namespace

class TestPrintSupport : public QObject {
    Q_OBJECT

    std::unique_ptr<ScriptedServices> m_ui;
    ReadingWindow m_window;

    frmMain* openWindow()
    {
        makeFixtureBook(workBookPath(), simpleRows(12));
        return m_window.open(ReadingWindow::Wait::Active);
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
        platform::setPrintSupportLibrary(QString());
    }

    // Runs first, while nothing has loaded the library.
    void libraryThatCannotBeLoadedIsNamed_data()
    {
        QTest::addColumn<QString>("library");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << QStringLiteral("missing.so") << QStringLiteral("was not found");
        QTest::newRow("not a library") << QStringLiteral("garbage.so") << QStringLiteral("garbage.so");
    }
    void libraryThatCannotBeLoadedIsNamed()
    {
        QFETCH(QString, library);
        QFETCH(QString, reason);
        QFile garbage(workFile(QStringLiteral("garbage.so")));
        QVERIFY(garbage.open(QIODevice::WriteOnly));
        garbage.write("not a shared library");
        garbage.close();
        platform::setPrintSupportLibrary(workFile(library));

        QVERIFY(openWindow());
        QVERIFY(!printSupportMapped());
        const QString pdf = workFile(QStringLiteral("unavailable.pdf"));
        QFile::remove(pdf);
        m_ui->printAnswers.enqueue({true, 1, pdf});
        m_window->mnuFile[0]->trigger();
        // No print dialog and nothing printed: the reader is told why.
        QCOMPARE(m_ui->printDialogs, 0);
        QVERIFY(!QFile::exists(pdf));
        QCOMPARE(m_ui->messages.size(), 1);
        QVERIFY2(m_ui->messages[0].text.startsWith(QStringLiteral("Printing is not available: ")),
                 qPrintable(m_ui->messages[0].text));
        QVERIFY2(m_ui->messages[0].text.contains(reason), qPrintable(m_ui->messages[0].text));
        QCOMPARE(m_ui->messages[0].icon, platform::Icon::Exclamation);
        QCOMPARE(m_ui->messages[0].title, QStringLiteral("Velathra"));
        QVERIFY(!platform::printSupport());
        QVERIFY(!printSupportMapped());

        // The preview is refused the same way.
        m_ui->messages.clear();
        m_window->findChild<QAction*>(QStringLiteral("mnuPrintPreview"))->trigger();
        QCOMPARE(m_ui->previewTitles.size(), 0);
        QCOMPARE(m_ui->messages.size(), 1);
        QVERIFY(m_ui->messages[0].text.startsWith(QStringLiteral("Printing is not available: ")));
    }

    void libraryIsLoadedWhenThePageIsFirstPrinted()
    {
        QVERIFY(openWindow());
        QVERIFY(!printSupportMapped());
        const QString pdf = workFile(QStringLiteral("loaded.pdf"));
        QFile::remove(pdf);
        m_ui->printAnswers.enqueue({true, 1, pdf});
        m_window->mnuFile[0]->trigger();
        QCOMPARE(m_ui->printDialogs, 1);
        QCOMPARE(pdfPageCount(pdf), 1);
        QVERIFY(m_ui->messages.isEmpty());
        QVERIFY(printSupportMapped());
    }
};

VELATHRA_TEST_MAIN(TestPrintSupport)
#include "tst_print_support.moc"
