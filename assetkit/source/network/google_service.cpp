/*
 * Builds image-search queries and runs searches and image downloads as tasks on the caller's
 * queue. The Request functions create a task and return its id; DispatchPerform then does the
 * transfer and leaves the result code and data in the task. For images, DispatchMainThreadFinalize
 * afterwards moves that data to the photo and answers, so the photo is not touched during the
 * transfer. GoogleThumbnail and GoogleRendition share the transfer in ImageDownload and differ in
 * the address, the destination and the photo field they change.
 */
#include "assetkit/source/network/google_service.h"

#include "assetkit/source/network/kit_session.h"
#include "assetkit/source/network/picker_service_settings.h"
#include "assetkit/source/network/service_transfers.h"
#include "assetkit/source/network/utilities.h"
#include "assetkit/source/network/web_source_tasks.h"

namespace assetra::mui::google {

namespace {

using cloud::NetworkTask;

constexpr const char* kSearchPath = "/ajax/services/search/images";
constexpr const char* kColors[] = {"black", "blue",   "brown",  "gray", "green", "orange",
                                   "pink",  "purple", "red",    "teal", "white", "yellow"};
constexpr const char* kKinds[] = {"face", "photo", "clipart", "lineart"};
constexpr const char* kSizes[] = {"xlarge", "large", "medium"};
constexpr int kResultsPerRequest = 8;

// Values 1 to 4 begin with the same group of three licences, and 2 to 4 append a group to exclude:
// 3 ends in ".-(cc_nonderived)". An empty result makes SearchQuery leave out as_rights.
std::string rightsFilter(LicenseType license) {
    constexpr const char* kFree = "(cc_publicdomain|cc_attribute|cc_sharealike)";
    // The enum names only 0, but its underlying type is int, so the other choices arrive as
    // unnamed values and are matched as plain integers.
    switch (static_cast<int>(license)) {
        case 0: return {};
        case 1: return kFree;
        case 2: return std::string(kFree) + ".-(cc_noncommercial)";
        case 3: return std::string(kFree) + ".-(cc_nonderived)";
        case 4: return std::string(kFree) + ".-(cc_noncommercial|cc_nonderived)";
        default: return "cc_publicdomain";
    }
}

class GoogleSearch : public SearchTask<PhotoCollection> {
public:
    using SearchTask::SearchTask;

    ResultType DispatchPerform(TavexAssetraNetworkTaskProxy* proxy) override {
        const std::string root = ImageSearchServiceRoot();
        if (root.empty()) return mResult = kResultNoConnection;
        // The query is appended directly after the first parameter, which is why SearchQuery's
        // text has to begin with "&".
        auto url = net::URL::URLWithString(root + kSearchPath + "?v=1.0" + mQuery);
        if (!url) return mResult = kResultBadRequest;
        net::URLRequest request(*url);
        const std::string referer = ImageSearchReferer();
        if (!referer.empty()) request.setValueForHTTPHeaderField(referer, "Referer");
        ns::Value reply;
        mResult = FetchJson(request, proxy, reply);
        if (mResult != kResultSuccess) return mResult;
        // JSON that decodes to something other than a dictionary, such as a bare array, counts as
        // a server error, and no collection is set.
        if (!reply.isDictionary()) return mResult = kResultServerError;
        ChangeCollection(PhotoCollection::Create(reply.dictionaryValue()));
        return mResult;
    }
};

// One image of a hit, into memory (decoded) or into a file; the result stays in the task until its end.
class ImageDownload : public PhotoTransferTask<Photo> {
public:
    ImageDownload(std::shared_ptr<Photo> photo, std::string address, std::string destination, TaskPhotoBlock block)
        : PhotoTransferTask(std::move(photo), std::move(block), nullptr), mAddress(std::move(address)),
          mDestination(std::move(destination)) {}

    ResultType DispatchPerform(TavexAssetraNetworkTaskProxy* proxy) override {
        if (ImageSearchServiceRoot().empty()) return mResult = kResultNoConnection;
        // Only web addresses from a search result are fetched.
        auto request = ImageRequest(mAddress, false);
        if (!request) return mResult = kResultBadRequest;
        // mTakesFile picks the one output this task fills: mFile for a download to disk, mImage
        // for a load into memory.
        if (mTakesFile) {
            // The destination is empty when there was no photo to name the file after, or no
            // location was given for it.
            if (mDestination.empty()) return mResult = kResultOther;
            mResult = FetchFile(*request, proxy, mDestination, mProgress != nullptr);
            // Set only after success, so the finalizer cannot record the path of a failed download
            // on the photo.
            if (mResult == kResultSuccess) mFile = mDestination;
            return mResult;
        }
        return mResult = FetchImage(*request, proxy, mProgress != nullptr, mImage);
    }

protected:
    std::string mAddress;
    std::string mDestination;
    bool mTakesFile = false;
    ui::ImagePtr mImage;
    std::string mFile;
};

class GoogleThumbnail : public ImageDownload {
public:
    // The base gets a copy of the pointer, not a moved one, because the address is read from the
    // same photo in the same argument list and the order of evaluation is not fixed.
    GoogleThumbnail(std::shared_ptr<Photo> photo, TaskPhotoBlock block)
        : ImageDownload(photo, photo ? photo->GetThumbnailUrl() : std::string(), {}, std::move(block)) {}

