#pragma once
// The test side of crash_driver: starts it in a process of its own, sends it script commands and
// reads its answers; and looks into a book file straight through SQLite, as a second program
// would.

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <sqlite3.h>
#include <time.h>

namespace testing {

// Milliseconds of the monotonic clock, the same in every process of the machine.
inline qint64 monotonicMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

inline QString crashDriverPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/crash_driver");
}

struct DriverMessage {
    QString title;
    QString text;
};

struct DriverState {
    int id = -1;          // ID of the section at the top of the page
    bool dirty = false;   // the pane holds a note not yet written
    int messages = 0;     // message boxes shown so far
    QString pane;         // the note pane's text
    QString page;         // the page text
};

// One copy of the program, driven line by line.
class DriverProcess {
public:
    DriverProcess() { m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel); }
    ~DriverProcess()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    DriverProcess(const DriverProcess&) = delete;
    DriverProcess& operator=(const DriverProcess&) = delete;

    QProcess& process() { return m_process; }

    // Starts the program on the book of workDir; childSetup runs in the child before it becomes
    // the driver (limits, capabilities). The first answer is the start-up's.
    QByteArray start(const QString& workDir, const std::function<void()>& childSetup = {},
                     const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
    {
        if (childSetup)
            m_process.setChildProcessModifier(childSetup);
        return startAs(crashDriverPath(), {QStringLiteral("script")}, workDir, env);
    }
    // The same through another program (a copy of the driver elsewhere, or a command that starts
    // it as another user).
    QByteArray startAs(const QString& program, const QStringList& arguments, const QString& workDir,
                       const QProcessEnvironment& env)
    {
        m_process.setWorkingDirectory(workDir);
        m_process.setProcessEnvironment(env);
        m_process.start(program, arguments);
        if (!m_process.waitForStarted(10000))
            return QByteArray("err not started: ") + m_process.errorString().toUtf8();
        return reply();
    }

    QByteArray command(const QByteArray& line, int timeoutMs = 20000)
    {
        m_process.write(line + '\n');
        m_process.waitForBytesWritten(timeoutMs);
        return reply(timeoutMs);
    }
    QByteArray command(const char* name, const QString& text)
    {
        return command(QByteArray(name) + ' ' + text.toUtf8().toBase64());
    }

    DriverState state()
    {
        const QList<QByteArray> f = command("state").split(' ');
        DriverState s;
        if (f.value(0) != "ok")
            return s;
        s.id = f.value(1).toInt();
        s.dirty = f.value(2) == "1";
        s.messages = f.value(3).toInt();
        s.pane = QString::fromUtf8(QByteArray::fromBase64(f.value(4)));
        s.page = QString::fromUtf8(QByteArray::fromBase64(f.value(5)));
        return s;
    }

    // The messages listed in an answer "ok <title>:<text> ...".
    static QList<DriverMessage> messagesOf(const QByteArray& answer)
    {
        QList<DriverMessage> list;
        const QList<QByteArray> f = answer.split(' ');
        for (qsizetype i = 1; i < f.size(); ++i) {
            const QList<QByteArray> m = f[i].split(':');
            list.append({QString::fromUtf8(QByteArray::fromBase64(m.value(0))),
                         QString::fromUtf8(QByteArray::fromBase64(m.value(1)))});
        }
        return list;
    }
    QList<DriverMessage> messages() { return messagesOf(command("messages")); }

    // Closes the main window (the program's end) and waits for the process; the messages shown
    // up to its end, or nothing when it did not end cleanly.
    std::optional<QList<DriverMessage>> quit()
    {
        const QByteArray answer = command("quit");
        if (!answer.startsWith("ok"))
            return std::nullopt;
        if (!m_process.waitForFinished(20000) || m_process.exitStatus() != QProcess::NormalExit ||
            m_process.exitCode() != 0)
            return std::nullopt;
        return messagesOf(answer);
    }

private:
    QByteArray reply(int timeoutMs = 20000)
    {
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(timeoutMs))
                return QByteArray("err no answer");
        }
        return m_process.readLine().trimmed();
    }

    QProcess m_process;
};

