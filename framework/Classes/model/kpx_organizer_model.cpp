/*
 * Keeps the organizer's folder, counter and first-save flag over a file system, saves and restores
 * them as a dictionary, and invents titles that no existing file has. Copy and conflict titles run
 * through one loop, generateUniqueFileName, with different formats; new-document titles run on the
 * stored counter instead. Both loops ask isTitleFree, which looks the full path up in the file
 * system. Nothing reserves a title, so it is free only at the moment of the test. The file system
 * must be set before fromDictionary, because the saved folder path is resolved through it.
 */
#include "framework/Classes/model/kpx_organizer_model.h"

#include <algorithm>
#include <limits>

#include "framework/Classes/iosplus/kpx_file_functions.h"
#include "framework/Classes/model/kpx_title_suffix.h"
#include "framework/Classes/services/kpx_host_strings.h"
#include "platform/foundation/format.h"
#include "platform/foundation/strings.h"

namespace {

constexpr const char* kNextDocumentTitleSuffixKey = "nextDocumentTitleSuffix";
constexpr const char* kCurrentFolderPathKey = "currentFolderPath";
constexpr const char* kFirstSaveWorkflowEnabledKey = "firstSaveWorkflowEnabled";

// A translated text put into a format must stay text: its "%" would otherwise read arguments.
std::string EscapedForFormat(const std::string& text) {
    std::string escaped;
    for (char c : text) {
        // "5% off" becomes "5%% off", which the formatter prints as the original text.
        if (c == '%') escaped += '%';
        escaped += c;
    }
    return escaped;
}

std::string JoinedPath(const std::string& folder, const std::string& name) {
    // The root's path is itself a slash: "/" and "a" give "/a", while "/Work" and "a" give
    // "/Work/a".
    if (!folder.empty() && folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

}  // namespace

KPXOrganizerModel::KPXOrganizerModel() {
    declareProperty("currentFolder", [this] { return ns::Variant(currentFolder_); });
    // Screens follow the synchronisation state through "organizerData.fileSystem.…".
    declareProperty("fileSystem", [this] { return ns::Variant(std::static_pointer_cast<ns::Object>(fileSystem_)); });
}

void KPXOrganizerModel::setFileSystem(std::shared_ptr<KPXFileSystem> fileSystem) {
    // Replacing the store leaves currentFolder_ as it is, so a listing from the earlier store
    // stays until setCurrentFolder is called.
    changeValueForKey("fileSystem", [&] { fileSystem_ = std::move(fileSystem); });
}

KPXOrganizerModel::~KPXOrganizerModel() {
    if (fileSystem_) fileSystem_->terminate();
}

std::shared_ptr<KPXOrganizerModel> KPXOrganizerModel::createWithFileSystemDocumentType(
    const std::shared_ptr<KPXFileSystem>& fileSystem, const std::shared_ptr<KPXDocumentType>& documentType) {
    auto model = std::make_shared<KPXOrganizerModel>();
    // The fields are written without change notices, since nobody can observe the new model yet.
    // The file system has to come before rootFolderIndex, which reads it.
    model->fileSystem_ = fileSystem;
    model->documentType_ = documentType;
    model->currentFolder_ = model->rootFolderIndex();
    return model;
}

void KPXOrganizerModel::setCurrentFolder(std::shared_ptr<KPXFolderIndex> folder) {
    changeValueForKey("currentFolder", [&] { currentFolder_ = std::move(folder); });
}

std::shared_ptr<KPXFolderIndex> KPXOrganizerModel::rootFolderIndex() const {
    // Null without a file system or a root file, so the current folder can be null and
    // toDictionary has to allow for it.
    if (!fileSystem_) return nullptr;
    auto root = fileSystem_->rootFile();
    return root ? root->folderIndex() : nullptr;
}

ns::Dictionary KPXOrganizerModel::toDictionary() const {
    ns::Dictionary dictionary;
    dictionary[kNextDocumentTitleSuffixKey] = ns::Value(static_cast<std::int64_t>(nextDocumentTitleSuffix_));
    std::shared_ptr<KPXFile> folder = currentFolder_ ? currentFolder_->folder() : nullptr;
    // A listing that names no folder is the root's.
    dictionary[kCurrentFolderPathKey] = ns::Value(folder ? folder->path() : std::string("/"));
    dictionary[kFirstSaveWorkflowEnabledKey] = ns::Value(firstSaveWorkflowEnabled_);
    return dictionary;
}

void KPXOrganizerModel::fromDictionary(const ns::Dictionary& dictionary) {
    if (auto it = dictionary.find(kNextDocumentTitleSuffixKey); it != dictionary.end()) {
        // A stored number out of range is held at the nearest end rather than wrapped.
        nextDocumentTitleSuffix_ = static_cast<std::int32_t>(
            std::clamp<std::int64_t>(it->second.integerValue(nextDocumentTitleSuffix_),
                                     std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
    }
    if (auto it = dictionary.find(kCurrentFolderPathKey); it != dictionary.end()) {
        // A value that is no string, or a model without a file system, gives null here and so
        // takes the root fallback below. Without a file system that fallback is null as well. The
        // setter is used so that observers of "currentFolder" learn of the restored folder.
        std::shared_ptr<KPXFile> folder =
            fileSystem_ && it->second.isString() ? fileSystem_->fileAtPath(it->second.stringValue()) : nullptr;
        setCurrentFolder(folder && folder->exists() ? folder->folderIndex() : rootFolderIndex());
    }
    if (auto it = dictionary.find(kFirstSaveWorkflowEnabledKey); it != dictionary.end()) {
        firstSaveWorkflowEnabled_ = it->second.boolValue(firstSaveWorkflowEnabled_);
    }
}

bool KPXOrganizerModel::isTitleFree(const std::shared_ptr<KPXFile>& folder, const std::string& title) const {
    // Without a store nothing can collide, so the title loops end with their first candidate.
    if (!fileSystem_) return true;
    const std::string extension = documentType_ ? documentType_->extension() : std::string();
    const std::string path = JoinedPath(folder ? folder->path() : std::string("/"), title + "." + extension);
    auto file = fileSystem_->fileAtPath(path);
    return !file || !file->exists();
}

std::string KPXOrganizerModel::nextDocumentTitleInFolderWithFormat(const std::shared_ptr<KPXFile>& folder,
                                                                   const std::string& format) {
    // With "Untitled %d", the counter at 3 and the titles 3 and 4 taken, the result is "Untitled
    // 5" and the counter stands at 6.
    for (int attempt = 0;; ++attempt) {
        std::string title = ns::format(format, nextDocumentTitleSuffix_);
        // At the largest number the counter stays put: the titles repeat and end in a GUID.
        if (nextDocumentTitleSuffix_ < std::numeric_limits<std::int32_t>::max()) ++nextDocumentTitleSuffix_;
        if (isTitleFree(folder, title)) return title;
        // Checked after the test of the title, so attempt 1000, the 1001st title, still gets its
        // chance.
        if (attempt >= kMaxTitleAttempts) return kpx::GuidString();
    }
}

std::string KPXOrganizerModel::duplicateDocumentTitleInFolderWithOriginalFileName(
    const std::shared_ptr<KPXFile>& folder, const std::string& title) {
    auto host = kpx::HostStrings();
    // Without the application's texts a copy is still numbered, just without a word.
    const std::string format = host ? host->modelDuplicateDocumentTitleFormat() : std::string("%@");
    const std::string numbered = host ? host->modelDuplicateDocumentTitleFormatWithNumber() : std::string("%@ %d");
    std::string suffix;
    // The joining space belongs to the suffix, so that the stem cut from "Sketch copy" is
    // "Sketch", without a blank at its end.
    if (host) suffix.append(" ").append(host->modelDuplicateDocumentTitleSuffix());
    return generateUniqueFileName(folder, title, format, numbered, suffix);
}

std::string KPXOrganizerModel::conflictDocumentTitleInFolderWithOriginalFileName(
    const std::shared_ptr<KPXFile>& folder, const std::string& title) {
    auto host = kpx::HostStrings();
    const std::string suffix = host ? host->syncConflictSuffix() : std::string();
    const std::string escaped = EscapedForFormat(suffix);
    // The formats take the escaped suffix, but the stem search takes the plain one, because it is
    // compared with real titles.
    return generateUniqueFileName(folder, title, "%@" + escaped, "%@" + escaped + " %d", suffix);
}

std::string KPXOrganizerModel::generateUniqueFileName(const std::shared_ptr<KPXFile>& folder, const std::string& title,
                                                      const std::string& titleFormat,
                                                      const std::string& titleFormatWithNumber,
                                                      const std::string& suffix) {
    std::string base = title;
    int number = 0;
    // With the suffix " copy", "Sketch copy 4" has the stem "Sketch" and goes on with number 1,
    // not 5. Starting at 1 also skips the unnumbered format.
    if (auto stem = kpx::StemBeforeTitleSuffix(title, suffix)) {
        base = *stem;
        number = 1;
    }
    for (;;) {
        std::string candidate;
        // The shortened stem is kept for the numbers that follow. A 198-unit stem with " copy"
        // makes 203 units and loses three one-unit characters to reach 200; with " copy 1" it then
        // loses two more.
        for (;;) {
            candidate = number == 0 ? ns::format(titleFormat, base) : ns::format(titleFormatWithNumber, base, number);
            if (ns::utf16Length(candidate) <= kMaxTitleLength) break;
            // The format's own text is too long already, and no shorter stem can help; without
            // this exit the loop would not end.
            if (base.empty()) return kpx::GuidString();
            base = ns::droppingLastCodePoint(base);
        }
        if (isTitleFree(folder, candidate)) return candidate;
        if (number >= kMaxTitleAttempts) return kpx::GuidString();
        ++number;
    }
}
