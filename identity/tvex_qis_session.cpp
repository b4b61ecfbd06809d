/*
 * Turns a token reply into typed fields and carries both through keyed archives. Construction and
 * replacement store the whole dictionary first and then run the same field reader, so the fields
 * match the reply until an archive overrides them. Archiving writes the dictionary and each field
 * under separate keys, and unarchiving restores both.
 */
#include "identity/tvex_qis_session.h"

#include "platform/foundation/format.h"
#include "platform/foundation/leveled_logger.h"

namespace {

// A missing key gives an empty string, so callers cannot tell it from a key whose text is empty.
std::string textOf(const ns::Dictionary& data, const char* key) {
    auto it = data.find(key);
    return it == data.end() ? std::string() : it->second.stringValue();
}

}  // namespace

TVEXQISSession::TVEXQISSession(ns::Dictionary data) : data_(std::move(data)) { readFields(); }

TVEXQISSession& TVEXQISSession::setValuesWithData(ns::Dictionary data) {
    data_ = std::move(data);
    readFields();
    return *this;
}

void TVEXQISSession::readFields() {
    accessToken_ = textOf(data_, "access_token");
    tokenType_ = textOf(data_, "token_type");
    auto expires = data_.find("expires_in");
    // Kept as a value rather than text, so a number stays a number; without the key it becomes a
    // default value, which also clears one left from an earlier reply.
    expiresIn_ = expires == data_.end() ? ns::Value() : expires->second;
    refreshToken_ = textOf(data_, "refresh_token");
    scope_ = textOf(data_, "scope");
    state_ = textOf(data_, "state");
}

std::string TVEXQISSession::description() const {
    return ns::format("<QISAccessToken token:%@ scope:%@>", ns::LeveledLogger::maskSecret(accessToken_), scope_);
}

// The keys here are the archive's own ("accessToken"), not the reply's ("access_token"); the
// decoder below must use the same spelling.
void TVEXQISSession::encodeWithCoder(ns::KeyedArchiver& coder) const {
    coder.encodeObject(ns::Value(data_), "data");
    coder.encodeObject(ns::Value(accessToken_), "accessToken");
    coder.encodeObject(ns::Value(tokenType_), "tokenType");
    coder.encodeObject(expiresIn_, "expiresIn");
    coder.encodeObject(ns::Value(refreshToken_), "refreshToken");
    coder.encodeObject(ns::Value(scope_), "scope");
    coder.encodeObject(ns::Value(state_), "state");
}

void TVEXQISSession::registerForKeyedUnarchiving() {
    ns::KeyedUnarchiver::registerClass("TVEXQISSession", [](ns::KeyedUnarchiver& coder) {
        // make() already fills the fields from the archived reply; the assignments that follow
        // then replace each one.
        auto session = TVEXQISSession::make(coder.decodeObjectForKey("data").value().dictionaryValue());
        // The fields as archived, which may differ from the reply when a caller kept an edited session.
        session->accessToken_ = coder.decodeObjectForKey("accessToken").value().stringValue();
        session->tokenType_ = coder.decodeObjectForKey("tokenType").value().stringValue();
        session->expiresIn_ = coder.decodeObjectForKey("expiresIn").value();
        session->refreshToken_ = coder.decodeObjectForKey("refreshToken").value().stringValue();
        session->scope_ = coder.decodeObjectForKey("scope").value().stringValue();
        session->state_ = coder.decodeObjectForKey("state").value().stringValue();
        return ns::Variant(session);
    });
}
