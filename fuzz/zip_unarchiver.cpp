// The unarchiver: any bytes extract or fail with an error, and nothing lands outside the folder.
#include "framework/Classes/model/zippy/kpx_zip_unarchiver.h"
#include "fuzz/extraction_check.h"
#include "fuzz/harness.h"

DORVO_FUZZ_TARGET(zip_unarchiver) {
    dorvo::fuzz::ExtractionRoom room(data, size);
    // Small limits keep an input from filling the disk; the limits are part of what is fuzzed.
    KPXZipUnarchiver::Limits limits;
    limits.maxEntries = 200;
    limits.maxTotalBytes = 16 << 20;
    ns::ErrorPtr error;
    bool extracted = KPXZipUnarchiver::extractArchiveIntoDir(room.archive, room.folder, limits, &error);
    DORVO_FUZZ_CHECK(extracted == (error == nullptr), "success and error disagree");
    room.checkNothingEscaped();
    return 0;
}
