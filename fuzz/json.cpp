// JSON: a document that reads writes, and what is written reads back to the same text.
#include "fuzz/harness.h"
#include "platform/foundation/json.h"

DORVO_FUZZ_TARGET(json) {
    ns::ErrorPtr error;
    auto value = ns::jsonFromData(std::string_view(reinterpret_cast<const char*>(data), size), &error);
    if (!value) {
        DORVO_FUZZ_CHECK(error != nullptr, "a JSON document failed without an error");
        return 0;
    }
    auto written = ns::dataFromJson(*value);
    if (!written) return 0;  // JSON that reads need not write (a lone scalar, say)
    auto reread = ns::jsonFromData(*written);
    DORVO_FUZZ_CHECK(reread, "written JSON does not read back");
    auto rewritten = ns::dataFromJson(*reread);
    DORVO_FUZZ_CHECK(rewritten && *rewritten == *written, "JSON changes when read back");
    return 0;
}
