/*
 * Has glibc hand free heap memory back; without glibc it does nothing.
 */
#include "platform/host/freed_memory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace host {

void returnFreedMemoryToSystem() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace host
