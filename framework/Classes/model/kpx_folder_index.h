#pragma once
// The ordered listing of one folder, in the order the organizer shows it. A change of the listing
// raises "didChangeCount" (observable, like "folder", which follows a moved folder); the next count
// or pathForItemAtIndex reflects it. The base lists nothing; a concrete file system overrides every
// operation.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/object.h"

class KPXFile;

class KPXFolderIndex : public ns::Object {
public:
    KPXFolderIndex();
    ~KPXFolderIndex() override;

    virtual std::shared_ptr<KPXFile> folder() const;
    virtual std::int32_t didChangeCount() const;
    virtual std::int32_t count();
    // The file-system path of item `index` (0 to count() - 1).
    virtual std::optional<std::string> pathForItemAtIndex(std::int32_t index);
};
