// XML and binary property lists: a list that reads must write in both forms, and what is written
// reads back to the same bytes when written again.
#include "fuzz/harness.h"
#include "platform/foundation/property_list.h"

namespace {

void checkRoundTrip(const ns::Value& value, ns::PropertyListFormat format) {
    auto written = ns::dataFromPropertyList(value, format);
    // A list read from bytes has no null, so every one that read can be written.
    DORVO_FUZZ_CHECK(written, "a property list that was read cannot be written");
    auto reread = ns::propertyListFromData(*written);
    DORVO_FUZZ_CHECK(reread, "a written property list does not read back");
    auto rewritten = ns::dataFromPropertyList(*reread, format);
    DORVO_FUZZ_CHECK(rewritten && *rewritten == *written, "a property list changes when read back");
}

}  // namespace

DORVO_FUZZ_TARGET(property_list) {
    ns::ErrorPtr error;
    auto value = ns::propertyListFromData(ns::Data(data, data + size), &error);
    if (!value) {
        DORVO_FUZZ_CHECK(error != nullptr, "a property list failed without an error");
        return 0;
    }
    checkRoundTrip(*value, ns::PropertyListFormat::Xml);
    checkRoundTrip(*value, ns::PropertyListFormat::Binary);
    return 0;
}
