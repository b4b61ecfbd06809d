#pragma once
// The platform's file manager: the file operations the application uses on device paths.
//
// Errors are the platform's (file_errors.h): NSCocoaErrorDomain with NSFilePathErrorKey and the POSIX error
// underneath. Nothing here follows a symbolic link out of the folder it was given: removal removes links
// and the enumerator lists them without entering them; copies copy links as links.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/error.h"
#include "platform/foundation/file_errors.h"
#include "platform/foundation/value.h"

namespace ns {

// Attribute keys and file types, named as on the platform.
inline constexpr const char* NSFileType = "NSFileType";
inline constexpr const char* NSFileSize = "NSFileSize";
inline constexpr const char* NSFileModificationDate = "NSFileModificationDate";
inline constexpr const char* NSFileCreationDate = "NSFileCreationDate";
inline constexpr const char* NSFilePosixPermissions = "NSFilePosixPermissions";

inline constexpr const char* NSFileTypeRegular = "NSFileTypeRegular";
inline constexpr const char* NSFileTypeDirectory = "NSFileTypeDirectory";
inline constexpr const char* NSFileTypeSymbolicLink = "NSFileTypeSymbolicLink";
inline constexpr const char* NSFileTypeUnknown = "NSFileTypeUnknown";

enum class FileType { Regular, Directory, SymbolicLink, Unknown };
const char* fileTypeName(FileType type);

// Walks a folder depth first, handing out paths relative to it. Sub-folders are entered after they are
// handed out unless skipDescendants() is called; symbolic links are handed out and never entered.
// Names within one folder come in byte order.
class DirectoryEnumerator {
public:
    ~DirectoryEnumerator();
    DirectoryEnumerator(const DirectoryEnumerator&) = delete;
    DirectoryEnumerator& operator=(const DirectoryEnumerator&) = delete;

    // The next relative path ("a", "a/b"), or nothing at the end.
    std::optional<std::string> nextObject();
    // Of the entry nextObject() handed out last.
    FileType fileType() const;
    Dictionary fileAttributes() const;  // as FileManager::attributesOfItemAtPath
    std::size_t level() const;          // 1 for entries of the folder itself
    void skipDescendants();

private:
    friend class FileManager;
    struct Frame;
    explicit DirectoryEnumerator(std::string root);

    std::string root_;
    std::vector<Frame> frames_;
    std::string current_;
    FileType currentType_ = FileType::Unknown;
    std::size_t currentLevel_ = 0;
    bool descendPending_ = false;
};

class FileManager {
public:
    static const std::shared_ptr<FileManager>& defaultManager();

    // Follows symbolic links, as the platform does: a dangling link is no file.
    bool fileExistsAtPath(const std::string& path, bool* isDirectory = nullptr) const;

    // `attributes` may carry NSFilePosixPermissions, given to each folder as it is made. With intermediate
    // folders an existing folder is success; without them any existing item is NSFileWriteFileExistsError.
    bool createDirectoryAtPath(const std::string& path, bool withIntermediateDirectories,
                               const Dictionary& attributes = {}, ErrorPtr* error = nullptr) const;

    // The names in a folder, one level, in byte order ("." and ".." left out).
    std::optional<std::vector<std::string>> contentsOfDirectoryAtPath(const std::string& path,
                                                                      ErrorPtr* error = nullptr) const;

    // An enumerator that yields nothing when the folder cannot be read.
    std::unique_ptr<DirectoryEnumerator> enumeratorAtPath(const std::string& path) const;

    // A file, a symbolic link (the link, never its target) or a whole folder tree.
    bool removeItemAtPath(const std::string& path, ErrorPtr* error = nullptr) const;

    // A file, link or tree to a path where nothing is yet, keeping modes, modification dates, creation
    // dates and user attributes. On failure nothing of the copy is left behind.
    bool copyItemAtPath(const std::string& source, const std::string& destination, ErrorPtr* error = nullptr) const;

    // rename(2) to a path where nothing is yet; across file systems a copy and then the removal of the
    // source, which stays whole when the copy fails.
    bool moveItemAtPath(const std::string& source, const std::string& destination, ErrorPtr* error = nullptr) const;

    // Puts the item at `source` in place of the one at `destination` in one step, so that a crash at any
    // moment leaves the old item or the new one, never neither: a file over a file by rename(2), anything
    // else by exchanging the two (renameat2 with RENAME_EXCHANGE) and removing the old one afterwards.
    // Both folders are synced before the old item goes. Nothing at the destination is success too (a
    // plain move). Both paths must be on one file system (EXDEV otherwise); on failure both stay as they were.
    bool replaceItemAtPath(const std::string& destination, const std::string& source, ErrorPtr* error = nullptr) const;

    // NSFileType, NSFileSize, NSFileModificationDate, NSFileCreationDate and NSFilePosixPermissions of the
    // item itself (a symbolic link is not followed).
    std::optional<Dictionary> attributesOfItemAtPath(const std::string& path, ErrorPtr* error = nullptr) const;

    // Sets NSFileCreationDate, NSFileModificationDate and NSFilePosixPermissions where given.
    bool setAttributes(const Dictionary& attributes, const std::string& path, ErrorPtr* error = nullptr) const;

    // Writes the file atomically (replacing what is there) with the given attributes in place before it
    // appears; false on failure, as on the platform.
    bool createFileAtPath(const std::string& path, const Data& contents, const Dictionary& attributes = {}) const;

    // The path as the application names files: in Unicode normalisation form C, so that a name typed composed
    // or decomposed names one file. Throws std::invalid_argument for a path with a NUL byte, which no file
    // can have.
    std::string fileSystemRepresentationWithPath(const std::string& path) const;
    std::string stringWithFileSystemRepresentation(const char* bytes, std::size_t length) const;
};

}  // namespace ns
