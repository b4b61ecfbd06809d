#pragma once
// The unit of undo: a collective with its own journal that pulls every graphic added below its
// members into itself, so that the journal hears about all of them. A layer's partition is an
// AutoPartition, which deletes itself when its last member leaves.

#include <cstdint>

#include "xplat/libs/sketch/v1/src/artwork/journal.h"
#include "xplat/libs/sketch/v1/src/graphics/collective.h"

namespace artwork {

class Partition : public graphics::Collective {
public:
    Partition();
    Partition(const Partition&) = delete;
    Partition& operator=(const Partition&) = delete;
    ~Partition() override;

    void setRoot(const graphics::Graphic& root) { root_ = &root; }
    const graphics::Graphic* root() const { return root_; }
    Journal& journal() { return journal_; }
    std::int32_t memberCount() const { return memberCount_; }

    void insertMember(const graphics::Graphic& graphic) override;
    // When the root leaves, the journal is cleared: its steps are about a graphic that is gone,
    // and the graphics they hold would otherwise keep the partition alive for ever.
    void removeMember(const graphics::Graphic& graphic) override;
    virtual void becameEmpty() {}

private:
    void handleAdding(const graphics::Adding& event);
    void adopt(graphics::Graphic& graphic);

    Journal journal_;
    std::int32_t memberCount_ = 0;
    const graphics::Graphic* root_ = nullptr;
};

// Heap-allocated and owned by nobody: it ends during the removeMember of its last member, and
// nothing may use it afterwards.
class AutoPartition : public Partition {
public:
    void becameEmpty() override { delete this; }
};

}  // namespace artwork
