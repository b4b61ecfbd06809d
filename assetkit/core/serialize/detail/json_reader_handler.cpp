/*
 * Reader events grow the tree in place: a new container is linked into its parent first and then
 * pushed on mStack, so the top of the stack takes the next value and its size is the current
 * depth. A key waits in mPendingName until its value arrives. A refused event sets mStop before it
 * answers false, and JsonDecode picks the message and position from that.
 */
#include "assetkit/core/serialize/detail/json_reader_handler.h"

#include <locale.h>
#include <stdlib.h>

#include <cmath>
#include <utility>

namespace assetra::serialize::detail {

namespace {

// Numbers are written with a point whatever the process's locale says.
locale_t CLocale() {
    static locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return locale;
}

}  // namespace

bool JsonReaderHandler::RawNumber(const char* text, unsigned length, bool) {
    // strtod_l needs a terminated string, hence the copy. An overflowing token comes back infinite
    // and Number refuses it; 1e-400 just becomes 0.
    std::string token(text, length);
    return Number(strtod_l(token.c_str(), nullptr, CLocale()));
}

bool JsonReaderHandler::Number(double value) {
    // JSON has no infinity: a number beyond the largest double is refused as the reader would.
    if (!std::isfinite(value)) {
        mStop = Stop::kNumberTooBig;
        return false;
    }
    return Insert(JsonValue(value));
}

bool JsonReaderHandler::String(const char* text, unsigned length, bool) {
    JsonValue value(JsonValue::kString);
    value.GetString().assign(text, length);
    return Insert(std::move(value));
}

bool JsonReaderHandler::Key(const char* text, unsigned length, bool) {
    mPendingName.assign(text, length);
    mHasPendingName = true;
    return true;
}

bool JsonReaderHandler::Start(JsonValue::Type type) {
    // Only the first container fills the root. Once the root is closed the stack is empty again
    // but the root is no longer null.
    if (mStack.empty() && mRoot->GetType() == JsonValue::kNull) {
        JsonValue container(type);
        swap(*mRoot, container);
        mStack.push_back(mRoot);
        return true;
    }
    return Insert(JsonValue(type));
}

bool JsonReaderHandler::End() {
    if (!mStack.empty()) mStack.pop_back();
    return true;
}

bool JsonReaderHandler::Insert(JsonValue&& value) {
    if (mStack.empty()) {
        // The reader takes any value as a document; this kit's documents are maps or lists.
        mStop = Stop::kRootNotContainer;
        return false;
    }
    try {
        InsertJsonValue(value);
        return true;
    } catch (const Exception& exception) {
        mStop = Stop::kException;
        mMessage = exception.what();
        return false;
    }
}

void JsonReaderHandler::InsertJsonValue(JsonValue& value) {
    JsonValue* container = mStack.back();
    JsonValue* inserted = nullptr;
    if (container->GetType() == JsonValue::kMap) {
        // A repeated name finds its existing member, so the last value wins; the old one leaves
        // through the swap.
        JsonValue& member = container->GetMap()[mPendingName];
        swap(member, value);
        mPendingName.clear();
        mHasPendingName = false;
        inserted = &member;
    } else {
        JsonValue::List& list = container->GetList();
        // Checked before the append: with a limit of 2 the fourth element finds size 3 and throws.
        if (mListLimit != 0 && list.size() > mListLimit) throw ExceededListLimit();
        list.emplace_back();
        swap(list.back(), value);
        inserted = &list.back();
    }
    const JsonValue::Type type = inserted->GetType();
    if (type == JsonValue::kMap || type == JsonValue::kList) {
        if (mDepthLimit != 0 && mStack.size() > mDepthLimit) throw ExceededDepthLimit();
        // The pointer stays good because a parent list gets no new element while its child is
        // open.
        mStack.push_back(inserted);
    }
}

}  // namespace assetra::serialize::detail
