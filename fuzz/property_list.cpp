// XML and binary property lists: a list that reads must write in both forms, and what is written
// reads back to the same bytes when written again.
#include <cmath>

#include "fuzz/harness.h"
#include "platform/foundation/property_list.h"

namespace {

// Whether the value holds a date whose whole seconds since the reference date need more than 32 bits,
// which the binary form cannot keep (an XML list may carry one).
bool holdsDateBeyond32BitSeconds(const ns::Value& value) {
    if (value.isDate()) {
        const double whole = std::trunc(value.dateValue().secondsSinceReferenceDate);
        return !(whole >= -2147483648.0 && whole <= 2147483647.0);
    }
    if (value.isArray()) {
        for (const auto& item : value.arrayValue())
            if (holdsDateBeyond32BitSeconds(item)) return true;
    }
    if (value.isDictionary()) {
        for (const auto& [key, item] : value.dictionaryValue())
            if (holdsDateBeyond32BitSeconds(item)) return true;
    }
    return false;
}

void checkRoundTrip(const ns::Value& value, ns::PropertyListFormat format) {
    ns::ErrorPtr error;
    auto written = ns::dataFromPropertyList(value, format, &error);
    // A list read from bytes has no null, so every one that read writes in binary, except one with a
    // date the binary form cannot hold, which is refused with that reason; the XML form refuses, with an
    // error, text it cannot hold (control characters from a binary list).
    if (!written && format == ns::PropertyListFormat::Xml && error) return;
    if (!written && format == ns::PropertyListFormat::Binary && error &&
        error->localizedFailureReason() == "date out of range") {
        DORVO_FUZZ_CHECK(holdsDateBeyond32BitSeconds(value), "a date in range was refused by the binary writer");
        return;
    }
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
