#pragma once
// Reading a book that is still in the Access (Jet) format and writing it as an SQLite book with
// the same tblMain. This code parses an untrusted file with a C library that can crash or run
// away on a damaged one, so the program never calls it itself: it runs in velathra-convert, a
// process of its own with limits on its memory, time and output (see book_location.h).
//
// Plain C++ with libmdb and SQLite, without Qt, so that the converter starts quickly.

#include <cstdint>
#include <string>
#include <string_view>

namespace jet {

struct AccessConversion {
    bool ok = false;
    std::string reason;  // why the file was refused, one line
    long rows = 0;       // rows written
};

// Reads tblMain of the Access file (opened read only; nothing in it is ever written) and writes
// every row, in the file's stored order, into a new tblMain of the SQLite file at target (an
// empty or missing file). Texts are converted to UTF-8 from the file's encoding; null stays null
// and a zero-length text stays a zero-length text.
AccessConversion convertAccessFile(const char* accessPath, const char* targetPath);

// A text as JET4 stores it (UCS-2 little endian, or its compressed form that starts with FF FE)
// in UTF-8. A lone surrogate becomes U+FFFD.
std::string jet4TextToUtf8(std::string_view raw);

// A text in a Windows code page (JET3) in UTF-8, as Windows reads it: a combining mark stays a
// character of its own after its letter, and the last character of the text is there too. Bytes
// the code page leaves undefined keep their value as a character, so that no byte is lost.
std::string codePageTextToUtf8(std::string_view raw, unsigned codePage);

}  // namespace jet
