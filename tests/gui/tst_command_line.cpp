// The program's start from the command line: --help, --version and refused command lines as
// processes of their own, without a display; a book named on the command line (a book of this
// program, one in the Access format, a missing and a refused file) instead of the search list's;
// and a book dropped onto the window, opened once the reader said yes, in the same run.

#include "access_fixtures.h"
#include "core/book_location.h"
#include "core/text.h"
#include "gui/app/command_line.h"
#include "gui/app/startup.h"
#include "gui/platform/text_box.h"
#include "gui/reading/main_window.h"
#include "scripted_services.h"
#include "test_support.h"
#include "window_support.h"

#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QProcess>
#include <QTimer>
#include <QUrl>
#include <QtTest>

using namespace testing;

namespace {

const QString kCrLf = QStringLiteral("\r\n");

QString elsewhere(const QString& name)
{
    const QString folder = TestEnvironment::instance().root() + QStringLiteral("/elsewhere");
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + name;
}

// Rows whose bodies say which book they are.
QList<FixtureRow> namedRows(const QString& book)
{
    QList<FixtureRow> rows = simpleRows(8);
    for (FixtureRow& row : rows)
        row.body = book + QStringLiteral(" section ") + row.id.toString() + QLatin1Char('.');
    return rows;
}

}  // namespace

class TestCommandLine : public ReadingWindowTest {
    Q_OBJECT

private slots:
    void init() { ReadingWindowTest::init(); }
    void cleanup()
    {
        core::setGivenBook(QString());
        closeOtherWindows(m_window.get());
        ReadingWindowTest::cleanup();
    }

