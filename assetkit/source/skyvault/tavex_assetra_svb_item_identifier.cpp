/*
 * Answers from a cloud item that may be null; without one the getters fall back to a default Guid,
 * an empty name or false.
 */
#include "assetkit/source/skyvault/tavex_assetra_svb_item_identifier.h"

#include <atomic>

#include "assetkit/source/network/asset.h"

using assetra::mui::cloud::Item;

namespace {

// The atomic increment gives each caller its own number, starting at 1, whichever thread asks.
std::uint32_t nextToken() {
    static std::atomic<std::uint32_t> next{0};
    std::uint32_t token = ++next;
    // After 4294967295 the counter wraps to 0; that value is skipped and the next token is 1.
    if (token == 0) token = ++next;
    return token;
}

}  // namespace

TavexAssetraSVBItemIdentifier::TavexAssetraSVBItemIdentifier(std::shared_ptr<Item> item)
    : item_(std::move(item)), token_(nextToken()) {}

bool TavexAssetraSVBItemIdentifier::isEqual(const TavexAssetraSVBItemIdentifier& other) const {
    if (&other == this) return true;
    if (item_ && item_ == other.item_) return true;
    // Two identifiers without items are unequal unless they are the same object, which the first
    // test caught.
    if (!item_ || !other.item_) return false;
    // Both Guids must be set before their strings count, or two unset ones could match.
    return item_->GetGuid().HasIdentifier() && other.item_->GetGuid().HasIdentifier() &&
           getGuidString() == other.getGuidString();
}

bool TavexAssetraSVBItemIdentifier::isEqual(const ns::ObjectPtr& other) const {
    // The cast yields null for a null pointer or another class, and either compares unequal.
    const auto identifier = std::dynamic_pointer_cast<TavexAssetraSVBItemIdentifier>(other);
    return identifier && isEqual(*identifier);
}

assetra::mui::cloud::Guid TavexAssetraSVBItemIdentifier::getIdentifier() const {
    return item_ ? item_->GetGuid() : assetra::mui::cloud::Guid();
}

std::string TavexAssetraSVBItemIdentifier::getGuidString() const { return getIdentifier().GetGuidString(); }

std::string TavexAssetraSVBItemIdentifier::getName() const { return item_ ? item_->GetName() : std::string(); }

bool TavexAssetraSVBItemIdentifier::isCollection() const { return item_ && item_->GetKind() == Item::kKindCollection; }

bool TavexAssetraSVBItemIdentifier::isAsset() const { return item_ && item_->GetKind() == Item::kKindAsset; }

std::size_t TavexAssetraSVBItemIdentifier::getLayerCount() const {
    const auto asset = assetra::mui::cloud::CastToAsset(item_);
    if (!asset || !asset->HasLayerInfoList()) return 0;
    return asset->GetLayerInfoList().size();
}
