// A stand-in reader that runs the real reading window offscreen on the book file of its working
// folder, for the tests that need the program in a process of its own: one that is killed, one
// whose files cannot grow, a second copy on the same book.
//
//   crash_driver crash <log> <seed> <write delay ms>
//       Types notes and moves pages at random, forever. Before each note is typed it appends
//       "P <ID> <note>" to the log, and once the write of that note has returned "D <ID> <note>"
//       (notes in base64 of their UTF-8), each line made durable with fsync before going on. When
//       the write found another program's note there and joined both, the line is
//       "J <ID> <the joined note>" instead. Prints "ready" once the first page is shown. Ends only
//       when killed, with status 0 when SIGTERM, SIGHUP or SIGINT closed its window as Exit does,
//       or with status 4 when the program showed any other message (a note write that failed).
//
//   crash_driver steady <log> <seed>
//       Types steadily, a key every 60 ms and never a pause, with the program's own timings of the
//       note writes; every 3 to 6 seconds it moves to another section. After each key it appends
//       "K <ID> <ms> <the pane's text>" (ms: the monotonic clock, which the killing test reads
//       too), and once the movement that ends a section's typing has returned "D <ID> <note>".
//       Prints "ready" once the first page is shown; ends only when killed.
//
//   crash_driver script
//       Reads one command a line from stdin, its event loop running meanwhile, and answers each
//       with one line starting "ok" or "err" (texts in base64): set, keys, next, prev, first,
//       last, goto, wait, interval, state, status, messages, mouse, focus, unfocus, activate,
//       paint, export, import, save, bookmark, noteheight, para, plan, markday, resume, canwrite,
//       quit. See scriptMode. A signal ends it with status 0, after the line "ended <the number of
//       message boxes shown>".
//
//   crash_driver duet <ID> <word prefix> <ms> <query 0|1>
//       Shows section ID (with query 1 inside a query whose result holds it) and prints "ready";
//       at the line "go" it types the words "<prefix>1 <prefix>2 ..." into the note pane with real
//       key clicks, five keys a second, wherever the caret is, every tenth word ended by Enter,
//       the program's own timed writes running meanwhile. After ms (and the word being typed) it
//       writes the note, prints "done <keys> <words> <boxes> <joins> <conflicts>" (boxes: the
//       message boxes shown; joins: writes merged with another copy's note; conflicts: their
//       hunks that hold both versions) and ends as Exit does.
//
// Message boxes are answered by the scripted services, so nothing ever waits for a person.
//
// A log that a kill cut in the middle of a line loses that line when the next run opens it, so
// that the line that run appends starts a line of its own.

#include "gui/app/end_of_session.h"
#include "gui/bookmarks/frmAddBookMark.h"
#include "core/reader_settings.h"
#include "core/record_set.h"
#include "core/reading/note_binding.h"
#include "core/search/query_text.h"
#include "driver_client.h"
#include "core/settings.h"
#include "gui/feast/frmFeast.h"
#include "gui/plan/frmReadingPlan.h"
#include "gui/platform/text_box.h"
#include "gui/reading/main_window.h"
#include "scripted_services.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSocketNotifier>
#include <QTimer>
#include <QtTest>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <string>