    // The program itself, with no display at all and the X platform asked for: had it reached
    // the window system, it could not have started.
    void withoutDisplay_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        QTest::newRow("--help") << QStringList{"--help"} << 0 << "Usage: velathra [options] [book]" << "";
        QTest::newRow("-h") << QStringList{"-h"} << 0 << "--version" << "";
        QTest::newRow("--version") << QStringList{"--version"} << 0 << "Velathra " VELATHRA_PROJECT_VERSION "\n" << "";
        QTest::newRow("-v") << QStringList{"-v"} << 0 << "Velathra " VELATHRA_PROJECT_VERSION "\n" << "";
        QTest::newRow("unknown option") << QStringList{"--frobnicate"} << 2 << ""
                                        << "Unknown option 'frobnicate'.\n\nUsage: velathra [options] [book]";
        QTest::newRow("unknown short option") << QStringList{"-x", "book.mdb"} << 2 << "" << "Unknown option 'x'.";
        QTest::newRow("two books") << QStringList{"a.mdb", "b.mdb"} << 2 << ""
                                   << "Only one book can be opened at a time.\n\nUsage:";
    }
    void withoutDisplay()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE"})
            env.remove(QString::fromLatin1(name));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        program.setProcessEnvironment(env);
        program.start(qEnvironmentVariable("VELATHRA_PROGRAM"), arguments);
        QVERIFY(program.waitForFinished(30000));
        const QString stdOut = QString::fromLocal8Bit(program.readAllStandardOutput());
        const QString stdErr = QString::fromLocal8Bit(program.readAllStandardError());
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), status);
        if (out.isEmpty())
            QCOMPARE(stdOut, QString());
        else if (out.endsWith(QLatin1Char('\n')))
            QCOMPARE(stdOut, out);
        else
            QVERIFY2(stdOut.contains(out), qPrintable(stdOut));
        if (err.isEmpty())
            QCOMPARE(stdErr, QString());
        else
            QVERIFY2(stdErr.startsWith(err), qPrintable(stdErr));
        if (status == 0 && out.startsWith(QLatin1String("Usage")))
            QVERIFY(stdOut.contains(QLatin1String("velathra(1)")));
    }

    // The book named is made absolute against the working folder; Qt's own options pass.
    void bookArgument()
    {
        const app::CommandLine relative = app::parseCommandLine({"velathra", "books/../mine.mdb"});
        QVERIFY(relative.run);
        QCOMPARE(relative.book, QDir::currentPath() + QStringLiteral("/mine.mdb"));
        const app::CommandLine none = app::parseCommandLine({"velathra", "-platform", "offscreen"});
        QVERIFY(none.run);
        QCOMPARE(none.book, QString());
        QCOMPARE(app::parseCommandLine({"velathra", "--", "-odd.mdb"}).book,
                 QDir::currentPath() + QStringLiteral("/-odd.mdb"));
    }

    // A book of this program named on the command line opens in place, before the book the
    // search list would find, and takes the notes typed.
    void sqliteBookInPlace()
    {
        makeFixtureBook(workBookPath(), namedRows(QStringLiteral("Listed")));
        const QString given = elsewhere(QStringLiteral("given.mdb"));
        makeFixtureBook(given, namedRows(QStringLiteral("Given")));
        core::setGivenBook(given);
        frmMain* w = m_window.open(ReadingWindow::Wait::Active);
        QVERIFY(w);
        QCOMPARE(w->databaseName(), given);
        QVERIFY(w->txtMain->text().startsWith(QStringLiteral("Given section 1.")));
        QVERIFY(m_ui->messages.isEmpty());
        w->txtNote->setFocus();
        QTest::keyClicks(w->txtNote, QStringLiteral("In the given book"));
        QVERIFY(m_window.restart());
        QCOMPARE(readField(given, 1, QStringLiteral("note")).toString(), QStringLiteral("In the given book"));
        QVERIFY(readField(workBookPath(), 1, QStringLiteral("note")).isNull());
        QVERIFY(!QFileInfo::exists(readerBook()));
    }

    // An Access book is converted once into a book of its own in the reader's folder, told as the
    // search list's conversion is; the next start on it opens that book with its notes, and
    // the reader's own book and the Access file are never written.
    void accessBookConvertedOnce()
    {
        clearBookPlaces();
        QDir().mkpath(readerFolder());
        makeFixtureBook(readerBook(), namedRows(QStringLiteral("Own")));
        const QByteArray own = fileBytes(readerBook());
        const QString given = elsewhere(QStringLiteral("Old notes.mdb"));
        QFile::remove(given);
        QVERIFY(QFile::copy(accessFixture(QStringLiteral("small-V2000.mdb")), given));
        const QByteArray original = fileBytes(given);
        const QString target = core::givenBookTarget(given);
        QCOMPARE(QFileInfo(target).absolutePath(), readerFolder());
        QVERIFY(QFileInfo(target).fileName().startsWith(QStringLiteral("Old_notes-")));
        QVERIFY(target.endsWith(QStringLiteral(".mdb")));
        QVERIFY(target != core::givenBookTarget(elsewhere(QStringLiteral("other/Old notes.mdb"))));

        core::setGivenBook(given);
        frmMain* w = m_window.open(ReadingWindow::Wait::Active);
        QVERIFY(w);
        QCOMPARE(w->databaseName(), target);
        QCOMPARE(m_ui->messages.size(), 1);
        QVERIFY2(m_ui->messages[0].text.startsWith(QStringLiteral("The book ") + given +
                                                  QStringLiteral(" was in the Access format")),
                 qPrintable(m_ui->messages[0].text));
        QVERIFY(m_ui->messages[0].text.contains(target));
        w->txtNote->setFocus();
        QTest::keyClicks(w->txtNote, QStringLiteral(" kept"));
        const QString note = w->txtNote->text();
        m_ui->clear();
        w = m_window.restart();
        QVERIFY(w);
        QCOMPARE(w->databaseName(), target);
        QVERIFY(m_ui->messages.isEmpty());
        QCOMPARE(w->txtNote->text(), note);
        QCOMPARE(fileBytes(given), original);
        QCOMPARE(fileBytes(readerBook()), own);
        QCOMPARE(filesIn(readerFolder()), (QStringList{QFileInfo(target).fileName(), "korvin.mdb"}));
    }

    // A missing file and a file that is no book get today's messages, naming the file given; the
    // program ends before the window is seen, and the search list's book is not opened instead.
    void missingOrRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("missing") << "missing";
        QTest::newRow("a folder") << "folder";
        QTest::newRow("not a book") << "text";
        QTest::newRow("a book without tblMain") << "notable";
    }
    void missingOrRefused()
    {
        QFETCH(QString, kind);
        makeFixtureBook(workBookPath(), namedRows(QStringLiteral("Listed")));
        const QString given = elsewhere(QStringLiteral("asked-for.mdb"));
        QFile::remove(given);
        QDir(given).removeRecursively();
        if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(given));
        } else if (kind == QLatin1String("text")) {
            writeFile(given, "Not a book at all.\n");
        } else if (kind == QLatin1String("notable")) {
            makeFixtureBook(given, simpleRows(3));
            renameTable(given, "tblMain", "tblOther");
        }
        const QByteArray before = fileBytes(given);
        core::setGivenBook(given);
        QVERIFY(!m_window.open());
        QCOMPARE(m_ui->messages.size(), 1);
        const ShownMessage& shown = m_ui->messages[0];
        QCOMPARE(shown.icon, platform::Icon::Critical);
        QCOMPARE(shown.title, QStringLiteral("Velathra"));
        if (kind == QLatin1String("missing") || kind == QLatin1String("folder")) {
            QCOMPARE(shown.text, QStringLiteral("Unable to find: ") + given + kCrLf + kCrLf +
                                     QStringLiteral("Please make sure it is in the same directory as this program."));
        } else {
            QVERIFY2(shown.text.startsWith(QStringLiteral("Unable to open the book database: ") + given + kCrLf + kCrLf),
                     qPrintable(shown.text));
            QCOMPARE(fileBytes(given), before);
        }
    }

    // The program started on a book named, and a book dropped onto its note pane, with Yes to
    // "Open this book?": the note typed is written into the first book, the settings are saved, and the program goes on with the dropped book
    // in a window of its own, in the same run; when that window closes the run ends.
    void droppedBookOpens()
    {
        clearBookPlaces();
        makeFixtureBook(workBookPath(), namedRows(QStringLiteral("Listed")));
        const QString given = elsewhere(QStringLiteral("first.mdb"));
        makeFixtureBook(given, namedRows(QStringLiteral("First")));
        const QString dropped = elsewhere(QStringLiteral("dropped.mdb"));
        makeFixtureBook(dropped, namedRows(QStringLiteral("Dropped")));
        frmMain::setEndProgramHook({});
        m_ui->answers.enqueue(platform::Answer::Yes);
        QString firstBook, firstPage, secondBook, secondPage, noteWhenAsked;
        bool settingsWhenReopened = false;
        QTimer script;
        int step = 0;
        connect(&script, &QTimer::timeout, this, [&] {
            frmMain* w = frmMain::instance();
            if (!w || !w->isVisible() || !w->hasRecords())
                return;
            if (step == 0) {
                firstBook = w->databaseName();
                firstPage = w->txtMain->text();
                w->txtNote->setFocus();
                QTest::keyClicks(w->txtNote, QStringLiteral("Before the drop"));
                m_ui->onMessage = [&](const ShownMessage&) {
                    noteWhenAsked = readField(given, 1, QStringLiteral("note")).toString();
                };
                QMimeData mime;
                mime.setUrls({QUrl::fromLocalFile(dropped)});
                const QPoint at(10, 10);
                QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(w->txtNote->viewport(), &enter);
                QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(w->txtNote->viewport(), &drop);
                step = 1;
            } else if (step == 1 && w->databaseName() != firstBook) {
                secondBook = w->databaseName();
                secondPage = w->txtMain->text();
                settingsWhenReopened = QFile::exists(TestEnvironment::instance().settingsFile());
                step = 2;
                w->close();
            }
        });
        script.start(20);
        QTimer::singleShot(20000, qApp, [] { QCoreApplication::exit(9); });
        // As main() runs it for "velathra first.mdb".
        const int status = app::runProgram(*qApp, given);
        script.stop();
        frmMain::setEndProgramHook([] {});
        QCOMPARE(step, 2);
        QCOMPARE(status, 0);
        QCOMPARE(firstBook, given);
        QVERIFY(firstPage.startsWith(QStringLiteral("First section 1.")));
        QVERIFY(readField(workBookPath(), 1, QStringLiteral("note")).isNull());
        QCOMPARE(m_ui->messages.size(), 1);
        QCOMPARE(m_ui->messages[0].text, QStringLiteral("Open this book?") + kCrLf + kCrLf + dropped);
        QCOMPARE(noteWhenAsked, QStringLiteral("Before the drop"));
        QCOMPARE(secondBook, dropped);
        QVERIFY(secondPage.startsWith(QStringLiteral("Dropped section 1.")));
        QVERIFY(settingsWhenReopened);
        QVERIFY(readField(dropped, 1, QStringLiteral("note")).isNull());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!frmMain::instance());
    }
};

VELATHRA_TEST_MAIN(TestCommandLine)
#include "tst_command_line.moc"
