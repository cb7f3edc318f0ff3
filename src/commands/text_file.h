#pragma once
// Text files the program writes for the reader (the exported page, the Feast writings).

#include <QByteArray>
#include <QString>

namespace commands {

// The bytes of a text in the Western code page 1252; when a character cannot be held there the
// whole text is written as UTF-8 after a byte-order mark instead, so that nothing is lost.
QByteArray encodeTextFile(const QString& text);

// Writes the file whole or not at all (an earlier file stays as it was on a failure, and error
// says why).
bool writeTextFile(const QString& path, const QString& text, QString* error = nullptr);
// The same for bytes already encoded.
bool writeFileBytes(const QString& path, const QByteArray& bytes, QString* error = nullptr);

}  // namespace commands