// PRAGMA integrity_check of the file ("ok" when intact), opened as any program opens it (a
// journal left by a killed program is rolled back first).
inline QString integrityCheck(const QString& path)
{
    sqlite3* db = nullptr;
    QString result;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK) {
            QStringList lines;
            int rc;
            while ((rc = sqlite3_step(st)) == SQLITE_ROW)
                lines << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
            if (rc != SQLITE_DONE)
                lines << QString::fromUtf8(sqlite3_errmsg(db));
            result = lines.join(QLatin1Char('\n'));
        } else {
            result = QString::fromUtf8(sqlite3_errmsg(db));
        }
        sqlite3_finalize(st);
    } else {
        result = QString::fromUtf8(db ? sqlite3_errmsg(db) : "cannot open");
    }
    sqlite3_close(db);
    return result;
}

// Every section's note as the file holds it, its UTF-8 bytes; nothing for a null note.
inline QMap<int, std::optional<QByteArray>> storedNotes(const QString& path)
{
    QMap<int, std::optional<QByteArray>> notes;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT ID, note FROM tblMain", -1, &st, nullptr) == SQLITE_OK) {
            while (sqlite3_step(st) == SQLITE_ROW) {
                std::optional<QByteArray> note;
                if (sqlite3_column_type(st, 1) != SQLITE_NULL)
                    note = QByteArray(reinterpret_cast<const char*>(sqlite3_column_blob(st, 1)),
                                      sqlite3_column_bytes(st, 1));
                notes.insert(sqlite3_column_int(st, 0), note);
            }
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return notes;
}

// The log a driver in crash or steady mode keeps, read as it grows: for each section, the last
// note whose write had returned and the note being written, if any, with the keys typed into it.
class NoteLog {
public:
    struct Key {
        qint64 ms = 0;    // when it was typed, on the monotonic clock
        QByteArray note;  // the pane's text after it
    };
    struct Section {
        std::optional<QByteArray> written;  // the last note whose write had returned
        std::optional<QByteArray> typing;   // typed, its write not yet known to have returned
        QList<Key> keys;                    // the keys typed into it since, in steady mode
        QList<QByteArray> all;              // every note typed for the section, and every join
    };

    explicit NoteLog(QString path) : m_path(std::move(path)) {}

    // Takes in the complete lines added since the last call; false (and why) on a line that
    // makes no sense.
    bool update(QString* why)
    {
        QFile f(m_path);
        if (!f.open(QIODevice::ReadOnly))
            return true;  // no note typed yet
        f.seek(m_offset);
        QByteArray data = f.readAll();
        const qsizetype end = data.lastIndexOf('\n');
        if (end < 0)
            return true;
        data.truncate(end + 1);
        m_offset += end + 1;
        for (const QByteArray& line : data.split('\n')) {
            if (line.isEmpty())
                continue;
            const QList<QByteArray> field = line.split(' ');
            bool ok = false;
            const int id = field.value(1).toInt(&ok);
            const QByteArray kind = field.value(0);
            const bool known = kind == "P" || kind == "D" || kind == "J" || kind == "K";
            const qsizetype fields = kind == "K" ? 4 : 3;
            bool timeOk = kind != "K";
            const qint64 ms = kind == "K" ? field.value(2).toLongLong(&timeOk) : 0;
            if (!known || field.size() != fields || !ok || !timeOk) {
                *why = QStringLiteral("bad log line: ") + QString::fromLatin1(line.left(200));
                return false;
            }
            const QByteArray note = QByteArray::fromBase64(field.last());
            Section& s = sections[id];
            if (kind == "P") {
                s.typing = note;
                s.keys.clear();
                s.all.append(note);
                endsTyping = true;
            } else if (kind == "K") {
                s.typing = note;
                s.keys.append({ms, note});
                endsTyping = true;
            } else if (kind == "D") {
                if (s.typing != note) {
                    *why = QStringLiteral("write confirmed for a note never typed, section %1").arg(id);
                    return false;
                }
                s.written = note;
                s.typing.reset();
                s.keys.clear();
                ++confirmed;
                endsTyping = false;
            } else {
                s.written = note;
                s.typing.reset();
                s.keys.clear();
                s.all.append(note);
                ++confirmed;
                ++joined;
                endsTyping = false;
            }
        }
        return true;
    }

    QMap<int, Section> sections;
    int confirmed = 0;        // writes that returned
    int joined = 0;           // of which found another program's note there and joined both
    bool endsTyping = false;  // the last line is a note typed whose write had not returned

private:
    QString m_path;
    qint64 m_offset = 0;
};

}  // namespace testing
