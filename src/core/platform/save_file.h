#pragma once
// Writing a whole file so that it is either replaced whole or not at all. Every file the program
// writes for the reader (an exported page, the Feast writings, the settings) goes through here.

#include <QByteArray>
#include <QString>

namespace core::platform {

// Writes the bytes to a new file beside path and, once they are known to be on the disk, puts it
// in the place of path. On any failure the file that was at path is left byte for byte as it
// was, no partial or temporary file is left behind, false is returned and error (when given)
// says why.
bool saveFileWhole(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// Who may read a file that saveFileWhole makes where there was none; a file that is there keeps
// its own mode either way.
enum class NewFileAccess { Everyone, OwnerOnly };
bool saveFileWhole(const QString& path, const QByteArray& bytes, QString* error, NewFileAccess access);

#ifdef Q_OS_UNIX
// The system's text for an errno value.
QString systemErrorText(int code);

// Writes every byte to the descriptor, again after an interrupted call; on failure returns false
// with the errno value in code (ENOSPC for a write that takes nothing).
bool writeAll(int fd, const char* data, qint64 size, int* code);

// Makes a new or changed name in the folder durable.
bool syncFolder(const QString& folder);
#endif

}  // namespace core::platform
