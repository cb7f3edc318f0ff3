/*
 * Encodes a text with one byte for each character, and starts again in UTF-8 at the first
 * character without such a byte.
 */
#include "core/commands/text_file.h"

namespace core::commands {

namespace {
// Code page 1252 at 0x80..0x9F; the other bytes are Latin-1. 0 marks the five unused bytes.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};

// The byte for c, or -1: U+2019 stands at index 18, so it gives 0x92. The control characters
// U+0080 to U+009F give -1.
int cp1252Byte(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    for (int i = 0; i < 32; ++i) {
        if (kCp1252High[i] == c && c != 0)
            return 0x80 + i;
    }
    return -1;
}
}  // namespace

QByteArray encodeTextFile(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar ch : text) {
        const int b = cp1252Byte(ch.unicode());
        if (b < 0)
            return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
        bytes.append(char(b));
    }
    return bytes;
}

}  // namespace core::commands
