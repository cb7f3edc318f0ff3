#pragma once
// Only a regular file can be a book. Opening anything else may never return: a FIFO waits for a
// writer, a device may wait for its hardware or act on being opened. These look at the file
// without opening it first, and open it, when they do, without waiting.

#include <QString>
#include <optional>

namespace core::platform {

// True when path, its links followed, is a regular file (whether or not it can be read).
bool isRegularFile(const QString& path);

// The file opened read only without waiting (O_NONBLOCK), when it is a regular file once open;
// -1 otherwise. With noFollow a link is not followed (and so not opened). The caller closes it.
int openRegularFile(const QString& path, bool noFollow = false);

// A link on the way to path (path itself or one of its folders) that leads nowhere: its target
// is missing, or the links go round in a circle.
struct BrokenLink {
    QString link;    // the link, absolute
    QString target;  // what it names, as it names it
    bool loop = false;
};
std::optional<BrokenLink> brokenLinkTo(const QString& path);

}  // namespace core::platform
