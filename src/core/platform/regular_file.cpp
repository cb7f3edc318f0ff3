#include "core/platform/regular_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace core::platform {

bool isRegularFile(const QString& path)
{
    struct stat info {};
    return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

int openRegularFile(const QString& path, bool noFollow)
{
    if (path.isEmpty())
        return -1;
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    // Looked at before it is opened, so that a device is never opened at all; and again once
    // open, in case another program put something else in its place meanwhile.
    if ((noFollow ? ::lstat(name.constData(), &info) : ::stat(name.constData(), &info)) != 0 || !S_ISREG(info.st_mode))
        return -1;
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | (noFollow ? O_NOFOLLOW : 0));
    if (fd < 0)
        return -1;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::optional<BrokenLink> brokenLinkTo(const QString& path)
{
    if (path.isEmpty())
        return std::nullopt;
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    struct stat info {};
    if (::stat(QFile::encodeName(absolute).constData(), &info) == 0)
        return std::nullopt;
    if (errno != ENOENT && errno != ELOOP && errno != ENOTDIR)
        return std::nullopt;
    // The first part of the path, from the root down, that is a link leading nowhere.
    const QStringList parts = absolute.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString at;
    for (const QString& part : parts) {
        at += QLatin1Char('/') + part;
        const QByteArray name = QFile::encodeName(at);
        if (::lstat(name.constData(), &info) != 0)
            return std::nullopt;  // missing, and not behind a link: simply not there
        if (!S_ISLNK(info.st_mode))
            continue;
        if (::stat(name.constData(), &info) == 0)
            continue;
        const bool loop = errno == ELOOP;
        if (errno != ENOENT && !loop)
            return std::nullopt;
        char target[4096];
        const ssize_t n = ::readlink(name.constData(), target, sizeof target);
        return BrokenLink{at, n > 0 ? QFile::decodeName(QByteArray(target, int(n))) : QString(), loop};
    }
    return std::nullopt;
}

}  // namespace core::platform
