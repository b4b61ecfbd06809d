#pragma once
// Naming the current thread. Linux keeps 15 bytes of a thread's name; longer names are cut there (at a
// character boundary), and reading a name back gives what the system kept.

#include <string>

namespace assetra::thread::detail {

std::string GetThreadName();
// With a null name does nothing and answers false; otherwise stores the current name in `previous`,
// names the thread and answers true.
bool SetThreadName(const char* name, std::string& previous);
void SetThreadName(const std::string& name);

}  // namespace assetra::thread::detail
