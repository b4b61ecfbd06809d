/*
 * Answers the kit's session questions from plain fields that a test can change, and keeps that
 * session in the shared SessionSlot while a guard object lives.
 */
#pragma once
// A kit session for tests: downloads land under the test's own home folder; installed for the test's
// lifetime.

#include <memory>
#include <string>

#include "assetkit/source/network/kit_session.h"
#include "platform/foundation/paths.h"

class PickerTestSession : public assetra::mui::ISession {
public:
    std::string GetDownloadLocation() const override { return downloadFolder; }
    ns::Value GetLocaleLanguageCode() const override { return language; }
    unsigned GetMaximumConcurrentNetworkTasks() const override { return concurrentTasks; }
    std::shared_ptr<TavexAssetraAccountTokenProvider> GetQISInterface() const override { return tokenSource; }

    // The getters read these fields at each call, so a change made during a test shows at the next
    // one.
    std::string downloadFolder = ns::paths::temporaryDirectory() + "/file_picker_download";
    ns::Value language = "en";
    unsigned concurrentTasks = 10;
    std::shared_ptr<TavexAssetraAccountTokenProvider> tokenSource;
};

class InstalledPickerSession {
public:
    InstalledPickerSession() : session(std::make_shared<PickerTestSession>()) {
        assetra::mui::SessionSlot::setInstance(session);
    }
    // Empties the slot rather than restoring an earlier session, so two guards must not overlap.
    ~InstalledPickerSession() { assetra::mui::SessionSlot::setInstance(nullptr); }
    // A copy's end would empty the slot while the original still counts on it.
    InstalledPickerSession(const InstalledPickerSession&) = delete;
    InstalledPickerSession& operator=(const InstalledPickerSession&) = delete;

    std::shared_ptr<PickerTestSession> session;
};
