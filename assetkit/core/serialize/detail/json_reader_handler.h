#pragma once
// Builds a JsonValue tree from the reader's events. It never lets an exception into the reader: a
// broken limit ends the parse (the event answers false) and the reason is kept for the caller.

#include <cstdint>
#include <string>
#include <vector>

#include "assetkit/core/common/exception.h"
#include "assetkit/core/serialize/json_value.h"

namespace assetra::serialize::detail {

class ExceededDepthLimit : public Exception {
public:
    const char* what() const noexcept override { return "The number of nested objects has exceeded the limit."; }
};

class ExceededListLimit : public Exception {
public:
    const char* what() const noexcept override {
        return "The number of objects in the array has exceeded the limit.";
    }
};

class JsonReaderHandler {
public:
    enum class Stop {
        kNone,              // the handler never ended the parse
        kRootNotContainer,  // the document's root is a scalar
        kNumberTooBig,      // a number beyond the doubles' range
        kException,         // a limit (or a type mismatch) ended it; see Message
    };

    JsonReaderHandler(JsonValue* root, unsigned depthLimit, unsigned listLimit)
        : mRoot(root), mDepthLimit(depthLimit), mListLimit(listLimit) {}

    bool Null() { return Insert(JsonValue()); }
    bool Bool(bool value) { return Insert(JsonValue(value)); }
    bool Int(int value) { return Insert(JsonValue(static_cast<double>(value))); }
    bool Uint(unsigned value) { return Insert(JsonValue(static_cast<double>(value))); }
    bool Int64(std::int64_t value) { return Insert(JsonValue(static_cast<double>(value))); }
    bool Uint64(std::uint64_t value) { return Insert(JsonValue(static_cast<double>(value))); }
    bool Double(double value) { return Number(value); }
    // Numbers are read from their text here: the reader's own conversion strays at the edge of the
    // doubles' range (2e308 gives NaN or a tiny number), while the C library's is exact.
    bool RawNumber(const char* text, unsigned length, bool copy);
    bool String(const char* text, unsigned length, bool copy);
    bool Key(const char* text, unsigned length, bool copy);
    bool StartObject() { return Start(JsonValue::kMap); }
    bool EndObject(unsigned) { return End(); }
    bool StartArray() { return Start(JsonValue::kList); }
    bool EndArray(unsigned) { return End(); }

    Stop StoppedBy() const { return mStop; }
    // The text of the exception that ended the parse.
    const std::string& Message() const { return mMessage; }

private:
    bool Number(double value);
    bool Start(JsonValue::Type type);
    bool End();
    bool Insert(JsonValue&& value);
    // Puts the value into the innermost open container; throws when a limit is broken.
    void InsertJsonValue(JsonValue& value);

    JsonValue* mRoot;
    std::vector<JsonValue*> mStack;
    // Kept apart from the name itself: "" is a valid member name.
    bool mHasPendingName = false;
    std::string mPendingName;
    unsigned mDepthLimit;
    unsigned mListLimit;
    Stop mStop = Stop::kNone;
    std::string mMessage;
};

}  // namespace assetra::serialize::detail
