#pragma once
// One file or folder of the synchronised tree (the "files" folder under the sync root), named by its path
// within the tree ("/" is the tree itself). There is one object per normalised path while the facade is
// initialised; the facade's registry keeps it. Every change made through the operations here is reported to
// the facade, which turns it into a status change and a wish to synchronise.

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/error.h"
#include "platform/foundation/object.h"
#include "platform/foundation/value.h"

namespace tse {

class TSESyncEngine;
class TSESyncFile;
using TSESyncFilePtr = std::shared_ptr<TSESyncFile>;

class TSESyncFile : public ns::Object {
public:
    // The registered object for the normalised path, or a new registered one. Raises "Argument Error" for a
    // path that is missing, empty, not rooted in "/" or holds a NUL character.
    static TSESyncFilePtr create(const std::optional<std::string>& path);
    static TSESyncFilePtr root();
    // The path in the form the tree keys everything by: Unicode NFC, "." removed, ".." resolved without
    // climbing above "/", no empty or trailing components. A path that is not rooted is only normalised.
    static std::optional<std::string> getFileSystemRepresentation(const std::optional<std::string>& path);

    // Used by the facade's registry only; anyone else goes through create().
    explicit TSESyncFile(const std::optional<std::string>& path);
    ~TSESyncFile() override;

    const std::string& path() const { return path_; }
    const std::string& file() const { return file_; }
    int status() const { return status_; }
    int activity() const { return activity_; }
    void setStatus(int status);
    void setActivity(int activity);

    bool exists() const;
    bool isDirectory() const;
    TSESyncFilePtr parent();
    std::string name();
    std::string basename();
    std::string extension();
    std::optional<ns::Date> creationDate();
    std::optional<ns::Date> modificationDate();
    std::optional<std::int64_t> size();
    // Forgets the cached attributes and reports the change to the facade.
    void notifyChanged();
    std::string description() const;

    // One level of the folder; nothing (without an error) for an empty folder.
    std::optional<std::vector<TSESyncFilePtr>> getDirectoryListing(ns::ErrorPtr* error = nullptr);
    bool createDirectory(ns::ErrorPtr* error = nullptr);
    bool deleteDirectory(ns::ErrorPtr* error = nullptr);
    bool deleteFile(ns::ErrorPtr* error = nullptr);
    bool copyToPath(const std::string& destination, bool overwrite, ns::ErrorPtr* error = nullptr);
    bool moveToPath(const std::string& destination, bool overwrite, ns::ErrorPtr* error = nullptr);
    bool copyFromPath(const std::string& source, bool overwrite, ns::ErrorPtr* error = nullptr);
    bool moveFromPath(const std::string& source, bool overwrite, ns::ErrorPtr* error = nullptr);
    bool copyToFile(const TSESyncFilePtr& other, bool overwrite, ns::ErrorPtr* error = nullptr);
    bool moveToFile(const TSESyncFilePtr& other, bool overwrite, ns::ErrorPtr* error = nullptr);

private:
    enum class Transfer { Copy, Move };
    enum class Direction { Out, In };
    bool transfer(const std::string& other, Transfer transfer, Direction direction, bool overwrite,
                  ns::ErrorPtr* error);
    bool refuseRoot(const char* message, ns::ErrorPtr* error);
    std::optional<ns::Dictionary> attributes() const;

    std::weak_ptr<TSESyncEngine> engine_;
    std::string path_;
    std::string file_;
    std::atomic<int> status_{1};
    std::atomic<int> activity_{0};

    // Tree operations on one item never overlap.
    std::recursive_mutex operationMutex_;
    // The cached attributes; kept until the next notifyChanged().
    mutable std::mutex cacheMutex_;
    std::weak_ptr<TSESyncFile> parent_;
    std::optional<std::string> name_, basename_, extension_;
    std::optional<ns::Date> creationDate_, modificationDate_;
    std::optional<std::int64_t> size_;
};

}  // namespace tse
