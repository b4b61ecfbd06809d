/*
 * Checks how a session is filled from a token reply, replaced by a later one, archived and
 * described. All three tests start from the same reply, which has six values with accessors of
 * their own and one extra entry, email, that is reachable only through data().
 */
#include <gtest/gtest.h>

#include "identity/tvex_qis_session.h"

namespace {

ns::Dictionary reply() {
    // expires_in is a number here and a string in the update below; the session must hand back
    // either one as it came.
    return {{"access_token", "AT-very-secret"}, {"token_type", "bearer"}, {"expires_in", 86400},
            {"refresh_token", "RT-1"}, {"scope", "openid"}, {"state", "s"}, {"email", "ada@example.com"}};
}

TEST(QISSession, ReadsTheReplyAndAnUpdateReplacesEveryField) {
    auto session = TVEXQISSession::make(reply());
    EXPECT_EQ(session->accessToken(), "AT-very-secret");
    EXPECT_EQ(session->tokenType(), "bearer");
    EXPECT_EQ(session->expiresIn(), ns::Value(86400));
    EXPECT_EQ(session->refreshToken(), "RT-1");
    EXPECT_EQ(session->scope(), "openid");
    EXPECT_EQ(session->state(), "s");
    EXPECT_EQ(session->data().at("email"), ns::Value("ada@example.com"));

    // This reply lacks most keys. The old refresh token and scope must become empty and email must
    // vanish, which shows that the data is replaced and not merged.
    session->setValuesWithData({{"access_token", "AT-2"}, {"expires_in", "3600"}});
    EXPECT_EQ(session->accessToken(), "AT-2");
    EXPECT_EQ(session->refreshToken(), "");
    EXPECT_EQ(session->scope(), "");
    EXPECT_EQ(session->expiresIn(), ns::Value("3600"));
    EXPECT_FALSE(session->data().count("email"));
}

TEST(QISSession, ArchiveRoundTripsTheSevenValues) {
    // Done before decoding, so that the unarchiver can turn the archived name back into this
    // class.
    TVEXQISSession::registerForKeyedUnarchiving();
    auto session = TVEXQISSession::make(reply());
    ns::ErrorPtr error;
    auto data = ns::KeyedArchiver::archivedDataWithRootObject(ns::Variant(session), &error);
    ASSERT_TRUE(data) << (error ? error->localizedDescription() : "");
    auto decoded = ns::KeyedUnarchiver::unarchiveObjectWithData(*data, &error).objectAs<TVEXQISSession>();
    ASSERT_TRUE(decoded) << (error ? error->localizedDescription() : "");
    // data() and each accessor are compared separately, so a field that wasn't restored shows up
    // even when the dictionary is right.
    EXPECT_EQ(decoded->data(), session->data());
    EXPECT_EQ(decoded->accessToken(), session->accessToken());
    EXPECT_EQ(decoded->tokenType(), session->tokenType());
    EXPECT_EQ(decoded->expiresIn(), session->expiresIn());
    EXPECT_EQ(decoded->refreshToken(), session->refreshToken());
    EXPECT_EQ(decoded->scope(), session->scope());
    EXPECT_EQ(decoded->state(), session->state());
}

TEST(QISSession, DescriptionMasksTheToken) {
    auto session = TVEXQISSession::make(reply());
    const std::string text = session->description();
    // The start and end of the text are fixed, while the masked part between them is left open;
    // the only demand is that the full token doesn't appear.
    EXPECT_EQ(text.rfind("<QISAccessToken token:", 0), 0u) << text;
    EXPECT_NE(text.find("scope:openid>"), std::string::npos) << text;
    EXPECT_EQ(text.find("AT-very-secret"), std::string::npos) << text;
}

}  // namespace
