// Keyed archives: decoding any bytes ends in an object or an error, never a crash.
#include "fuzz/harness.h"
#include "platform/foundation/keyed_archive.h"

DORVO_FUZZ_TARGET(keyed_archive) {
    ns::Data bytes(data, data + size);
    ns::ErrorPtr error;
    ns::Variant root = ns::KeyedUnarchiver::unarchiveObjectWithData(bytes, &error);
    // Keyed decoding by hand, as the classes' decoders do it, over the same bytes.
    ns::KeyedUnarchiver coder(bytes);
    if (coder.isValid()) {
        for (const char* key : {"root", "$0", "NS.objects", "NS.keys", "NS.string"}) {
            coder.containsValueForKey(key);
            coder.decodeObjectForKey(key);
            coder.decodeObjectsForKey(key);
            coder.decodeInt64ForKey(key);
            coder.decodeDoubleForKey(key);
            coder.decodeBoolForKey(key);
        }
    }
    return 0;
}
