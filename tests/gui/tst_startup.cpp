// The program's start as the reader starts it: the splash painted before the main window loads,
// the first page composed, the splash gone; a book that cannot be opened ends the start with
// its message and leaves the file as it was.

#include "core/book_location.h"
#include "core/book_database.h"
#include "core/reader_settings.h"
#include "gui/app/startup.h"
#include "gui/platform/text_box.h"
#include "gui/reading/main_window.h"
#include "scripted_services.h"
#include "window_support.h"
#include "test_support.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QtTest>

#include <memory>
#include <sqlite3.h>

using namespace testing;

namespace {

// Records, in order, the windows that were painted and the main window's first show.
class StartWatcher : public QObject {
public:
    QStringList events;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && widget->isWindow()) {
            if (event->type() == QEvent::Paint && !events.contains(QStringLiteral("paint ") + widget->objectName()))
                events << QStringLiteral("paint ") + widget->objectName();
            if (event->type() == QEvent::Show && widget->objectName() == QLatin1String("frmMain"))
                events << QStringLiteral("show frmMain");
        }
        return false;
    }
};

// The name under which the search list finds the book of the working folder.
QString foundBook()
{
    const std::optional<core::FoundBook> found = core::findDatabase();
    return found ? found->path : QString();
}

// The bytes of a book file made by these statements.
QByteArray bookBytes(const char* sql)
{
    const QString path = TestEnvironment::instance().root() + QStringLiteral("/made.mdb");
    QFile::remove(path);
    sqlite3* db = nullptr;
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK
        || sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        qFatal("cannot make the book: %s", sqlite3_errmsg(db));
    sqlite3_close(db);
    return fileBytes(path);
}

}  // namespace

class TestStartup : public QObject {
    Q_OBJECT

    std::unique_ptr<ScriptedServices> m_ui;
    bool m_ended = false;

    // Ends a program started by app::startProgram as the reader would, by closing its window.
    void closeProgram()
    {
        if (QPointer<frmMain> main = frmMain::instance()) {
            main->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(!main);
        }
    }

private slots:
    void initTestCase()
    {
        frmMain::setEndProgramHook([this] { m_ended = true; });
        qApp->setQuitOnLastWindowClosed(false);
    }
    void init()
    {
        m_ui = std::make_unique<ScriptedServices>();
        m_ended = false;
        TestEnvironment::instance().clearSettings();
        makeFixtureBook(workBookPath(), simpleRows(12));
        testing::resetProgramState();
    }
    void cleanup()
    {
        closeProgram();
        m_ui.reset();
    }

    void splashIsPaintedBeforeTheMainWindowAndGoneAfter()
    {
        StartWatcher watcher;
        qApp->installEventFilter(&watcher);
        const bool started = app::startProgram();
        qApp->removeEventFilter(&watcher);
        QVERIFY(started);
        QVERIFY(m_ui->messages.isEmpty());

        const qsizetype splash = watcher.events.indexOf(QStringLiteral("paint frmSplash"));
        const qsizetype shown = watcher.events.indexOf(QStringLiteral("show frmMain"));
        QVERIFY2(splash >= 0, qPrintable(watcher.events.join(QStringLiteral(", "))));
        QVERIFY(shown > splash);

        frmMain* main = frmMain::instance();
        QVERIFY(main);
        QVERIFY(main->isVisible());
        QVERIFY(main->txtMain->text().startsWith(QStringLiteral("Section 1 body text.")));
        QCOMPARE(main->records().field(QStringLiteral("ID")).toInt(), 1);

        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (QWidget* w : QApplication::topLevelWidgets())
            QVERIFY2(w->objectName() != QLatin1String("frmSplash"), "the splash window is still there");
    }

    // The start ends with the engine's own words for what is wrong with the file.
    void badBookIsRefusedAsTheLoadRefusesIt_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("not a database") << QByteArray("plain text, not a book");
        QTest::newRow("empty file") << QByteArray();
        QByteArray header("SQLite format 3");
        header.append('\0');
        header.append(QByteArray(84, '\x7f'));
        QTest::newRow("a header and nothing else") << header;
        // Refused by what they hold, at once: the splash does not wait on an endless view.
        QTest::newRow("no rows") << bookBytes("CREATE TABLE tblMain (ID INTEGER, roman TEXT, page INTEGER, body TEXT, "
                                              "note TEXT)");
        QTest::newRow("tblMain a view over an endless query")
            << bookBytes("CREATE VIEW tblMain AS WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) "
                         "SELECT x AS ID, '' AS roman, 1 AS page, 'b' AS body, NULL AS note FROM c");
    }
    void badBookIsRefusedAsTheLoadRefusesIt()
    {
        QFETCH(QByteArray, bytes);
        writeFile(workBookPath(), bytes);

        QString direct;
        QVERIFY(!core::BookDatabase::open(workBookPath(), &direct));
        QVERIFY(!direct.isEmpty());

        QVERIFY(!app::startProgram());
        QVERIFY(!frmMain::instance());
        QCOMPARE(m_ui->messages.size(), 1);
        QCOMPARE(m_ui->messages[0].text, QStringLiteral("Unable to open the book database: ") + foundBook()
                                             + QStringLiteral("\r\n\r\n") + direct);
        QCOMPARE(m_ui->messages[0].title, QStringLiteral("Velathra"));
        QCOMPARE(m_ui->messages[0].icon, platform::Icon::Critical);
        QCOMPARE(fileBytes(workBookPath()), bytes);
        QVERIFY(!QFile::exists(TestEnvironment::instance().settingsFile()));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (QWidget* w : QApplication::topLevelWidgets())
            QVERIFY2(w->objectName() != QLatin1String("frmSplash"), "the splash window is still there");
    }

    // A damage that only the check of the whole file finds (the sample book cut within its last
    // page) comes to light once the first page is on the screen: the same refusal, the window
    // goes, the program ends, and nothing is written, neither the book nor the settings.
    void damageFoundAfterTheFirstPageIsRefusedAsWell()
    {
        copySampleBook(workBookPath());
        QVERIFY(QFile::resize(workBookPath(), 131000));
        const QByteArray bytes = fileBytes(workBookPath());
        QString direct;
        {
            const auto book = core::BookDatabase::open(workBookPath(), &direct);
            QVERIFY2(book, qPrintable(direct));
            QVERIFY(!book->checkWhole(&direct));
        }

        QVERIFY(app::startProgram());
        QPointer<frmMain> main = frmMain::instance();
        QVERIFY(main);
        QVERIFY(main->isVisible());
        QVERIFY(!main->txtMain->text().isEmpty());
        QVERIFY(m_ui->messages.isEmpty());
        QTRY_VERIFY(m_ended);
        QCOMPARE(m_ui->messages.size(), 1);
        QCOMPARE(m_ui->messages[0].text, QStringLiteral("Unable to open the book database: ") + foundBook()
                                             + QStringLiteral("\r\n\r\n") + direct);
        QCOMPARE(m_ui->messages[0].title, QStringLiteral("Velathra"));
        QCOMPARE(m_ui->messages[0].icon, platform::Icon::Critical);
        QVERIFY(!main->isVisible());
        QCOMPARE(fileBytes(workBookPath()), bytes);
        QVERIFY(!QFile::exists(TestEnvironment::instance().settingsFile()));
    }
};

VELATHRA_TEST_MAIN(TestStartup)
#include "tst_startup.moc"
