/*
 * Checks where an ns::Error gets its description, domain and user info, and that a subclass can
 * compute its own description on demand.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <string>

#include "platform/foundation/error.h"

namespace {

// An error that builds its description when it is read.
class CountingError : public ns::Error {
public:
    CountingError() : ns::Error("Counting", 7) {}
    std::string localizedDescription() const override { return "read " + std::to_string(++reads_); }

private:
    // Mutable because localizedDescription() is const yet counts its calls.
    mutable int reads_ = 0;
};

TEST(ErrorTest, DescriptionsFromUserInfoOrDomainAndCode) {
    EXPECT_EQ(ns::Error("Domain", 4, {{ns::NSLocalizedDescriptionKey, "Broken"}}).localizedDescription(), "Broken");
    EXPECT_EQ(ns::Error("Domain", 4).localizedDescription(),
              "The operation couldn\u2019t be completed. (Domain error 4.)");
    auto posix = ns::Error::posix(ENOENT, "/a/b");
    EXPECT_EQ(posix->domain(), ns::NSPOSIXErrorDomain);
    EXPECT_EQ(posix->userInfo().at(ns::NSFilePathErrorKey).stringValue(), "/a/b");
}

TEST(ErrorTest, ASubclassDescribesItselfThroughABasePointer) {
    ns::ErrorPtr error = std::make_shared<const CountingError>();
    // The number rises from 1 to 2 between the reads, which shows that the override runs at each
    // call and that no text was stored when the error was built.
    EXPECT_EQ(error->localizedDescription(), "read 1");
    EXPECT_EQ(error->localizedDescription(), "read 2");
    EXPECT_EQ(error->domain(), "Counting");
}

}  // namespace
