#pragma once
// How many processors this process may run on: the cores of its affinity mask (as `taskset` or a
// container's cpuset sets it), never more than the machine has and never less than one. Threads sized by
// the machine's count alone would queue on the few cores a busy or pinned process is allowed.

namespace ns {

unsigned activeProcessorCount();

}  // namespace ns
