#include "core/platform/save_file.h"

#include <QFileInfo>
#include <QSaveFile>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace core::platform {

#ifdef Q_OS_UNIX
QString systemErrorText(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

bool writeAll(int fd, const char* data, qint64 size, int* code)
{
    qint64 written = 0;
    while (written < size) {
        const ssize_t n = ::write(fd, data + written, size_t(size - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            *code = n < 0 ? errno : ENOSPC;
            return false;
        }
        written += n;
    }
    return true;
}

bool syncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}
#endif

bool saveFileWhole(const QString& path, const QByteArray& bytes, QString* error)
{
    return saveFileWhole(path, bytes, error, NewFileAccess::Everyone);
}

bool saveFileWhole(const QString& path, const QByteArray& bytes, QString* error, NewFileAccess access)
{
    const auto fail = [error](const QString& why) {
        if (error)
            *error = why.isEmpty() ? QStringLiteral("The file could not be written.") : why;
        return false;
    };
    // Unbuffered, so that a write the disk cannot take fails at the write itself. A buffered
    // QSaveFile (Qt 6.4) whose data fails to reach the disk when commit() flushes it reports
    // success all the same and puts the empty new file in the place of the old one.
    const bool existed = QFileInfo::exists(path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(file.errorString());
#ifdef Q_OS_UNIX
    // The new file has the mode of the one it replaces (QSaveFile gives it that); a file made
    // for the first time is the owner's alone when asked so, before a byte is in it.
    if (access == NewFileAccess::OwnerOnly && !existed && ::fchmod(file.handle(), S_IRUSR | S_IWUSR) != 0) {
        const int code = errno;
        file.cancelWriting();
        return fail(systemErrorText(code));
    }
    // Written through the descriptor, so that the reason of a refusal is the system's own (Qt
    // reports an unbuffered write that the disk refused as an unknown error).
    int code = 0;
    if (!writeAll(file.handle(), bytes.constData(), bytes.size(), &code)) {
        file.cancelWriting();
        return fail(systemErrorText(code));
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
        return fail(systemErrorText(code));
    }
#endif
    if (!file.commit())
        return fail(file.errorString());
#ifdef Q_OS_UNIX
    // The new name in the folder is made durable as well, so that a power cut leaves the one file
    // or the other, never neither.
    syncFolder(QFileInfo(path).absolutePath());
#endif
    return true;
}

}  // namespace core::platform
