#pragma once
// The function-call interface's job record over a fresh device folder and the cloud double: the record's
// two sides, the kit's temporary folder and the callbacks a test fills in.

#include <string>

#include "platform/synckit/file_sys_lib.h"
#include "platform/synckit/tests/sync_test_support.h"
#include "sync/sl_job.h"
#include "sync/tests/tavex_fixture.h"

namespace tse::testing {

class SLJobFixture : public TavexTest {
public:
    void SetUp() override {
        TavexTest::SetUp();
        RegisterTavexFS();
        device = synckit_test::freshFolder("device");
        temp = synckit_test::freshFolder("kit");
        leftUrl = "file://" + device;
        rightUrl = accountUrl();
        token = "token-1";
    }
    void TearDown() override {
        synckit::FileSysLib::Unregister("tsvf");
        TavexTest::TearDown();
    }

    SLJob record() {
        left = {leftUrl.c_str(), "", "", false, false, true};
        right = {rightUrl.c_str(), token.c_str(), "", true, false, true};
        SLJob job;
        job.left = &left;
        job.right = &right;
        job.callbacks = &callbacks;
        job.jobName = "TavexSyncEngineBridge";
        job.tempFolder = temp.c_str();
        job.certificateFile = "/nonexistent/cacert.pem";
        job.conflictTag = "-CONFLICT";
        job.integerOption = 3;
        return job;
    }

    // On a thread of its own, as the engine bridge runs it.
    SLReturnCode run(const SLJob& job) {
        return offMain([&] { return SL_RunJob(&job); });
    }

    std::string device, temp, leftUrl, rightUrl, token;
    SLConnectoid left, right;
    SLCallbacks callbacks;
};

}  // namespace tse::testing
