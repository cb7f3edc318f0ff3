#pragma once
// UTF-8 written a code point at a time, for the code that builds texts without Qt: the reader of
// Access books, and the fuzz tests that hand the program texts of their own making.

#include <string>

namespace jet {

// Appends the UTF-8 bytes of c, a Unicode scalar value (U+0000 to U+10FFFF, no surrogate).
inline void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

}  // namespace jet
