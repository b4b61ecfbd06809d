#include "xplat/libs/offsetpath/src/offsetpath/geometry_lock.h"

namespace offsetpath {

std::recursive_mutex& GeometryLock() {
    static std::recursive_mutex lock;
    return lock;
}

}  // namespace offsetpath
