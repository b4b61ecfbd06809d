#pragma once
// Where a test keeps its files: inside the fresh home folder the test main gives every case.

#include <cstdlib>
#include <string>

inline std::string homePath(const std::string& name) { return std::string(std::getenv("DORVO_HOME")) + "/" + name; }