    void DispatchMainThreadFinalize(bool cancelled, TavexAssetraNetworkTaskProxy*) override {
        if (cancelled) return;
        // Stored before Answer, so the receiver already finds the new image on the photo. After a
        // failure the earlier thumbnail stays and the answer still goes out.
        if (mResult == kResultSuccess && mPhoto) mPhoto->ChangeThumbnail(mImage);
        Answer();
    }
};

class GoogleRendition : public ImageDownload {
public:
    GoogleRendition(std::shared_ptr<Photo> photo, bool toFile, TaskPhotoBlock block, ProgressBlock progress)
        : ImageDownload(photo, photo ? photo->GetUnescapedUrlString() : std::string(),
                        toFile && photo ? GetDownloadLocationURL("Google", photo->GetIdentifier()) : std::string(),
                        std::move(block)) {
        // Set in the body because the member belongs to ImageDownload, whose default is a load
        // into memory.
        mTakesFile = toFile;
        // A preview loads without progress reports.
        if (toFile) mProgress = std::move(progress);
    }

    void DispatchMainThreadFinalize(bool cancelled, TavexAssetraNetworkTaskProxy*) override {
        if (cancelled) return;
        if (mResult == kResultSuccess && mPhoto) {
            // One transfer fills only one of the two, so a preview leaves an earlier file path in
            // place and a file download leaves the rendition in place.
            if (mImage) mPhoto->ChangeRendition(mImage);
            if (!mFile.empty()) mPhoto->ChangeFile(mFile);
        }
        Answer();
    }
};

}  // namespace

// Free text, the rights expression and the language are URL-encoded, since they can hold
// characters such as "&" or "|" that would break the query. The other parts come from fixed tables
// and numbers and go in as they are.
std::string SearchQuery(const std::string& text, int page, ContentType content, Color color, LicenseType license,
                        const std::string& language) {
    std::string query = "&q=" + cloud::UrlEncode(text) + "&as_filetype=" + cloud::UrlEncode("png|jpg");
    const std::string rights = rightsFilter(license);
    if (!rights.empty()) query += "&as_rights=" + cloud::UrlEncode(rights);
    // Choices count from 1 and the table from 0: color 5 reads kColors[4], "green". A value
    // outside the range adds no parameter and cannot index past the table; the kind below works
    // the same way.
    if (color >= 1 && color <= 12) query += std::string("&imgcolor=") + kColors[color - 1];
    if (content >= 1 && content <= 4) query += std::string("&imgtype=") + kKinds[content - 1];
    if (!language.empty()) query += "&hl=" + cloud::UrlEncode(language);
    query += "&rsz=" + std::to_string(kResultsPerRequest) + "&safe=moderate";
    // Three pages read the same eight positions in three size classes.
    const int safePage = page < 0 ? 0 : page;
    // Page 4 gives 4 / 3 * 8 = 8 as the start and 4 % 3 = 1, "large", as the size. Pages 3 and 5
    // use the same start with "xlarge" and "medium".
    query += "&start=" + std::to_string(safePage / 3 * kResultsPerRequest);
    // Needs the clamped page: -1 % 3 is -1 in C++, which would index before the table.
    query += std::string("&imgsz=") + kSizes[safePage % 3];
    return query;
}

unsigned long RequestSearch(cloud::NetworkQueue& queue, std::shared_ptr<PhotoCollection>& target,
                            const std::string& text, int page, ContentType content, Color color,
                            LicenseType license, SearchBlock block) {
    const ns::Value language = SessionSlot::Acquire()->GetLocaleLanguageCode();
    // A session language that is not a string becomes empty, and SearchQuery then sends no "hl"
    // parameter.
    const std::string code = language.isString() ? language.stringValue() : std::string();
    auto proxy = queue.AddGenericTask(
        std::make_unique<GoogleSearch>(target, SearchQuery(text, page, content, color, license, code), page,
                                       std::move(block)),
        true);
    return proxy->task_id();
}

unsigned long RequestThumbnail(cloud::NetworkQueue& queue, std::shared_ptr<Photo>& photo, FileType,
                               TaskPhotoBlock block) {
    return ImageDownload::Queue(queue, std::make_unique<GoogleThumbnail>(photo, std::move(block)));
}

unsigned long RequestRendition(cloud::NetworkQueue& queue, std::shared_ptr<Photo>& photo, TaskPhotoBlock block,
                               ProgressBlock progress) {
    // True makes the constructor work out a destination from the photo's identifier and keep the
    // progress block.
    return ImageDownload::Queue(queue, std::make_unique<GoogleRendition>(photo, true, std::move(block), std::move(progress)));
}

unsigned long RequestPreview(cloud::NetworkQueue& queue, std::shared_ptr<Photo>& photo, TaskPhotoBlock block,
                             ProgressBlock progress) {
    // False leaves the destination empty and mProgress unset, so the same class loads into memory.
    return ImageDownload::Queue(queue, std::make_unique<GoogleRendition>(photo, false, std::move(block), std::move(progress)));
}

}  // namespace assetra::mui::google
