#pragma once
// Figures the operating system keeps about this process: resident memory, and how often the calling
// thread has been switched out (each sleep that ends is a wake-up).

#include <fstream>
#include <string>

namespace bench {

// The value of a "Name:   value" line of a /proc status file (0 when absent).
inline long procStatusField(const char* file, const std::string& name) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(name + ":", 0) == 0) return std::stol(line.substr(name.size() + 1));
    return 0;
}

inline double residentMegabytes() { return double(procStatusField("/proc/self/status", "VmRSS")) / 1024.0; }

// Voluntary and forced context switches of the calling thread so far.
inline long threadContextSwitches() {
    return procStatusField("/proc/thread-self/status", "voluntary_ctxt_switches") +
           procStatusField("/proc/thread-self/status", "nonvoluntary_ctxt_switches");
}

}  // namespace bench
