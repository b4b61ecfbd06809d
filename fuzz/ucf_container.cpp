// The document container: unpacking any bytes succeeds or fails with an error, either way only the
// document folder changes.
#include "framework/Classes/model/zippy/kpx_ucf_zip_container.h"
#include "fuzz/extraction_check.h"
#include "fuzz/harness.h"

DORVO_FUZZ_TARGET(ucf_container) {
    dorvo::fuzz::ExtractionRoom room(data, size);
    KPXUCFZipContainer container(room.archive);
    // Atomic unpacking works in a fresh folder beside the document's; it must be gone afterwards.
    ns::ErrorPtr error = container.unpackageFilesAtomic(room.folder, true);
    room.checkNothingEscaped();
    if (!error) {
        // What unpacked packs again, and that container unpacks too.
        ns::ErrorPtr packed = container.packageFilesMimetypeAtomic(room.folder, "application/x-dorvo-fuzz", true);
        DORVO_FUZZ_CHECK(packed == nullptr, "an unpacked container does not pack again");
        ns::ErrorPtr again = container.unpackageFilesAtomic(room.folder, true);
        DORVO_FUZZ_CHECK(again == nullptr, "a container we packed does not unpack");
        room.checkNothingEscaped();
    }
    return 0;
}
