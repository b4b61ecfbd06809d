#pragma once
// Options that simply hold the two blocks the host hands over; a source's options add their own flags.

#include <utility>

#include "assetkit/source/core/tavex_assetra_options.h"

class TavexAssetraStoredOptions : public TavexAssetraOptions {
public:
    TavexAssetraCompletionHandler completion_handler() const override { return completionHandler_; }
    void setCompletion_handler(TavexAssetraCompletionHandler handler) override { completionHandler_ = std::move(handler); }
    TavexAssetraUploadCompletionHandler upload_completion_handler() const override { return uploadCompletionHandler_; }
    void setUpload_completion_handler(TavexAssetraUploadCompletionHandler handler) override {
        uploadCompletionHandler_ = std::move(handler);
    }

private:
    TavexAssetraCompletionHandler completionHandler_;
    TavexAssetraUploadCompletionHandler uploadCompletionHandler_;
};
