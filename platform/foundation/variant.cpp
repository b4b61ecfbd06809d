/*
 * Reads one alternative of the three-way variant and answers with the null value or a null pointer
 * for the others, so callers need not test the kind first.
 */
#include "platform/foundation/variant.h"

namespace ns {

const Value& Variant::value() const {
    if (const auto* v = std::get_if<Value>(&storage_)) return *v;
    return Value::null();
}

ObjectPtr Variant::object() const {
    if (const auto* o = std::get_if<ObjectPtr>(&storage_)) return *o;
    return nullptr;
}

ErrorPtr Variant::error() const {
    if (const auto* e = std::get_if<ErrorPtr>(&storage_)) return *e;
    return nullptr;
}

bool operator==(const Variant& a, const Variant& b) {
    if (a.storage_.index() != b.storage_.index()) return false;
    if (a.isValue()) return a.value() == b.value();
    // Pointers are compared, not contents.
    if (a.isObject()) return a.object() == b.object();
    return a.error() == b.error();
}

}  // namespace ns
