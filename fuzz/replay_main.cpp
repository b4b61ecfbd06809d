// Replays corpora through their targets without libFuzzer: `dorvo_fuzz_replay NAME PATH...` runs every
// file named, and every file below every folder named, through the target NAME. The tests run each
// seed corpus this way, so inputs that once broke a reader keep being checked.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "fuzz/harness.h"

namespace dorvo::fuzz {
std::map<std::string, Target>& targets();
}

namespace {

std::vector<std::filesystem::path> inputsBelow(const std::filesystem::path& path) {
    std::vector<std::filesystem::path> inputs;
    if (std::filesystem::is_directory(path)) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(path))
            if (entry.is_regular_file()) inputs.push_back(entry.path());
    } else {
        inputs.push_back(path);
    }
    std::sort(inputs.begin(), inputs.end());
    return inputs;
}

}  // namespace

int main(int argc, char** argv) {
    auto& targets = dorvo::fuzz::targets();
    if (argc < 3 || !targets.count(argv[1])) {
        std::fprintf(stderr, "usage: %s TARGET FILE-OR-FOLDER...\ntargets:", argv[0]);
        for (const auto& [name, target] : targets) std::fprintf(stderr, " %s", name.c_str());
        std::fprintf(stderr, "\n");
        return 2;
    }
    const auto target = targets.at(argv[1]);
    std::size_t replayed = 0;
    for (int i = 2; i < argc; ++i) {
        for (const auto& input : inputsBelow(argv[i])) {
            std::ifstream in(input, std::ios::binary);
            std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (!in.good() && !in.eof()) {
                std::fprintf(stderr, "cannot read %s\n", input.c_str());
                return 1;
            }
            std::fprintf(stderr, "%s\n", input.c_str());
            target(bytes.data(), bytes.size());
            ++replayed;
        }
    }
    if (replayed == 0) {
        std::fprintf(stderr, "no inputs\n");
        return 1;
    }
    std::printf("%zu inputs replayed through %s\n", replayed, argv[1]);
    return 0;
}
