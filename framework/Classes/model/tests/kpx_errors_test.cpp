/*
 * Checks the error factories by building errors and comparing their domain, code, description,
 * title and cause with expected values. A "$$$/key=default" text resolves to the part after the
 * equals sign unless the fixture's `texts` holds a translation for the key. Command errors do that
 * lookup each time they are read and put the description of their cause on a new line below their
 * own.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <optional>
#include <string>

#include "framework/Classes/model/kpx_command_error.h"
#include "framework/Classes/model/kpx_errors.h"
#include "framework/Classes/services/tests/kpx_test_host_strings.h"

namespace {

class ErrorsTest : public testing::Test {
protected:
    // gtest builds a new fixture for each test, so each one begins with a newly constructed
    // `texts`.
    kpx::testing::TextsForTesting texts;
};

TEST_F(ErrorsTest, CommandErrorWithoutTitleOrCause) {
    auto error = kpx::NSCommandFailed("$$$/BeginStrokeHandler/Failed=Could not draw", nullptr);
    EXPECT_EQ(error->domain(), "Command");
    EXPECT_EQ(error->code(), 1);
    EXPECT_TRUE(error->userInfo().empty());
    EXPECT_EQ(error->underlyingError(), nullptr);
    EXPECT_EQ(error->localizedDescription(), "Could not draw");
    EXPECT_EQ(kpx::NSErrorLocalizedTitle(error), std::nullopt);
    // The raw message is read through the concrete type, hence the cast. The ASSERT ends the test
    // before a failed cast could be dereferenced.
    auto commandError = std::dynamic_pointer_cast<const KPXCommandError>(error);
    ASSERT_NE(commandError, nullptr);
    EXPECT_EQ(commandError->message(), "$$$/BeginStrokeHandler/Failed=Could not draw");  // kept as written
}

TEST_F(ErrorsTest, CommandErrorDescriptionsAddTheCausesDescription) {
    const auto cause = ns::Error::make("SketchError", 3, {{ns::NSLocalizedDescriptionKey, "Bad path"}});
    const std::string message = "$$$/BeginStrokeHandler/Failed=Could not draw";
    // Each case pairs an error with its whole description. The text grows by one line per level,
    // so two command errors above one cause give three lines.
    const struct {
        ns::ErrorPtr error;
        std::string expected;
    } cases[] = {
        {kpx::NSCommandFailed(message, cause), "Could not draw\nBad path"},
        // A cause without a description of its own gives the platform's text.
        {kpx::NSCommandFailed(message, ns::Error::make("SketchError", 3)),
         "Could not draw\nThe operation couldn\u2019t be completed. (SketchError error 3.)"},
        // A command error under a command error describes itself too.
        {kpx::NSCommandFailed("$$$/Save/Failed=Could not save", kpx::NSCommandFailed(message, cause)),
         "Could not save\nCould not draw\nBad path"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.error->localizedDescription(), c.expected);
        // The combined text is not stored in `userInfo`, which stays empty even when there is a
        // cause.
        EXPECT_TRUE(c.error->userInfo().empty());
        EXPECT_NE(c.error->underlyingError(), nullptr);
    }
}

TEST_F(ErrorsTest, CommandErrorTextsAreLocalisedWhenRead) {
    auto error = kpx::NSCommandFailed("$$$/Save/Failed=Could not save", "$$$/Save/Title=Saving", nullptr);
    EXPECT_EQ(kpx::NSErrorLocalizedTitle(error), std::optional<std::string>("Saving"));
    EXPECT_EQ(error->localizedDescription(), "Could not save");
    // The same error object is read before and after the translations are added. Had the factory
    // resolved its texts when the error was made, the second reading would still say "Could not
    // save".
    texts.translate("$$$/Save/Failed", "Enregistrement impossible");
    texts.translate("$$$/Save/Title", "Enregistrement");
    EXPECT_EQ(kpx::NSErrorLocalizedTitle(error), std::optional<std::string>("Enregistrement"));
    EXPECT_EQ(error->localizedDescription(), "Enregistrement impossible");
    // A three-argument error may still have no title.
    EXPECT_EQ(kpx::NSErrorLocalizedTitle(kpx::NSCommandFailed("$$$/A/B=b", std::nullopt, nullptr)), std::nullopt);
}

TEST_F(ErrorsTest, TranslatedMessagesAreNeverUsedAsFormats) {
    // The translation consists of conversion specifiers. Used as a format, it would make %s and %n
    // work on arguments that were not passed; the four tokens must come out unchanged, followed by
    // a line break and the cause's text.
    texts.translate("$$$/Save/Failed", "%@ %s %n %d");
    auto error = kpx::NSCommandFailed("$$$/Save/Failed=Could not save", ns::Error::posix(ENOSPC));
    EXPECT_EQ(error->localizedDescription(), "%@ %s %n %d\n" + ns::Error::posix(ENOSPC)->localizedDescription());
}

TEST_F(ErrorsTest, OtherFactories) {
    EXPECT_EQ(kpx::NSErrorLocalizedTitle(ns::Error::make("Other", 2)), std::nullopt);
    EXPECT_EQ(kpx::NSErrorLocalizedTitle(nullptr), std::nullopt);

    // A logic error takes its text literally: the prefix and key come back as part of the
    // description, whereas `NSLocalizedError` below looks the same kind of string up.
    auto logic = kpx::NSLogicError("$$$/Looks/Like=a Z-string");
    EXPECT_EQ(logic->domain(), "Exception");
    EXPECT_EQ(logic->code(), 1);
    EXPECT_EQ(logic->localizedDescription(), "$$$/Looks/Like=a Z-string");

    texts.translate("$$$/Model/Failed", "\u00c9chec");
    // The domain goes in as a literal and is compared with the constant, which also pins the
    // constant's value.
    auto localized = kpx::NSLocalizedError("KPXModel", 0, "$$$/Model/Failed=Failed");
    EXPECT_EQ(localized->domain(), kKPXModelErrorDomain);
    EXPECT_EQ(localized->code(), 0);
    EXPECT_EQ(localized->localizedDescription(), "\u00c9chec");

    auto outOfMemory = kpx::NSOutOfMemoryError();
    EXPECT_EQ(outOfMemory, kpx::NSOutOfMemoryError());  // the very same object
    EXPECT_EQ(outOfMemory->domain(), ns::NSPOSIXErrorDomain);
    // 12 is ENOMEM in the POSIX domain.
    EXPECT_EQ(outOfMemory->code(), 12);
    EXPECT_TRUE(outOfMemory->userInfo().empty());
}

}  // namespace