namespace {

QByteArray b64(const QString& text)
{
    return text.toUtf8().toBase64();
}

QString fromB64(const QByteArray& data)
{
    return QString::fromUtf8(QByteArray::fromBase64(data));
}

void answer(const QByteArray& line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Appends one line to the log, made durable before the driver goes on where it says so. (A kill
// loses nothing the kernel has been given; fsync is for the lines whose order against the book's
// own durable writes matters.)
class DurableLog {
public:
    explicit DurableLog(const QString& path)
        : m_fd(::open(QFile::encodeName(path).constData(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0644))
    {
        if (m_fd >= 0 && !dropIncompleteLine())
            m_fd = -1;
    }
    ~DurableLog()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool ok() const { return m_fd >= 0; }
    void append(char kind, int id, const QString& note) { append(kind, id, QByteArray(), note, true); }
    // A line with a field between the ID and the note.
    void append(char kind, int id, const QByteArray& field, const QString& note, bool durable)
    {
        QByteArray line;
        line += kind;
        line += ' ';
        line += QByteArray::number(id);
        line += ' ';
        if (!field.isEmpty()) {
            line += field;
            line += ' ';
        }
        line += b64(note);
        line += '\n';
        // One write call; a kill in the middle of it leaves a part of the line, which the next
        // run drops.
        if (::write(m_fd, line.constData(), size_t(line.size())) != line.size() || (durable && ::fsync(m_fd) != 0)) {
            std::perror("log");
            std::_Exit(5);
        }
    }

private:
    // Cuts the file after its last line break.
    bool dropIncompleteLine()
    {
        const off_t size = ::lseek(m_fd, 0, SEEK_END);
        if (size < 0)
            return false;
        off_t keep = 0;
        char buffer[4096];
        for (off_t end = size; end > 0 && keep == 0;) {
            const off_t start = end > off_t(sizeof buffer) ? end - off_t(sizeof buffer) : 0;
            const ssize_t got = ::pread(m_fd, buffer, size_t(end - start), start);
            if (got != end - start)
                return false;
            for (ssize_t i = got - 1; i >= 0; --i) {
                if (buffer[i] == '\n') {
                    keep = start + i + 1;
                    break;
                }
            }
            end = start;
        }
        return keep == size || ::ftruncate(m_fd, keep) == 0;
    }

    int m_fd;
};

class Program {
public:
    testing::ScriptedServices ui;
    std::unique_ptr<frmMain> window;
    bool ended = false;

    // The note a write left in the file when it joined another program's note with the typed
    // one; cleared by the caller.
    std::optional<QString> joined;
    // The writes joined with another copy's note, and their hunks that hold both versions.
    int joins = 0;
    int conflicts = 0;

    bool start()
    {
        frmMain::setEndProgramHook([this] { ended = true; });
        // SIGTERM, SIGHUP and SIGINT end the driver as they end the program.
        app::installEndOfSession();
        app::limitEndOfSession();
        core::readerSettings().reset();
        core::LoadSettings();
        window = std::make_unique<frmMain>();
        if (!window->Form_Load())
            return false;
        core::NoteBinding& notes = window->session().notes();
        // Told inside the write, before the pane moves on: the binding still holds what it wrote.
        QObject::connect(&notes, &core::NoteBinding::joined, window.get(),
                         [this, &notes](const QString&, int hunks) {
                             joined = notes.loadedText();
                             ++joins;
                             conflicts += hunks;
                         });
        window->show();
        if (!window->openRecordSet())
            return false;
        app::tellLastEnd(window.get());
        return true;
    }

    // The messages shown (a note joined with another copy's is told without one).
    QList<testing::ShownMessage> otherMessages() const { return ui.messages; }

    QTimer* noteTimer() const { return window->findChild<QTimer*>(QStringLiteral("tmrNoteWrite")); }
    int currentId() const
    {
        return window->records().hasCurrent() ? window->records().field(QStringLiteral("ID")).toInt() : -1;
    }

    // The movements of the data control, the section list and the page scroll bar, as the reader
    // makes them. (Not by clicking: a click moves the focus, and focus leaving an empty pane
    // writes a space into it.)
    bool next()
    {
        core::RecordSet& r = window->records();
        return r.position() < r.RecordCount() - 1 && window->runRecordOperation([&r] { r.MoveNext(); });
    }
    bool previous()
    {
        core::RecordSet& r = window->records();
        return r.position() > 0 && window->runRecordOperation([&r] { r.MovePrevious(); });
    }
    bool first()
    {
        return window->runRecordOperation([this] { window->records().MoveFirst(); });
    }
    bool last()
    {
        return window->runRecordOperation([this] { window->records().MoveLast(); });
    }
    // The reading plan window, opened from the Tools menu when it is not open.
    frmReadingPlan* readingPlan()
    {
        if (auto* open = qobject_cast<frmReadingPlan*>(window->openWindow(QStringLiteral("frmReadingPlan"))))
            return open;
        window->findChild<QAction*>(QStringLiteral("mnuReadingPlan"))->trigger();
        return qobject_cast<frmReadingPlan*>(window->openWindow(QStringLiteral("frmReadingPlan")));
    }
    bool goTo(int id)
    {
        return window->runRecordOperation(
            [this, id] { window->records().FindFirst(QStringLiteral("ID = %1").arg(id)); });
    }
    void turnToPage(int page) { window->hsbMain->setValue(page); }

    // Runs the event loop until the timed note write has happened (or was never due).
    bool waitForTimedWrite(int timeoutMs = 10000)
    {
        QTimer* t = noteTimer();
        QElapsedTimer clock;
        clock.start();
        while (t->isActive()) {
            if (clock.elapsed() > timeoutMs)
                return false;
            QTest::qWait(1);
        }
        return true;
    }

    void type(const QString& text)
    {
        window->txtNote->moveCursor(QTextCursor::End);
        QTest::keyClicks(window->txtNote, text);
    }
};

// Notes of every kind of character the reader may type: line breaks, quotes, letters beyond
// ASCII, signs that mean something to SQL or LIKE, and a character outside the basic plane.
QString randomNote(std::mt19937& rng, unsigned seed, int serial)
{
    static const QString pieces[] = {
        QStringLiteral("remember this"),
        QStringLiteral("it's \"quoted\""),
        QStringLiteral("50% off_[a-z]*?#"),
        QStringLiteral("na\u00efve caf\u00e9 \u00e6\u00f8\u00e5"),
        QStringLiteral("\u2014 \u201cdash\u201d \u20ac"),
        QStringLiteral("\u65e5\u672c\u8a9e"),
        QStringLiteral("\U0001F600 smile"),
        QStringLiteral("'; DROP TABLE tblMain; --"),
        QStringLiteral("\r\nsecond line"),
        QStringLiteral("tab\there"),
    };
    QString note = QStringLiteral("[%1/%2] ").arg(seed).arg(serial);
    const int n = 1 + int(rng() % 4);
    for (int i = 0; i < n; ++i)
        note += pieces[rng() % std::size(pieces)];
    // Now and then a long note, several pages of the file's journal.
    if (rng() % 8 == 0)
        note += QString(int(2000 + rng() % 9000), QChar(char16_t(u'a' + rng() % 26)));
    return note;
}

// The log opened and the program started; otherwise the exit status that says which failed.
int begin(const DurableLog& log, Program& p)
{
    if (!log.ok()) {
        std::perror("log");
        return 5;
    }
    if (!p.start()) {
        std::cerr << "the program did not start\n";
        return 3;
    }
    return 0;
}

int crashMode(const QString& logPath, unsigned seed, int delayMs)
{
    DurableLog log(logPath);
    Program p;
    if (const int failed = begin(log, p))
        return failed;
    // The delay is shortened so that many timed writes fall within a run that lasts a moment.
    p.noteTimer()->setInterval(delayMs);
    std::cout << "ready" << std::endl;

    std::mt19937 rng(seed);
    const int sections = p.window->records().RecordCount();
    auto move = [&] {
        switch (rng() % 6) {
        case 0: p.next(); break;
        case 1: p.previous(); break;
        case 2: p.first(); break;
        case 3: p.last(); break;
        case 4: p.goTo(1 + int(rng() % unsigned(sections))); break;
        default: p.turnToPage(1 + int(rng() % unsigned(core::kPageCount))); break;
        }
    };
    for (int serial = 0;; ++serial) {
        if (rng() % 3 == 0) {
            move();
        } else {
            const int id = p.currentId();
            QString note = randomNote(rng, seed, serial);
            const QString suffix = QStringLiteral(" typed %1").arg(serial);
            // What the pane holds once typed is what will be written, line breaks as CR LF.
            platform::TextBox probe;
            probe.setText(note + suffix);
            log.append('P', id, probe.text());
            p.window->txtNote->setText(note);
            p.type(suffix);
            if (p.window->txtNote->text() != probe.text()) {
                std::cerr << "the pane does not hold the typed note\n";
                return 6;
            }
            // Written by the timer, or by a movement (one that went nowhere, such as Previous on
            // the first section, leaves the note to the timer).
            if (rng() % 2 != 0)
                move();
            if (!p.waitForTimedWrite())
                return 7;
            const QList<testing::ShownMessage> other = p.otherMessages();
            if (p.window->noteChanged() || !other.isEmpty()) {
                for (const auto& m : other)
                    std::cerr << qPrintable(m.title) << ": " << qPrintable(m.text) << "\n";
                return 4;
            }
            if (p.joined)
                log.append('J', id, *p.joined);
            else
                log.append('D', id, probe.text());
            p.joined.reset();
        }
        QCoreApplication::processEvents();
        if (p.ended)
            return 0;
    }
}

int steadyMode(const QString& logPath, unsigned seed)
{
    DurableLog log(logPath);
    Program p;
    if (const int failed = begin(log, p))
        return failed;
    std::cout << "ready" << std::endl;

    static const char* const words[] = {"steady", "typing", "never", "pauses", "for", "two", "seconds",
                                        "every", "key", "counts"};
    std::mt19937 rng(seed);
    const int sections = p.window->records().RecordCount();
    constexpr int kKeyMs = 60;
    for (;;) {
        if (!p.goTo(1 + int(rng() % unsigned(sections))))
            return 8;
        const int id = p.currentId();
        p.window->txtNote->setFocus();
        p.window->txtNote->moveCursor(QTextCursor::End);
        QElapsedTimer inSection;
        inSection.start();
        const qint64 stay = 3000 + qint64(rng() % 3000);
        while (inSection.elapsed() < stay) {
            const QString word = QString::fromUtf8(words[rng() % std::size(words)]);
            const QString keys = rng() % 10 == 0 ? word + QLatin1Char('\n') : word + QLatin1Char(' ');
            for (const QChar c : keys) {
                if (c == QLatin1Char('\n'))
                    QTest::keyClick(p.window->txtNote, Qt::Key_Return);
                else
                    QTest::keyClicks(p.window->txtNote, QString(c));
                log.append('K', id, QByteArray::number(testing::monotonicMs()), p.window->txtNote->text(), false);
                QTest::qWait(kKeyMs);
            }
        }
        const QString typed = p.window->txtNote->text();
        // The movement writes what the timers have not.
        if (!p.goTo(1 + int(rng() % unsigned(sections))))
            return 8;
        if (p.window->noteChanged() || !p.ui.messages.isEmpty()) {
            for (const auto& m : p.ui.messages)
                std::cerr << qPrintable(m.title) << ": " << qPrintable(m.text) << "\n";
            return 4;
        }
        log.append('D', id, typed);
    }
}

int duetMode(int id, const QString& prefix, int ms, bool query)
{
    Program p;
    if (!p.start() || !p.goTo(id))
        return 3;
    if (query) {
        // A query on the longest word of the section's text, and the section inside its result.
        QString word;
        for (const QString& w : p.window->records().field(QStringLiteral("body")).toString().split(QLatin1Char(' '))) {
            if (w.size() > word.size() && std::all_of(w.cbegin(), w.cend(), [](QChar c) { return c.isLetter(); }))
                word = w;
        }
        core::search::QueryTextArray texts;
        texts[0] = word;
        core::search::QueryJoinArray joins;
        joins.fill(QStringLiteral("AND"));
        QString error;
        if (!p.window->session().applyQuery(core::search::MakeSQLString(texts, joins), word, false, &error) ||
            !p.window->session().flags().QueryActive || !p.goTo(id) || p.currentId() != id) {
            std::cerr << "no query holds the section: " << qPrintable(error) << "\n";
            return 3;
        }
    }
    std::cout << "ready" << std::endl;
    std::string line;
    if (!std::getline(std::cin, line) || line != "go")
        return 2;

    platform::TextBox* pane = p.window->txtNote;
    pane->setFocus();
    pane->moveCursor(QTextCursor::End);
    int keys = 0;
    int words = 0;
    QString word;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms || !word.isEmpty()) {
        if (word.isEmpty()) {
            ++words;
            word = prefix + QString::number(words) + (words % 10 == 0 ? QLatin1Char('\n') : QLatin1Char(' '));
        }
        const QChar c = word.front();
        word.remove(0, 1);
        if (c == QLatin1Char('\n'))
            QTest::keyClick(pane, Qt::Key_Return);
        else
            QTest::keyClicks(pane, QString(c));
        ++keys;
        // Five keys a second, however long the key and the writes took.
        while (clock.elapsed() < keys * 200)
            QTest::qWait(int(keys * 200 - clock.elapsed()));
    }
    p.window->writePendingNote();
    std::cout << "done " << keys << ' ' << words << ' ' << p.ui.messages.size() << ' ' << p.joins << ' '
              << p.conflicts << std::endl;
    for (const auto& m : p.ui.messages)
        std::cerr << qPrintable(m.title) << ": " << qPrintable(m.text) << "\n";
    p.window->close();
    return p.ended ? 0 : 4;
}

int scriptMode()
{
    Program p;
    if (!p.start()) {
        QByteArray line = "err start";
        for (const auto& m : p.ui.messages)
            line += ' ' + b64(m.title) + ':' + b64(m.text);
        answer(line);
        return 3;
    }
    answer("ok ready");
    // One command; true once the driver is to end.
    const auto runCommand = [&p](const QByteArray& input) -> bool {
        const QList<QByteArray> args = input.trimmed().split(' ');
        const QByteArray& cmd = args.value(0);
        const QByteArray arg1 = args.value(1);
        const QByteArray arg2 = args.value(2);
        if (cmd == "set") {
            p.window->txtNote->setText(fromB64(arg1));
            answer("ok");
        } else if (cmd == "keys") {
            p.type(fromB64(arg1));
            answer("ok");
        } else if (cmd == "next" || cmd == "prev" || cmd == "first" || cmd == "last" || cmd == "goto") {
            const bool done = cmd == "next"    ? p.next()
                              : cmd == "prev"  ? p.previous()
                              : cmd == "first" ? p.first()
                              : cmd == "last"  ? p.last()
                                               : p.goTo(arg1.toInt());
            answer(done ? "ok" : "err move");
        } else if (cmd == "wait") {
            answer(p.waitForTimedWrite() ? "ok" : "err timer");
        } else if (cmd == "interval") {
            // Both waits of the timed write, so that a test decides when a copy writes; a timer
            // running is started again with the new wait.
            p.noteTimer()->setInterval(arg1.toInt());
            if (QTimer* longest = p.window->findChild<QTimer*>(QStringLiteral("tmrNoteLongestWait")))
                longest->setInterval(arg1.toInt());
            answer("ok");
        } else if (cmd == "state") {
            answer("ok " + QByteArray::number(p.currentId()) + ' ' + (p.window->noteChanged() ? "1" : "0") + ' ' +
                   QByteArray::number(p.ui.messages.size()) + ' ' + b64(p.window->txtNote->text()) + ' ' +
                   b64(p.window->pageText()));
        } else if (cmd == "mouse") {
            // The pointer crosses the note pane.
            QWidget* area = p.window->txtNote->viewport();
            QTest::mouseMove(area, QPoint(10, 10));
            QTest::mouseMove(area, QPoint(area->width() / 2, area->height() / 2));
            answer("ok");
        } else if (cmd == "focus") {
            // The note pane gets the focus, and then gives it to the find box.
            p.window->txtNote->setFocus();
            QCoreApplication::processEvents();
            answer(p.window->txtNote->hasFocus() ? "ok" : "err focus");
        } else if (cmd == "unfocus") {
            p.window->txtFind->setFocus();
            QCoreApplication::processEvents();
            answer("ok");
        } else if (cmd == "activate") {
            // The window comes back to the front, as after the reader used another program.
            QWidget other;
            other.show();
            other.activateWindow();
            QTest::qWait(20);
            p.window->activateWindow();
            answer(QTest::qWaitForWindowActive(p.window.get(), 5000) ? "ok" : "err activate");
        } else if (cmd == "paint") {
            // Everything the window shows is laid out and painted, and the events waiting run.
            p.window->grab();
            QCoreApplication::processEvents();
            answer("ok");
        } else if (cmd == "status") {
            // The note pane's status, as its tooltip holds it whole.
            answer("ok " + b64(p.window->lblNoteStatus->toolTip()));
        } else if (cmd == "messages") {
            QByteArray line = "ok";
            for (const auto& m : p.ui.messages)
                line += ' ' + b64(m.title) + ':' + b64(m.text);
            answer(line);
        } else if (cmd == "export") {
            // File > Export to Text File, into this file, saying yes to overwriting it.
            p.ui.saveNames.enqueue(fromB64(arg1));
            p.ui.answers.enqueue(platform::Answer::Yes);
            p.window->mnuFile[2]->trigger();
            p.ui.answers.clear();
            answer("ok");
        } else if (cmd == "import") {
            // File > Import Notes, of this file; the box that tells the outcome is answered.
            p.ui.openNames.enqueue(fromB64(arg1));
            p.window->mnuImportNotes->trigger();
            answer("ok");
        } else if (cmd == "save") {
            // The Feast writings saved by the wizard's Save to Disk, into this file, saying yes to
            // overwriting it.
            p.window->showFeastWizard();
            auto* wizard = qobject_cast<frmFeast*>(p.window->openWindow(QStringLiteral("frmFeast")));
            if (!wizard) {
                answer("err no wizard");
                return false;
            }
            wizard->FeastWritings = fromB64(arg2).split(QLatin1Char('\n'));
            p.ui.saveNames.enqueue(fromB64(arg1));
            p.ui.answers.enqueue(platform::Answer::Yes);
            wizard->savetofile();
            p.ui.answers.clear();
            wizard->close();
            answer("ok");
        } else if (cmd == "bookmark") {
            // Bookmark > Add Bookmark on the section at the top of the page, with this description.
            p.window->mnuBookMark[0]->trigger();
            auto* dialog = qobject_cast<frmAddBookMark*>(p.window->openWindow(QStringLiteral("frmAddBookMark")));
            if (!dialog) {
                answer("err no dialog");
                return false;
            }
            dialog->txtAddBookMark->setText(fromB64(arg1));
            dialog->cmdAddBookMark[0]->click();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            answer("ok");
        } else if (cmd == "noteheight") {
            // The bar between the page and the note pane dragged: the pane's height in twips.
            core::readerSettings().editDisplay([&](core::DisplaySettings& d) { d.NoteHeight = qint16(arg1.toInt()); });
            answer("ok");
        } else if (cmd == "para") {
            // View > Sections per page > n.
            p.window->mnuPara[arg1.toInt()]->trigger();
            answer("ok");
        } else if (cmd == "plan") {
            // Tools > Reading Plan, so many sections a day from today, Set Plan; the messages it
            // showed.
            frmReadingPlan* w = p.readingPlan();
            const qsizetype before = p.ui.messages.size();
            w->optSectionsADay->setChecked(true);
            w->txtSectionsADay->setText(QString::fromLatin1(arg1));
            w->cmdSetPlan->click();
            QByteArray line = "ok";
            for (qsizetype i = before; i < p.ui.messages.size(); ++i)
                line += ' ' + b64(p.ui.messages[i].title) + ':' + b64(p.ui.messages[i].text);
            answer(line);
        } else if (cmd == "markday") {
            // Day n of the plan window's list ticked.
            frmReadingPlan* w = p.readingPlan();
            QListWidgetItem* item = w->lstDays->item(arg1.toInt() - 1);
            if (!item) {
                answer("err no day");
                return false;
            }
            item->setCheckState(Qt::Checked);
            QCoreApplication::processEvents();
            answer("ok");
        } else if (cmd == "resume") {
            // View > Resume Reading.
            p.window->findChild<QAction*>(QStringLiteral("mnuResume"))->trigger();
            answer("ok");
        } else if (cmd == "canwrite") {
            const int fd = ::open(QFile::encodeName(fromB64(arg1)).constData(), O_RDWR | O_CLOEXEC);
            if (fd >= 0)
                ::close(fd);
            answer(fd >= 0 ? "ok 1" : "ok 0");
        } else if (cmd == "quit") {
            p.window->close();
            QByteArray line = p.ended ? "ok" : "err close";
            for (const auto& m : p.ui.messages)
                line += ' ' + b64(m.title) + ':' + b64(m.text);
            p.window.reset();
            answer(line);
            return true;
        } else {
            answer("err unknown command");
        }
        return false;
    };

    // The commands are read while the event loop runs, as the program's own loop runs between
    // the reader's actions: timers fire, and a signal is handled when it comes.
    QByteArray pending;
    bool inputEnded = false;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &input, [&] {
        char bytes[65536];
        const ssize_t n = ::read(STDIN_FILENO, bytes, sizeof bytes);
        if (n > 0)
            pending.append(bytes, n);
        else if (n == 0 || errno != EINTR)
            inputEnded = true;
    });
    while (!p.ended) {
        const qsizetype end = pending.indexOf('\n');
        if (end < 0) {
            if (inputEnded)
                break;
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            continue;
        }
        const QByteArray line = pending.left(end);
        pending.remove(0, end + 1);
        input.setEnabled(false);
        const bool quit = runCommand(line);
        input.setEnabled(true);
        if (quit)
            return 0;
    }
    // Ended by a signal: the boxes shown up to the end are told.
    answer("ended " + QByteArray::number(p.ui.messages.size()));
    p.window.reset();
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.value(1) == QLatin1String("crash") && args.size() >= 5)
        return crashMode(args[2], args[3].toUInt(), args[4].toInt());
    if (args.value(1) == QLatin1String("steady") && args.size() >= 4)
        return steadyMode(args[2], args[3].toUInt());
    if (args.value(1) == QLatin1String("duet") && args.size() >= 6)
        return duetMode(args[2].toInt(), args[3], args[4].toInt(), args[5] == QLatin1String("1"));
    if (args.value(1) == QLatin1String("script"))
        return scriptMode();
    std::cerr << "usage: crash_driver crash <log> <seed> <write delay ms> | crash_driver steady <log> <seed> | "
                 "crash_driver script\n";
    return 2;
}
