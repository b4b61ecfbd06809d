#pragma once
// The organizer's state that outlives a screen (the store, the document type, the folder shown, the
// counter that numbers new documents, whether the first-save workflow is still to be offered) and
// the maker of every title the system invents: new documents, copies and conflict copies.
//
// "currentFolder" is observable. Titles are tested against the file system: a title is free when no
// file exists at <folder>/<title>.<extension>, letter case as built.

#include <cstdint>
#include <memory>
#include <string>

#include "framework/Classes/model/kpx_document_type.h"
#include "framework/Classes/model/kpx_file.h"
#include "framework/Classes/model/kpx_file_system.h"
#include "framework/Classes/model/kpx_folder_index.h"
#include "platform/foundation/object.h"
#include "platform/foundation/value.h"

class KPXOrganizerModel : public ns::Object {
public:
    // Longest title made here, in UTF-16 code units (the longest valid document name).
    static constexpr std::size_t kMaxTitleLength = 200;
    // Numbers tried before a title falls back to a GUID.
    static constexpr int kMaxTitleAttempts = 1000;

    KPXOrganizerModel();
    // Stops the file system for good.
    ~KPXOrganizerModel() override;

    // The root folder's listing as the current folder, the counter at 1, the first-save workflow on.
    static std::shared_ptr<KPXOrganizerModel> createWithFileSystemDocumentType(
        const std::shared_ptr<KPXFileSystem>& fileSystem, const std::shared_ptr<KPXDocumentType>& documentType);

    const std::shared_ptr<KPXDocumentType>& documentType() const { return documentType_; }
    void setDocumentType(std::shared_ptr<KPXDocumentType> documentType) { documentType_ = std::move(documentType); }
    const std::shared_ptr<KPXFileSystem>& fileSystem() const { return fileSystem_; }
    // Observable as "fileSystem".
    void setFileSystem(std::shared_ptr<KPXFileSystem> fileSystem);
    const std::shared_ptr<KPXFolderIndex>& currentFolder() const { return currentFolder_; }
    void setCurrentFolder(std::shared_ptr<KPXFolderIndex> folder);
    std::int32_t nextDocumentTitleSuffix() const { return nextDocumentTitleSuffix_; }
    void setNextDocumentTitleSuffix(std::int32_t suffix) { nextDocumentTitleSuffix_ = suffix; }
    bool firstSaveWorkflowEnabled() const { return firstSaveWorkflowEnabled_; }
    void setFirstSaveWorkflowEnabled(bool enabled) { firstSaveWorkflowEnabled_ = enabled; }

    // "nextDocumentTitleSuffix", "currentFolderPath" and "firstSaveWorkflowEnabled".
    ns::Dictionary toDictionary() const;
    // Applies the keys present; a current folder that no longer exists becomes the root folder.
    void fromDictionary(const ns::Dictionary& dictionary);

    // A title for a new document in `folder` from `format` (one integer placeholder). Every number
    // tried uses up the counter, the returned one included; after 1001 taken titles, a GUID.
    std::string nextDocumentTitleInFolderWithFormat(const std::shared_ptr<KPXFile>& folder, const std::string& format);
    // A free title for a copy of `title` ("Sketch" → "Sketch copy", "Sketch copy 1", ...).
    std::string duplicateDocumentTitleInFolderWithOriginalFileName(const std::shared_ptr<KPXFile>& folder,
                                                                   const std::string& title);
    // A free title for a conflict copy of `title` ("Untitled 3" → "Untitled 3-conflict", ...).
    std::string conflictDocumentTitleInFolderWithOriginalFileName(const std::shared_ptr<KPXFile>& folder,
                                                                  const std::string& title);
    // The unique-title rule. A title that ends in `suffix` (any letter case), with or without a space
    // and a number after it, is cut back to its stem and numbered from 1; otherwise the unnumbered
    // `titleFormat` (one object placeholder) is tried first, then `titleFormatWithNumber` (an object,
    // then an integer) with 1 to 1000. Candidates longer than 200 UTF-16 code units lose characters
    // from the end of the stem, never half a surrogate pair. A GUID when nothing fits.
    std::string generateUniqueFileName(const std::shared_ptr<KPXFile>& folder, const std::string& title,
                                       const std::string& titleFormat, const std::string& titleFormatWithNumber,
                                       const std::string& suffix);

private:
    bool isTitleFree(const std::shared_ptr<KPXFile>& folder, const std::string& title) const;
    std::shared_ptr<KPXFolderIndex> rootFolderIndex() const;

    std::shared_ptr<KPXDocumentType> documentType_;
    std::shared_ptr<KPXFileSystem> fileSystem_;
    std::shared_ptr<KPXFolderIndex> currentFolder_;
    std::int32_t nextDocumentTitleSuffix_ = 1;
    bool firstSaveWorkflowEnabled_ = true;
};
