// A stand-in reader that runs the real reading window offscreen on the book file of its working
// folder, for the tests that need the program in a process of its own: one that is killed, one
// whose files cannot grow, a second copy on the same book.
//
//   crash_driver crash <log> <seed> <write delay ms>
//       Types notes and moves pages at random, forever. Before each note is typed it appends
//       "P <ID> <note>" to the log, and once the write of that note has returned "D <ID> <note>"
//       (notes in base64 of their UTF-8), each line made durable with fsync before going on.
//       Prints "ready" once the first page is shown. Ends only when killed, with status 0 when
//       SIGTERM, SIGHUP or SIGINT closed its window as Exit does, or with status 4 when the
//       program showed a message (a note write that failed).
//
//   crash_driver script
//       Reads one command a line from stdin, its event loop running meanwhile, and answers each
//       with one line starting "ok" or "err" (texts in base64): set, keys, next, prev, first,
//       last, goto, wait, interval, state, messages, export, save, bookmark, para, canwrite,
//       quit. See scriptMode. A signal that closes the window ends it with status 0.
//
// Message boxes are answered by the scripted services, so nothing ever waits for a person.

#include "app/end_of_session.h"
#include "bookmarks/frmAddBookMark.h"
#include "core/globals.h"
#include "core/settings.h"
#include "feast/frmFeast.h"
#include "platform/text_box.h"
#include "reading/main_window.h"
#include "scripted_services.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSocketNotifier>
#include <QTimer>
#include <QtTest>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <memory>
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

// Appends one line to the log and makes it durable before the driver goes on.
class DurableLog {
public:
    explicit DurableLog(const QString& path)
        : m_fd(::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644))
    {
        // A kill in the middle of a long line's write leaves the start of it; the next line would
        // be appended to that piece and make one line the reader cannot read. The piece goes: its
        // note was not typed yet (a P line), or its write had returned but is not known to have
        // (a D line), which the reader allows for.
        QFile previous(path);
        if (m_fd >= 0 && previous.open(QIODevice::ReadOnly)) {
            const QByteArray data = previous.readAll();
            const qsizetype whole = data.lastIndexOf('\n') + 1;
            if (whole < data.size() && (::ftruncate(m_fd, off_t(whole)) != 0 || ::fsync(m_fd) != 0)) {
                ::close(m_fd);
                m_fd = -1;
            }
        }
    }
    ~DurableLog()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool ok() const { return m_fd >= 0; }
    void append(char kind, int id, const QString& note)
    {
        QByteArray line;
        line += kind;
        line += ' ';
        line += QByteArray::number(id);
        line += ' ';
        line += b64(note);
        line += '\n';
        // One write call, though a kill may still cut a long line short (see the constructor).
        if (::write(m_fd, line.constData(), size_t(line.size())) != line.size() || ::fsync(m_fd) != 0) {
            std::perror("log");
            std::_Exit(5);
        }
    }

private:
    int m_fd;
};

class Program {
public:
    testing::ScriptedServices ui;
    std::unique_ptr<frmMain> window;
    bool ended = false;

    bool start()
    {
        frmMain::setEndProgramHook([this] { ended = true; });
        // SIGTERM, SIGHUP and SIGINT end the driver as Exit ends the program.
        app::installEndOfSession();
        app::resetGlobals();
        app::InitGlobals();
        app::LoadSettings();
        window = std::make_unique<frmMain>();
        if (!window->Form_Load())
            return false;
        window->show();
        return window->openRecordSet();
    }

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
        app::RecordSet& r = window->records();
        return r.position() < r.RecordCount() - 1 && window->runRecordOperation([&r] { r.MoveNext(); });
    }
    bool previous()
    {
        app::RecordSet& r = window->records();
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

int crashMode(const QString& logPath, unsigned seed, int delayMs)
{
    DurableLog log(logPath);
    if (!log.ok()) {
        std::perror("log");
        return 5;
    }
    Program p;
    if (!p.start()) {
        std::cerr << "the program did not start\n";
        return 3;
    }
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
        default: p.turnToPage(1 + int(rng() % unsigned(app::kPageCount))); break;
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
            if (p.window->noteChanged() || !p.ui.messages.isEmpty()) {
                for (const auto& m : p.ui.messages)
                    std::cerr << qPrintable(m.title) << ": " << qPrintable(m.text) << "\n";
                return 4;
            }
            log.append('D', id, probe.text());
        }
        QCoreApplication::processEvents();
        if (p.ended)
            return 0;
    }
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
            p.noteTimer()->setInterval(arg1.toInt());
            answer("ok");
        } else if (cmd == "state") {
            answer("ok " + QByteArray::number(p.currentId()) + ' ' + (p.window->noteChanged() ? "1" : "0") + ' ' +
                   QByteArray::number(p.ui.messages.size()) + ' ' + b64(p.window->txtNote->text()) + ' ' +
                   b64(p.window->pageText()));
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
        } else if (cmd == "para") {
            // View > Sections per page > n.
            p.window->mnuPara[arg1.toInt()]->trigger();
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
    // Ended by a signal: the window closed as Exit closes it.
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
    if (args.value(1) == QLatin1String("script"))
        return scriptMode();
    std::cerr << "usage: crash_driver crash <log> <seed> <write delay ms> | crash_driver script\n";
    return 2;
}
