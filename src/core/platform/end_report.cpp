/*
 * Appends failure texts to a file that outlives the process and hands them over at a later start.
 * Writing tries the folders in order and stops at the first that takes the whole text; reading
 * goes through both, since separate failures may have landed in different places. The two sides
 * share nothing but the path list, so a place dropped from it is no longer read either.
 */
#include "core/platform/end_report.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cstdio>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace core::platform {

namespace {

const QString kFileName = QStringLiteral("korvin-last-end.txt");

// The places the report may be kept, in the order they are tried.
QStringList reportPaths()
{
    QStringList paths;
    for (const auto location : {QStandardPaths::GenericConfigLocation, QStandardPaths::GenericDataLocation}) {
        const QString folder = QStandardPaths::writableLocation(location);
        // An empty location would otherwise give a path under the root, /korvin/.
        if (!folder.isEmpty())
            paths << folder + QStringLiteral("/korvin/") + kFileName;
    }
    return paths;
}

bool append(const QString& path, const QByteArray& bytes)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
#ifdef Q_OS_UNIX
    // Private like the settings: a report may hold a note.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    qsizetype done = 0;
    // write() may take fewer bytes than asked, so each pass goes on from done.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n <= 0)
            break;
        done += n;
    }
    const bool ok = done == bytes.size() && ::fsync(fd) == 0;
    ::close(fd);
    return ok;
#else
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Append) && file.write(bytes) == bytes.size();
#endif
}

}  // namespace

bool reportAtEnd(const QString& text)
{
    // The blank line parts this text from the next one appended.
    const QByteArray bytes = text.toUtf8() + "\n\n";
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
    for (const QString& path : reportPaths()) {
        if (append(path, bytes))
            return true;
    }
    return false;
}

EndReport takeEndReport()
{
    EndReport report;
    for (const QString& path : reportPaths()) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll()).trimmed();
        file.close();
        const QString told = path + QStringLiteral(".told");
        // QFile::rename refuses a name already in use, so the older copy goes first.
        QFile::remove(told);
        if (!QFile::rename(path, told) && !QFile::remove(path))
            continue;  // would be told again at every start
        if (text.isEmpty())
            continue;
        if (!report.text.isEmpty())
            report.text += QStringLiteral("\r\n\r\n");
        report.text += text;
        report.keptIn = told;
    }
    // Down to \n first, so that a \r\n already there does not become \r\r\n: a\r\nb\nc ends as
    // a\r\nb\r\nc.
    report.text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return report;
}

}  // namespace core::platform
