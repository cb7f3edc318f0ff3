// Runs a fuzz target over the inputs kept in its corpus, so that every test run checks again
// what the fuzzer once found. Arguments: files or folders of inputs. A target reports a wrong
// answer by aborting; this program fails as well when it finds no input at all or when one
// input takes far longer than the fuzzer allows.

#include "fuzz_check.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The fuzzer stops an input after one second in an optimised build; a debug or sanitizer build
// of the same code is several times slower, and a loaded test machine slower again.
constexpr double kSecondsPerInput = 20.0;

std::vector<std::filesystem::path> inputsOf(const std::filesystem::path& where)
{
    std::vector<std::filesystem::path> out;
    if (std::filesystem::is_directory(where)) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(where)) {
            if (entry.is_regular_file())
                out.push_back(entry.path());
        }
        std::sort(out.begin(), out.end());
    } else if (std::filesystem::is_regular_file(where)) {
        out.push_back(where);
    }
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    std::size_t count = 0;
    double slowest = 0;
    std::string slowestName;
    for (int a = 1; a < argc; ++a) {
        const std::vector<std::filesystem::path> inputs = inputsOf(argv[a]);
        if (inputs.empty()) {
            std::fprintf(stderr, "no inputs in %s\n", argv[a]);
            return 1;
        }
        for (const auto& path : inputs) {
            std::ifstream in(path, std::ios::binary);
            const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (!in.good() && !in.eof()) {
                std::fprintf(stderr, "cannot read %s\n", path.c_str());
                return 1;
            }
            // A copy of exactly the input's size, so that a read past its end is caught.
            std::vector<std::uint8_t> data(bytes.begin(), bytes.end());
            const auto start = std::chrono::steady_clock::now();
            LLVMFuzzerTestOneInput(data.data(), data.size());
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (seconds > slowest) {
                slowest = seconds;
                slowestName = path.string();
            }
            if (seconds > kSecondsPerInput) {
                std::fprintf(stderr, "%s took %.1f s\n", path.c_str(), seconds);
                return 1;
            }
            ++count;
        }
    }
    if (count == 0) {
        std::fprintf(stderr, "no inputs given\n");
        return 1;
    }
    std::printf("%zu inputs passed; slowest %.3f s (%s)\n", count, slowest, slowestName.c_str());
    return 0;
}
