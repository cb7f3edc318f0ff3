#pragma once
// What the fuzz targets share: the entry point they define, and how a target reports a wrong
// answer. A report ends the process with abort(), which the fuzzer records as a crash with the
// input that caused it, and which fails the replay test.

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace fuzzref {

// A text shown so that every byte can be read back: printable ASCII as itself, the rest as \xNN.
inline std::string shownBytes(std::string_view bytes)
{
    std::string out;
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        if (b >= 0x20 && b < 0x7F && b != '\\') {
            out += ch;
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", b);
            out += buf;
        }
    }
    return out;
}

inline std::string shown(const QString& text)
{
    return shownBytes(text.toUtf8().toStdString());
}

[[noreturn]] inline void fail(const std::string& what)
{
    std::fprintf(stderr, "FUZZ CHECK FAILED: %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}

}  // namespace fuzzref
