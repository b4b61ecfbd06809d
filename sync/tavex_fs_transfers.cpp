// The cloud file system's content operations.

#include "sync/tavex_fs.h"

namespace tse {

bool TavexFS::DownloadFile(const std::string&, const std::string&, std::int64_t*, synckit::SibTermErr* error) {
    error->set(synckit::kSibErrLocal, "Downloading is not available yet");
    return false;
}

bool TavexFS::UploadFile(synckit::GsFileToRead&, const std::string&, synckit::SibTermErr* error) {
    error->set(synckit::kSibErrLocal, "Uploading is not available yet");
    return false;
}

}  // namespace tse
