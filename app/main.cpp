// The process entry: the process exits with the host's result once the application has quit and its
// saves have ended.

#include <cstdlib>

#include "app/entry/dorvo_entry.h"

int main(int argc, char** argv) { std::exit(dorvoMain(argc, argv)); }
