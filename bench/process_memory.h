#pragma once
// For the start-up processes that bench.sh times.

#include <fstream>
#include <string>

// With a file name as first argument, writes there the process's private (anonymous) resident
// memory in KiB, which unlike the peak resident size leaves out the shared library and font
// files.
inline void writePrivateMemory(int argc, char** argv)
{
    if (argc < 2)
        return;
    std::ifstream status("/proc/self/status");
    std::ofstream out(argv[1]);
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("RssAnon:", 0) == 0)
            out << std::stol(line.substr(8)) << "\n";
    }
}
