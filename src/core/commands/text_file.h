#pragma once
// The bytes of the text files the program writes for the reader (the exported page, the Feast
// writings); platform::saveFileWhole writes them.

#include <QByteArray>
#include <QString>

namespace core::commands {

// The bytes of a text in the Western code page 1252; when a character cannot be held there the
// whole text is written as UTF-8 after a byte-order mark instead, so that nothing is lost.
QByteArray encodeTextFile(const QString& text);

}  // namespace core::commands
