// velathra-convert <Access file> <SQLite file>
//
// Converts a book in the Access (Jet) format into an SQLite book. The program starts it in a
// process of its own, with limits on its memory, time and output, because a damaged or hostile
// file can crash or stall the parser. It prints one line: "ok <rows>", or the reason the file
// was refused; the exit status is 0 when the book was written.

#include "access/access_book.h"

#include <csignal>
#include <cstdio>
#include <new>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fputs("usage: velathra-convert <Access file> <SQLite file>\n", stderr);
        return 2;
    }
    // Past the output limit a write fails (and is reported) rather than killing the process.
    std::signal(SIGXFSZ, SIG_IGN);
    jet::AccessConversion result;
    try {
        result = jet::convertAccessFile(argv[1], argv[2]);
    } catch (const std::bad_alloc&) {
        // The file read whole into memory, under the memory limit the program sets.
        result.reason = "the Access file is too large for the memory the converter is given";
    }
    if (!result.ok) {
        std::printf("%s\n", result.reason.c_str());
        return 1;
    }
    std::printf("ok %ld\n", result.rows);
    return 0;
}
