#pragma once
// What a context fetches or counts: the records of one entity that match a predicate, in the order of
// the sort descriptors (ties in the order the records were first saved), at most fetchLimit of them.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/store/predicate.h"

namespace store {

struct SortDescriptor {
    std::string key;
    bool ascending = true;
};

class FetchRequest {
public:
    explicit FetchRequest(std::string entityName) : entityName_(std::move(entityName)) {}

    const std::string& entityName() const { return entityName_; }
    void setEntityName(std::string name) { entityName_ = std::move(name); }

    const std::optional<Predicate>& predicate() const { return predicate_; }
    void setPredicate(std::optional<Predicate> predicate) { predicate_ = std::move(predicate); }

    const std::vector<SortDescriptor>& sortDescriptors() const { return sortDescriptors_; }
    void setSortDescriptors(std::vector<SortDescriptor> descriptors) { sortDescriptors_ = std::move(descriptors); }

    // 0: no limit.
    std::size_t fetchLimit() const { return fetchLimit_; }
    void setFetchLimit(std::size_t limit) { fetchLimit_ = limit; }

private:
    std::string entityName_;
    std::optional<Predicate> predicate_;
    std::vector<SortDescriptor> sortDescriptors_;
    std::size_t fetchLimit_ = 0;
};

}  // namespace store
