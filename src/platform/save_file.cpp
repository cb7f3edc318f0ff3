#include "platform/save_file.h"

#include <QFileInfo>
#include <QSaveFile>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace platform {

namespace {

QString systemError(int code)
{
#ifdef Q_OS_UNIX
    return QString::fromLocal8Bit(std::strerror(code));
#else
    Q_UNUSED(code);
    return QString();
#endif
}

}  // namespace

bool saveFileWhole(const QString& path, const QByteArray& bytes, QString* error)
{
    const auto fail = [error](const QString& why) {
        if (error)
            *error = why.isEmpty() ? QStringLiteral("The file could not be written.") : why;
        return false;
    };
    // Unbuffered, so that a write the disk cannot take fails at the write itself. A buffered
    // QSaveFile (Qt 6.4) whose data fails to reach the disk when commit() flushes it reports
    // success all the same and puts the empty new file in the place of the old one.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(file.errorString());
#ifdef Q_OS_UNIX
    // Written through the descriptor, so that the reason of a refusal is the system's own (Qt
    // reports an unbuffered write that the disk refused as an unknown error).
    const int fd = file.handle();
    qint64 written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int code = n < 0 ? errno : ENOSPC;
            file.cancelWriting();
            return fail(systemError(code));
        }
        written += n;
    }
#else
    if (file.write(bytes) != bytes.size()) {
        const QString why = file.errorString();
        file.cancelWriting();
        return fail(why);
    }
#endif
#ifdef Q_OS_UNIX
    // Some file systems report a failed write only when the data is flushed to the disk; commit()
    // flushes too but ignores the answer. The old file is replaced only after a flush that worked.
    if (::fsync(file.handle()) != 0) {
        const int code = errno;
        file.cancelWriting();
        return fail(systemError(code));
    }
#endif
    if (!file.commit())
        return fail(file.errorString());
#ifdef Q_OS_UNIX
    // The new name in the folder is made durable as well, so that a power cut leaves the one file
    // or the other, never neither.
    const int folder = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
#endif
    return true;
}

}  // namespace platform
