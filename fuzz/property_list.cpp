// XML and binary property lists: a list that reads must write in both forms; the binary form gives the
// value back whole, and the XML form's text is the same when read back and written again.
#include <cmath>
#include <string>

#include "fuzz/harness.h"
#include "platform/foundation/property_list.h"

namespace {

// Whether `test` holds for the value or a value inside it, or `keyTest` for a dictionary key inside it.
template <class Test, class KeyTest>
bool holdsAnywhere(const ns::Value& value, const Test& test, const KeyTest& keyTest) {
    if (test(value)) return true;
    if (value.isArray()) {
        for (const auto& item : value.arrayValue())
            if (holdsAnywhere(item, test, keyTest)) return true;
    }
    if (value.isDictionary()) {
        for (const auto& [key, item] : value.dictionaryValue())
            if (keyTest(key) || holdsAnywhere(item, test, keyTest)) return true;
    }
    return false;
}

bool hasNul(const std::string& text) { return text.find('\0') != std::string::npos; }

// Whether the value holds a date whose whole seconds since the reference date need more than 32 bits,
// which the binary form cannot keep (an XML list may carry one).
bool holdsDateBeyond32BitSeconds(const ns::Value& value) {
    return holdsAnywhere(
        value,
        [](const ns::Value& v) {
            if (!v.isDate()) return false;
            const double whole = std::trunc(v.dateValue().secondsSinceReferenceDate);
            return !(whole >= -2147483648.0 && whole <= 2147483647.0);
        },
        [](const std::string&) { return false; });
}

// Whether the value holds a text or key with a NUL character, which the binary writer refuses rather
// than cut short (an XML list cannot carry one, a binary list can).
bool holdsNulCharacter(const ns::Value& value) {
    return holdsAnywhere(
        value, [](const ns::Value& v) { return v.isString() && hasNul(v.stringValue()); }, hasNul);
}

// Value equality in which a NaN equals a NaN (a list may hold one; it is not equal to itself).
bool sameValue(const ns::Value& a, const ns::Value& b) {
    if (a.isReal() && b.isReal() && std::isnan(a.realValue()) && std::isnan(b.realValue())) return true;
    if (a.type() != b.type()) return false;
    if (a.isArray()) {
        const auto& left = a.arrayValue();
        const auto& right = b.arrayValue();
        if (left.size() != right.size()) return false;
        for (std::size_t i = 0; i < left.size(); ++i)
            if (!sameValue(left[i], right[i])) return false;
        return true;
    }
    if (a.isDictionary()) {
        const auto& left = a.dictionaryValue();
        const auto& right = b.dictionaryValue();
        if (left.size() != right.size()) return false;
        for (auto l = left.begin(), r = right.begin(); l != left.end(); ++l, ++r)
            if (l->first != r->first || !sameValue(l->second, r->second)) return false;
        return true;
    }
    return a == b;
}

void checkRoundTrip(const ns::Value& value, ns::PropertyListFormat format) {
    ns::ErrorPtr error;
    auto written = ns::dataFromPropertyList(value, format, &error);
    // A list read from bytes has no null, so every one that read writes in binary, except one with a
    // date the binary form cannot hold or a text with a NUL character, each refused with that reason;
    // the XML form refuses, with an error, text it cannot hold (control characters from a binary list).
    if (!written && format == ns::PropertyListFormat::Xml && error) return;
    if (!written && format == ns::PropertyListFormat::Binary && error &&
        error->localizedFailureReason() == "date out of range") {
        DORVO_FUZZ_CHECK(holdsDateBeyond32BitSeconds(value), "a date in range was refused by the binary writer");
        return;
    }
    if (!written && format == ns::PropertyListFormat::Binary && error &&
        error->localizedFailureReason() == "text holding a NUL character") {
        DORVO_FUZZ_CHECK(holdsNulCharacter(value), "text without a NUL character was refused by the binary writer");
        return;
    }
    DORVO_FUZZ_CHECK(written, "a property list that was read cannot be written: " +
                                  (error ? error->localizedFailureReason() : std::string("no error")));
    auto reread = ns::propertyListFromData(*written);
    DORVO_FUZZ_CHECK(reread, "a written property list does not read back");
    if (format == ns::PropertyListFormat::Binary) {
        // Only the value is compared: libplist shares two equal data objects in the written form when
        // their addresses happen to hash alike, so the layout of the bytes may differ between writes.
        DORVO_FUZZ_CHECK(sameValue(*reread, value), "a written binary property list reads back different");
        return;
    }
    // The XML form keeps dates to the second, so it is its text that must settle after one write.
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
