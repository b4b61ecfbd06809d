#include "platform/synckit/json_reader.h"

#include "platform/foundation/json.h"

namespace synckit {

bool GsJsonReader::Parse(std::string_view text, std::string* error, std::size_t maxBytes) {
    root_ = ns::Value();
    if (text.size() > maxBytes) {
        if (error) *error = "JSON answer too large (" + std::to_string(text.size()) + " bytes)";
        return false;
    }
    ns::ErrorPtr parseError;
    auto value = ns::jsonFromData(text, &parseError);
    if (!value) {
        if (error) *error = parseError ? parseError->localizedDescription() : std::string("bad JSON");
        return false;
    }
    root_ = std::move(*value);
    return true;
}

const ns::Value* GsJsonReader::Find(const ns::Value& node, std::string_view dottedPath) {
    const ns::Value* current = &node;
    if (dottedPath.empty()) return current;
    while (true) {
        auto dot = dottedPath.find('.');
        std::string key(dottedPath.substr(0, dot));
        if (!current->isDictionary()) return nullptr;
        current = current->find(key);
        if (!current) return nullptr;
        if (dot == std::string_view::npos) return current;
        dottedPath.remove_prefix(dot + 1);
    }
}

bool GsJsonReader::GetStr(const ns::Value& node, std::string_view path, std::string* out) {
    const ns::Value* value = Find(node, path);
    if (!value || !value->isString()) return false;
    if (out) *out = value->stringValue();
    return true;
}

bool GsJsonReader::GetInt(const ns::Value& node, std::string_view path, std::int64_t* out) {
    const ns::Value* value = Find(node, path);
    if (!value || !value->isInteger()) return false;
    if (out) *out = value->integerValue();
    return true;
}

const ns::Array* GsJsonReader::GetArray(const ns::Value& node, std::string_view path) {
    const ns::Value* value = Find(node, path);
    return value && value->isArray() ? &value->arrayValue() : nullptr;
}

}  // namespace synckit
