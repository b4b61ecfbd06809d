#pragma once
// The last token reply of the identity service. Never stored by the system; its archived form exists for
// callers that keep one.

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/keyed_archive.h"
#include "platform/foundation/object.h"
#include "platform/foundation/value.h"

class TVEXQISSession : public ns::Object, public ns::Coding {
public:
    explicit TVEXQISSession(ns::Dictionary data);
    static std::shared_ptr<TVEXQISSession> make(ns::Dictionary data) {
        return std::make_shared<TVEXQISSession>(std::move(data));
    }

    // Replaces the reply and reads every field again: a key missing from the new reply leaves its field empty.
    TVEXQISSession& setValuesWithData(ns::Dictionary data);

    const std::string& accessToken() const { return accessToken_; }
    const std::string& tokenType() const { return tokenType_; }
    // As the reply gives it (a text or a number); never turned into a time.
    const ns::Value& expiresIn() const { return expiresIn_; }
    const std::string& refreshToken() const { return refreshToken_; }
    const std::string& scope() const { return scope_; }
    const std::string& state() const { return state_; }
    const ns::Dictionary& data() const { return data_; }

    // "<QISAccessToken token:%@ scope:%@>" with the token masked.
    std::string description() const;

    std::vector<std::string> classHierarchyForArchiver() const override { return {"TVEXQISSession", "NSObject"}; }
    void encodeWithCoder(ns::KeyedArchiver& coder) const override;
    static void registerForKeyedUnarchiving();

private:
    void readFields();

    ns::Dictionary data_;
    std::string accessToken_, tokenType_, refreshToken_, scope_, state_;
    ns::Value expiresIn_;
};
