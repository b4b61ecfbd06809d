/*
 * Formats used and total storage, choosing the megabyte or gigabyte pattern by the amount used.
 */
#include "framework/Classes/view/kpx_storage_amount_text.h"

#include "framework/Classes/iosplus/kpx_file_functions.h"
#include "platform/foundation/format.h"

std::string KPXStorageAmountText(float used, float quota, const std::string& megabytesFormat,
                                 const std::string& gigabytesFormat) {
    if (used < 1.0f) {
        // 0.25 used gives 0.25 * 1024 = 256 megabytes; exactly 1.0 already takes the gigabyte
        // pattern.
        return ns::format(megabytesFormat, kpx::FloatRoundedToString(used * 1024, 0),
                          kpx::FloatRoundedToString(quota, 1));
    }
    return ns::format(gigabytesFormat, kpx::FloatRoundedToString(used, 1), kpx::FloatRoundedToString(quota, 1));
}
