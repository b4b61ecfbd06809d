/*
 * Turns the service's JSON into a photo and gathers what later replies tell about it. A search hit
 * gives the identity from which image addresses are built. The information and sizes replies fill
 * in the rest, and each sets a flag that lets a download skip that request. A worker fills its own
 * copy, and the merge takes from it only what the main photo lacks.
 */
#include "assetkit/source/network/flickr_photo.h"

#include <algorithm>

#include "assetkit/source/network/json_readers.h"
#include "assetkit/source/network/picker_service_settings.h"
#include "platform/foundation/strings.h"

namespace assetra::mui::flickr {

namespace {

using cloud::GetArrayValue;
using cloud::GetBoolValue;
using cloud::GetDictionaryValue;
using cloud::GetIntValue;
using cloud::GetStringValue;

// Indexed by RenditionType 0 to 4, so the order must follow the enum.
constexpr char kSizeLetters[] = {'s', 't', 'm', 'z', 'b'};

std::string lowerCase(std::string text) {
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which a
    // plain char can hold.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

std::shared_ptr<Photo> Photo::Create(const ns::Dictionary& hit) {
    auto photo = std::make_shared<Photo>();
    if (!GetStringValue(hit, "farm", photo->mFarm) || !GetStringValue(hit, "server", photo->mServer) ||
        !GetStringValue(hit, "secret", photo->mSecret) || !GetStringValue(hit, "id", photo->mId) ||
        !GetBoolValue(hit, "ispublic", photo->mIsPublic) || !photo->mIsPublic)
        return nullptr;
    // The results of these reads are ignored, so a hit without them is still kept.
    GetStringValue(hit, "owner", photo->mOwner);
    GetBoolValue(hit, "isfamily", photo->mIsFamily);
    GetBoolValue(hit, "isfriend", photo->mIsFriend);
    GetStringValue(hit, "originalformat", photo->mOriginalFormat);
    GetStringValue(hit, "originalsecret", photo->mOriginalSecret);
    GetStringValue(hit, "title", photo->mTitle);
    return photo;
}

// Finds the largest only because UpdateSizeInformation has sorted the list by falling area.
Photo::SizeInfoList::const_iterator Photo::GetLargestRenditionInfo() const {
    return std::find_if(mSizes.begin(), mSizes.end(), [](const SizeInfo& size) { return !size.is_original; });
}

int Photo::UpdatePhotoInformation(const ns::Value& reply) {
    if (!reply.isDictionary()) return 11;
    ns::Dictionary photo;
    if (!GetDictionaryValue(reply.dictionaryValue(), "photo", photo)) return 11;
    GetIntValue(photo, "license", mLicense);
    ns::Dictionary urls;
    ns::Array list;
    if (!GetDictionaryValue(photo, "urls", urls) || !GetArrayValue(urls, "url", list)) return 11;
    // An empty list still counts as applied and leaves the page address alone. Otherwise the first
    // entry decides, and content that is not a string empties the address.
    if (!list.empty()) {
        if (!list.front().isDictionary()) return 11;
        const ns::Value& content = list.front()["_content"];
        mPhotoUrl = content.isString() ? content.stringValue() : std::string();
    }
    mInfoApplied = true;
    return 0;
}

int Photo::UpdateSizeInformation(const ns::Value& reply) {
    if (!reply.isDictionary()) return 11;
    ns::Dictionary sizes;
    if (!GetDictionaryValue(reply.dictionaryValue(), "sizes", sizes)) return 11;
    // A second reply replaces the list instead of adding to it. A reply without a "size" array
    // leaves it empty and still succeeds.
    mSizes.clear();
    ns::Array list;
    if (GetArrayValue(sizes, "size", list)) {
        for (const ns::Value& element : list) {
            if (!element.isDictionary()) continue;
            const ns::Dictionary& entry = element.dictionaryValue();
            SizeInfo size;
            GetStringValue(entry, "label", size.label);
            GetIntValue(entry, "width", size.width);
            GetIntValue(entry, "height", size.height);
            GetStringValue(entry, "source", size.source);
            size.is_original = lowerCase(size.label) == "original";
            mSizes.push_back(std::move(size));
        }
    }
    // Sorts by area: 1024 x 768 = 786432 goes before 640 x 480 = 307200. The product is taken in
    // long long because two ints could overflow, and equal areas keep the reply's order.
    std::stable_sort(mSizes.begin(), mSizes.end(), [](const SizeInfo& a, const SizeInfo& b) {
        return static_cast<long long>(a.width) * a.height > static_cast<long long>(b.width) * b.height;
    });
    mSizesApplied = true;
    return 0;
}

std::string Photo::GetImageStorageUrl(RenditionType type) const {
    const std::string domain = PhotoSharingImageHostDomain();
    if (domain.empty()) return {};
    const char letter = type >= 0 && type <= 4 ? kSizeLetters[type] : 't';
    const std::string host = "farm" + mFarm + "." + domain;
    // The port is cut off for the loopback check only; the address keeps it.
    const std::string hostName = host.substr(0, host.find(':'));
    const std::string scheme = IsLoopbackHostName(hostName) ? "http" : "https";
    // Server "12", id "34", secret "ab" and kRenditionLarge give the path "/12/34_ab_b.jpg".
    return scheme + "://" + host + "/" + mServer + "/" + mId + "_" + mSecret + "_" + letter + ".jpg";
}

void Photo::ClearRenditionAndFile() {
    mRendition.reset();
    mFile.clear();
}

// Fills gaps only, so a new file replaces an old one only after ClearRenditionAndFile.
void Photo::UpdateFromThreadCopy(Photo& copy) {
    if (!mRendition) mRendition = copy.mRendition;
    if (mFile.empty()) mFile = copy.mFile;
    if (mSizes.empty() && !copy.mSizes.empty()) {
        mSizes.swap(copy.mSizes);
        mSizesApplied = true;
    }
    if (!mInfoApplied && copy.mInfoApplied) {
        mLicense = copy.mLicense;
        mPhotoUrl = copy.mPhotoUrl;
        mInfoApplied = true;
    }
}

// Drops the images only; the file path, sizes and information stay.
void Photo::ReleaseMemory() {
    mThumbnail.reset();
    mPreview.reset();
    mRendition.reset();
}

}  // namespace assetra::mui::flickr
