#include "platform/foundation/property_list.h"

#include <plist/plist.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "platform/foundation/property_list_xml.h"

namespace ns {

namespace {

using detail::corruptPropertyListError;
using detail::invalidPropertyListError;
using detail::kMaxPropertyListDepth;

constexpr const char* kUidKey = "CF$UID";

struct PlistDeleter {
    void operator()(void* node) const { plist_free(static_cast<plist_t>(node)); }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

bool isBinary(const Data& data) { return data.size() >= 8 && std::memcmp(data.data(), "bplist00", 8) == 0; }

std::optional<Value> valueFromNode(plist_t node, int depth, std::string& failure) {
    if (depth > kMaxPropertyListDepth) {
        failure = "nesting too deep";
        return std::nullopt;
    }
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        std::uint8_t b = 0;
        plist_get_bool_val(node, &b);
        return Value(b != 0);
    }
    case PLIST_UINT: {
        // The binary form stores signed 64-bit integers; libplist hands them over as their bit pattern.
        std::uint64_t bits = 0;
        plist_get_uint_val(node, &bits);
        return Value(static_cast<long long>(bits));
    }
    case PLIST_REAL: {
        double d = 0;
        plist_get_real_val(node, &d);
        return Value(d);
    }
    case PLIST_STRING:
    case PLIST_KEY: {
        std::uint64_t length = 0;
        const char* text = plist_get_string_ptr(node, &length);
        return Value(std::string(text ? text : "", text ? length : 0));
    }
    case PLIST_DATA: {
        std::uint64_t length = 0;
        const char* bytes = plist_get_data_ptr(node, &length);
        return Value(Data(bytes, bytes + (bytes ? length : 0)));
    }
    case PLIST_DATE: {
        // libplist splits the stored seconds into whole seconds and a fraction whose sign it drops.
        std::int32_t sec = 0, usec = 0;
        plist_get_date_val(node, &sec, &usec);
        double fraction = std::abs(usec) / 1e6;
        return Value(Date{sec < 0 ? sec - fraction : sec + fraction});
    }
    case PLIST_UID: {
        std::uint64_t uid = 0;
        plist_get_uid_val(node, &uid);
        return Value(Dictionary{{kUidKey, Value(static_cast<long long>(uid))}});
    }
    case PLIST_ARRAY: {
        Array out;
        std::uint32_t count = plist_array_get_size(node);
        out.reserve(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            auto item = valueFromNode(plist_array_get_item(node, i), depth + 1, failure);
            if (!item) return std::nullopt;
            out.push_back(std::move(*item));
        }
        return Value(std::move(out));
    }
    case PLIST_DICT: {
        Dictionary out;
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        for (;;) {
            char* key = nullptr;
            plist_t item = nullptr;
            plist_dict_next_item(node, it, &key, &item);
            if (!item) {
                std::free(key);
                break;
            }
            auto converted = valueFromNode(item, depth + 1, failure);
            if (!converted || !key) {
                std::free(key);
                std::free(it);
                if (failure.empty()) failure = "bad dictionary entry";
                return std::nullopt;
            }
            out[key] = std::move(*converted);
            std::free(key);
        }
        std::free(it);
        return Value(std::move(out));
    }
    default:
        failure = "unknown object type";
        return std::nullopt;
    }
}

plist_t nodeFromValue(const Value& value, int depth, std::string& failure) {
    if (depth > kMaxPropertyListDepth) {
        failure = "nesting too deep";
        return nullptr;
    }
    switch (value.type()) {
    case Value::Type::Null: failure = "a property list cannot hold null"; return nullptr;
    case Value::Type::Bool: return plist_new_bool(value.boolValue() ? 1 : 0);
    case Value::Type::Integer: return plist_new_uint(static_cast<std::uint64_t>(value.integerValue()));
    case Value::Type::Real: return plist_new_real(value.realValue());
    case Value::Type::String: return plist_new_string(value.stringValue().c_str());
    case Value::Type::Data: {
        const Data& bytes = value.dataValue();
        return plist_new_data(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    case Value::Type::Date: {
        // libplist takes whole seconds and microseconds and stores their sum, so the fraction stays
        // positive below a floored second.
        double seconds = value.dateValue().secondsSinceReferenceDate;
        double whole = std::floor(seconds);
        if (!std::isfinite(seconds) || whole < std::numeric_limits<std::int32_t>::min() ||
            whole > std::numeric_limits<std::int32_t>::max()) {
            failure = "date out of range";
            return nullptr;
        }
        auto usec = static_cast<std::int32_t>(std::lround((seconds - whole) * 1e6));
        auto sec = static_cast<std::int32_t>(whole);
        if (usec >= 1000000) {
            usec -= 1000000;
            if (sec == std::numeric_limits<std::int32_t>::max()) {
                failure = "date out of range";
                return nullptr;
            }
            ++sec;
        }
        return plist_new_date(sec, usec);
    }
    case Value::Type::Array: {
        PlistPtr array(plist_new_array());
        for (const auto& item : value.arrayValue()) {
            plist_t node = nodeFromValue(item, depth + 1, failure);
            if (!node) return nullptr;
            plist_array_append_item(array.get(), node);
        }
        return array.release();
    }
    case Value::Type::Dictionary: {
        const Dictionary& entries = value.dictionaryValue();
        // A keyed archive's object reference, as the XML form and our reader spell it.
        if (entries.size() == 1 && entries.begin()->first == kUidKey && entries.begin()->second.isInteger() &&
            entries.begin()->second.integerValue() >= 0) {
            return plist_new_uid(static_cast<std::uint64_t>(entries.begin()->second.integerValue()));
        }
        PlistPtr dict(plist_new_dict());
        for (const auto& [key, item] : entries) {
            plist_t node = nodeFromValue(item, depth + 1, failure);
            if (!node) return nullptr;
            plist_dict_set_item(dict.get(), key.c_str(), node);
        }
        return dict.release();
    }
    }
    return nullptr;
}

}  // namespace

std::optional<Value> propertyListFromData(const Data& data, ErrorPtr* error) {
    if (!isBinary(data)) return detail::xmlPropertyListFromData(data, error);
    if (data.size() > std::numeric_limits<std::uint32_t>::max()) {
        if (error) *error = corruptPropertyListError("too large");
        return std::nullopt;
    }
    plist_t raw = nullptr;
    plist_from_bin(reinterpret_cast<const char*>(data.data()), static_cast<std::uint32_t>(data.size()), &raw);
    PlistPtr root(raw);
    if (!root) {
        if (error) *error = corruptPropertyListError("malformed binary property list");
        return std::nullopt;
    }
    std::string failure;
    auto value = valueFromNode(root.get(), 1, failure);
    if (!value && error) *error = corruptPropertyListError(failure);
    return value;
}

std::optional<Data> dataFromPropertyList(const Value& value, PropertyListFormat format, ErrorPtr* error) {
    if (format == PropertyListFormat::Xml) return detail::xmlDataFromPropertyList(value, error);
    std::string failure;
    PlistPtr root(nodeFromValue(value, 1, failure));
    if (!root) {
        if (error) *error = invalidPropertyListError(failure);
        return std::nullopt;
    }
    char* bytes = nullptr;
    std::uint32_t length = 0;
    plist_to_bin(root.get(), &bytes, &length);
    if (!bytes) {
        if (error) *error = invalidPropertyListError("the binary form could not be made");
        return std::nullopt;
    }
    Data out(bytes, bytes + length);
    plist_to_bin_free(bytes);
    return out;
}

}  // namespace ns
