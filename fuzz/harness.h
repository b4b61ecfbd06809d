#pragma once
// One fuzz target per file. Built with libFuzzer (the fuzz build, scripts/fuzz.sh) the target is the
// process's LLVMFuzzerTestOneInput; built for replay (the normal build) every target registers under
// its name, so one replay program runs each corpus through its target.
//
// A target returns 0; a broken promise of the reader (a value that does not read back, an extraction
// that leaves its folder) is reported by fuzzCheck, which aborts so both builds see a crash.

#include <cstddef>
#include <cstdint>
#include <string>

namespace dorvo::fuzz {

using Target = int (*)(const std::uint8_t* data, std::size_t size);

// Records a target for the replay program; returns true so it can initialise a static.
bool registerTarget(const char* name, Target target);

// Prints the broken promise and aborts.
[[noreturn]] void fail(const char* file, int line, const std::string& what);

// A fresh folder of the process's own below the temporary folder, made once; removed at exit. Making
// it points DORVO_HOME into it.
const std::string& scratchFolder();

}  // namespace dorvo::fuzz

#define DORVO_FUZZ_CHECK(condition, what) \
    do { \
        if (!(condition)) ::dorvo::fuzz::fail(__FILE__, __LINE__, what); \
    } while (0)

#ifdef DORVO_FUZZ_LIBFUZZER
#define DORVO_FUZZ_TARGET(name) \
    static int dorvoFuzz_##name(const std::uint8_t* data, std::size_t size); \
    extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) { \
        return dorvoFuzz_##name(data, size); \
    } \
    static int dorvoFuzz_##name(const std::uint8_t* data, std::size_t size)
#else
#define DORVO_FUZZ_TARGET(name) \
    static int dorvoFuzz_##name(const std::uint8_t* data, std::size_t size); \
    [[maybe_unused]] static const bool dorvoFuzzRegistered_##name = \
        ::dorvo::fuzz::registerTarget(#name, dorvoFuzz_##name); \
    static int dorvoFuzz_##name(const std::uint8_t* data, std::size_t size)
#endif
