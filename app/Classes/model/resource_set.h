#pragma once
// The files of one folder as a transactional set. New files are written under fresh names and marked
// added, files to delete are only marked, replacements are pending renames; nothing is deleted or
// moved until commit(), and abort() throws the pending changes away, deleting what was written for
// them. Groups nest, so an editing operation can make tentative changes and keep or drop them as one;
// only the bottom level is ever committed or aborted.
//
// Names are paths relative to the folder ("thumbs/768.png"). Every replacement is one rename(2) over
// its target, so a failure at any point leaves the target with either its old or its new content.
// Each target has at most one pending replacement: a newer one withdraws the older.
//
// Posts kResourceDeletedNotification and kResourceReplacedNotification on modelCenter() with the set as
// object and the full path under kResourcePathNotificationKey. One thread at a time; no lock.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/foundation/error.h"
#include "platform/foundation/object.h"

inline constexpr const char* kResourceDeletedNotification = "ResourceDeletedNotification";
inline constexpr const char* kResourceReplacedNotification = "ResourceReplacedNotification";
inline constexpr const char* kResourcePathNotificationKey = "path";

class ResourceSet : public ns::Object {
public:
    // The states, stored as these texts.
    static constexpr const char* kUnchanged = "Unchanged";
    static constexpr const char* kAdded = "Added";
    static constexpr const char* kRemoved = "Removed";
    static constexpr const char* kAddedAndRemoved = "AddedAndRemoved";

    using Contents = std::map<std::string, std::string>;
    using Renames = std::map<std::string, std::string>;

    // The folder is not read; refresh() reads it.
    explicit ResourceSet(std::string path);
    ~ResourceSet() override;

    const std::string& base() const { return base_; }
    void setBase(std::string base) { base_ = std::move(base); }

    // Forgets every state, rename and group, then enters every regular file below the folder as
    // "Unchanged". Always nil.
    ns::ErrorPtr refresh();

    // A new unique name with the extension, entered as "Added"; the caller writes the file.
    std::string addResource(const std::string& extension);
    // Enters a name the caller is about to write as "Added".
    void addResourceNamed(const std::string& name) { addResource(name, contents_); }
    // "Added" becomes "AddedAndRemoved", "Unchanged" becomes "Removed"; anything else nothing.
    void removeResource(const std::string& name);
    void removeResourcesWithPrefix(const std::string& prefix);
    // Records that committing moves the temporary file onto the target.
    void renameResource(const std::string& temporary, const std::string& target);

    std::string pathForResource(const std::string& name) const;
    static std::string nameForResource(const std::string& path);

    // The name was there at the last commit or refresh (even when now marked "Removed").
    bool didResourceExist(const std::string& name) const;
    // The state of the name at the current level; "" when it is not in the set.
    std::string stateOfResource(const std::string& name) const;
    const Renames& pendingRenames() const { return rename_; }

    int count() const { return static_cast<int>(contents_.size()); }
    int commitCount() const;
    int abortCount() const;

    void beginGroup();
    // Without an open group nothing happens.
    ns::ErrorPtr endGroup(bool keep);
    ns::ErrorPtr commit();
    ns::ErrorPtr abort();
    ns::ErrorPtr clean();

    ns::ErrorPtr commitDeleteResource(const std::string& name);
    // One rename(2) of the temporary file onto the target, making the target's folder first.
    ns::ErrorPtr commitRenameResource(const std::string& temporary, const std::string& target);

    // commitDeleteResource, and the name leaves the set; a failure is kept in `last` and the name stays.
    void deleteResourceFile(const std::string& name, ns::ErrorPtr& last);

    static void addResource(const std::string& name, Contents& contents);
    static void removeResource(const std::string& name, Contents& contents);

    // Drops the pending replacement whose temporary file this is (one not written whole): the rename is
    // forgotten, the temporary file deleted, and a target marked removed for it is "Unchanged" again
    // ("Added" again for one added since the last commit).
    void withdrawReplacement(const std::string& temporary);
    // The temporary name of the pending replacement of the target at the current level; "" when none.
    std::string pendingReplacementOf(const std::string& target) const;

private:
    const Contents& committedContents() const;
    void post(const char* name, const std::string& path);

    std::string base_;
    Contents contents_;
    std::vector<Contents> contentsStack_;
    Renames rename_;
    std::vector<Renames> renameStack_;
};
