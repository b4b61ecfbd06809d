/*
 * Drives the sketch screen's mail action: composeEmail is called, the host is stepped so that the
 * composer can be presented, and then the message, its PDF, the temporary file and the analytics
 * are examined. Every test starts from a shown screen with one rectangle and a named document.
 * Where a test ends the composer, it does so through the controller's finish callback with a
 * chosen result, or through the composer's own send.
 */
#include <filesystem>
#include <numbers>

#include "app/Classes/control/commands/tests/layer_content.h"
#include "app/Classes/view/sketch/tests/sketch_screen_fixture.h"
#include "framework/Classes/model/kpx_document.h"
#include "platform/foundation/atomic_file.h"
#include "platform/foundation/paths.h"
#include "testing/app/named_file.h"
#include "xplat/libs/sketch/v1/src/renderer/platform/tests/pixel_probe.h"

class SketchMailTest : public SketchScreenTest {
protected:
    void SetUp() override {
        SketchScreenTest::SetUp();
        // 200 wide and 100 high in drawing units.
        layer_testing::addRectangle(layer(2), 100, 100, 300, 200);
        // The name feeds the expected subject and attachment name. Its two adjacent spaces must
        // survive in both, while the extension is dropped.
        model->setDocumentBeingEdited(std::make_shared<KPXDocument>(std::make_shared<NamedFile>("Sunny  day 2.dvo"), nullptr));
        showScreen();
    }

    std::shared_ptr<ui::MailComposeViewController> composer() {
        // The cast gives null when nothing is presented or when the presented controller is of
        // another type.
        return std::dynamic_pointer_cast<ui::MailComposeViewController>(controller->presentedViewController());
    }
    std::string tempFile() { return ns::paths::temporaryDirectory() + "/" + SketchViewController::kMailTemporaryFileName; }
    // The attachment written out, and what pdfinfo says of it.
    std::map<std::string, std::string> attachmentInfo(const ui::MailAttachment& a) {
        // One fixed path serves every call, so each probe overwrites the one before.
        const std::string path = ns::paths::temporaryDirectory() + "/probe.pdf";
        EXPECT_TRUE(ns::writeFileAtomically(path, a.data));
        return renderer::testing::pdfinfo(path);
    }
    // ASSERT_TRUE returns from this helper only; the calling test goes on after a failure here.
    void finish(ui::MailComposeResult result) {
        auto c = composer();
        ASSERT_TRUE(c);
        controller->mailComposeControllerDidFinishWithResult(*c, result, nullptr);
        host.step(0.5);
    }
};

TEST_F(SketchMailTest, MailsThePageAsAOnePagePdfNamedAfterTheDocument) {
    // The second round shows that the composer can come up again after a dismissal, with the same
    // message.
    for (int mail = 0; mail < 2; ++mail) {
        controller->composeEmail();
        host.step(0.5);
        auto c = composer();
        ASSERT_TRUE(c) << mail;
        const auto message = c->message();
        EXPECT_EQ(message.subject, "My dorvo - Sunny  day 2");
        EXPECT_EQ(message.body, "Created using Tavex® Dorvo");
        EXPECT_FALSE(message.bodyIsHTML);
        ASSERT_EQ(message.attachments.size(), 1u);
        EXPECT_EQ(message.attachments[0].fileName, "Sunny  day 2.pdf");
        EXPECT_EQ(message.attachments[0].mimeType, "application/pdf");
        const auto info = attachmentInfo(message.attachments[0]);
        EXPECT_EQ(info.at("Pages"), "1");
        // rfind with position 0 is a prefix test, so text after the size is allowed. The page is
        // as large as the rectangle: 300 - 100 by 200 - 100.
        EXPECT_EQ(info.at("Page size").rfind("200 x 100 pts", 0), 0u) << info.at("Page size");
        // The temporary file is gone after each mail.
        EXPECT_FALSE(std::filesystem::exists(tempFile())) << mail;
        finish(ui::MailComposeResult::Cancelled);
        EXPECT_FALSE(controller->presentedViewController());
    }
    EXPECT_TRUE(analytics->ids().empty());
}

TEST_F(SketchMailTest, OnlyASentMailIsCounted) {
    for (auto result : {ui::MailComposeResult::Cancelled, ui::MailComposeResult::Saved, ui::MailComposeResult::Failed,
                        ui::MailComposeResult::Sent}) {
        controller->composeEmail();
        host.step(0.5);
        finish(result);
    }
    // The exact list proves both halves: three unsent results add nothing, and the sent one adds a
    // single entry.
    EXPECT_EQ(analytics->ids(), std::vector<std::string>{"SendEmail"});
}

TEST_F(SketchMailTest, ASentMailGoesToTheOutboxWithThePdf) {
    controller->composeEmail();
    host.step(0.5);
    composer()->send();
    host.step(0.5);
    const auto folder = std::filesystem::path(ui::MailComposeViewController::outboxDirectory());
    bool found = false;
    // The search is recursive, so the test does not depend on how the outbox arranges its folders.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.path().filename() == "Sunny  day 2.pdf") {
            found = true;
            EXPECT_EQ(renderer::testing::pdfinfo(entry.path().string()).at("Pages"), "1");
        }
    EXPECT_TRUE(found);
    EXPECT_EQ(analytics->ids(), std::vector<std::string>{"SendEmail"});
}

TEST_F(SketchMailTest, AQuarterTurnedViewExportsTurnedAndPanningDoesNotMatter) {
    // The quarter turn exchanges the sides, 200 x 100 becoming 100 x 200. The scale of 3 and the
    // shift by (40, 70) must leave no trace in the page size.
    state().setViewTransform(cg::concat(cg::AffineTransform::makeRotation(std::numbers::pi / 2),
                                        cg::concat(cg::AffineTransform::makeScale(3, 3), cg::AffineTransform::makeTranslation(40, 70))));
    controller->composeEmail();
    host.step(0.5);
    const auto message = composer()->message();
    ASSERT_EQ(message.attachments.size(), 1u);
    const auto size = attachmentInfo(message.attachments[0]).at("Page size");
    EXPECT_EQ(size.rfind("100 x 200 pts", 0), 0u) << size;
}

TEST_F(SketchMailTest, AFailedExportSendsTheMailWithoutAttachment) {
    // A folder where the file should go makes the export fail.
    std::filesystem::create_directories(tempFile() + "/blocked");
    controller->composeEmail();
    host.step(0.5);
    auto c = composer();
    ASSERT_TRUE(c);
    EXPECT_TRUE(c->message().attachments.empty());
    EXPECT_EQ(c->message().subject, "My dorvo - Sunny  day 2");
}
