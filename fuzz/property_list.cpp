// XML and binary property lists: a list that reads must write in both forms, and what is written
// reads back to the same bytes when written again.
#include "fuzz/harness.h"
#include "platform/foundation/property_list.h"

namespace {

void checkRoundTrip(const ns::Value& value, ns::PropertyListFormat format) {
    ns::ErrorPtr error;
    auto written = ns::dataFromPropertyList(value, format, &error);
    // A list read from bytes has no null, so every one that read writes in binary; the XML form
    // refuses, with an error, text it cannot hold (control characters from a binary list).
    if (!written && format == ns::PropertyListFormat::Xml && error) return;
    DORVO_FUZZ_CHECK(written, "a property list that was read cannot be written: " +
                                  (error ? error->localizedFailureReason() : std::string("no error")));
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
