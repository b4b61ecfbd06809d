/*
 * Builds the photo service's queries and runs them as queued tasks. A task fetches in
 * DispatchPerform and keeps its result code in mResult; the photo tasks change the caller's photo
 * and call its block in DispatchMainThreadFinalize, while the search hands its page to SearchTask.
 * A download works on a copy of the photo, fetches the information and sizes it lacks, then the
 * file, and merges the copy back at the end. The Request functions at the bottom build the tasks
 * and queue them.
 */
#include "assetkit/source/network/flickr_service.h"

#include "assetkit/source/network/picker_service_settings.h"
#include "assetkit/source/network/service_transfers.h"
#include "assetkit/source/network/utilities.h"
#include "assetkit/source/network/web_source_tasks.h"

namespace assetra::mui::flickr {

namespace {

using cloud::NetworkTask;

// The service numbers the combinations differently from the bit set. Photographs with screenshots
// are 1 | 2 = 3 here and sent as 4, while other images alone are 4 here and sent as 3. An empty or
// unknown set is sent as 1, photographs.
int sentContentType(ContentType content) {
    switch (static_cast<int>(content)) {
        case 1: return 1;
        case 2: return 2;
        case 3: return 4;
        case 4: return 3;
        case 5: return 6;
        case 6: return 5;
        case 7: return 7;
        default: return 1;
    }
}

// An empty set gives "photos", the same as kMediaPhotos alone.
const char* mediaWord(MediaType media) {
    const bool photos = media & kMediaPhotos, videos = media & kMediaVideos;
    if (photos && videos) return "all";
    if (videos) return "videos";
    return "photos";
}

// The REST root, the key and the image hosts are all needed before anything is sent.
bool serviceConfigured() {
    return !PhotoSharingRestRoot().empty() && !PhotoSharingAPIKey().empty() && !PhotoSharingImageHostDomain().empty();
}

// The service's full address for a query; nothing while the service is not configured.
std::optional<net::URLRequest> restRequest(const std::string& query) {
    if (!serviceConfigured()) return std::nullopt;
    const std::string root = PhotoSharingRestRoot();
    const std::string key = PhotoSharingAPIKey();
    // The query follows the key directly, so it must start with "&" and have its values encoded
    // already. The last parameter asks for bare JSON instead of JSON wrapped in a function call.
    auto url = net::URL::URLWithString(root + "/rest/?api_key=" + cloud::UrlEncode(key) + query +
                                       "&format=json&nojsoncallback=1");
    if (!url) return std::nullopt;
    return net::URLRequest(*url);
}

// Fetches and applies one information or sizes reply to `photo` (a worker's own copy).
ResultType fetchInto(Photo& photo, const std::string& query, bool information, TavexAssetraNetworkTaskProxy* proxy,
                     ns::Value* replyOut = nullptr) {
    // No request means an unconfigured service or an address that does not parse; both answer as a
    // missing connection.
    auto request = restRequest(query);
    if (!request) return NetworkTask::kResultNoConnection;
    ns::Value reply;
    const ResultType result = FetchJson(*request, proxy, reply);
    if (result == NetworkTask::kResultSuccess) {
        // With replyOut the reply is handed back unapplied and the photo stays untouched, which
        // lets PhotoDetails apply it on the main thread.
        if (replyOut)
            *replyOut = reply;
        else if (information)
            photo.UpdatePhotoInformation(reply);
        else
            photo.UpdateSizeInformation(reply);
    }
    return result;
}

// Does the worker's half of a search: it turns the reply into a page and leaves it with the base
// class through ChangeCollection.
class FlickrSearch : public SearchTask<PhotoCollection> {
public:
    using SearchTask::SearchTask;

    ResultType DispatchPerform(TavexAssetraNetworkTaskProxy* proxy) override {
        auto request = restRequest(mQuery);
        if (!request) return mResult = kResultNoConnection;
        ns::Value reply;
        mResult = FetchJson(*request, proxy, reply);
        if (mResult != kResultSuccess) return mResult;
        std::shared_ptr<PhotoCollection> collection;
        // The service also reports its own failures as JSON, so a reply can parse and still have
        // no "photos". That ends as a server error.
        if (reply.isDictionary() && reply["photos"].isDictionary())
            collection = PhotoCollection::Create(reply["photos"].dictionaryValue());
        if (!collection) return mResult = kResultServerError;
        ChangeCollection(std::move(collection));
        return mResult;
    }
};

// The information or sizes of one photo: fetched on the worker, applied on the main thread.
class PhotoDetails : public cloud::GenericNetworkTask {
public:
    // The identifier and secret are copied here so that the worker does not read the shared photo.
    // They come from mPhoto, which is declared and so initialised first; the parameter has been
    // moved from by then.
    PhotoDetails(std::shared_ptr<Photo> photo, bool information, PhotoBlock block)
        : mPhoto(std::move(photo)), mInformation(information), mBlock(std::move(block)),
          mIdentifier(mPhoto ? mPhoto->GetIdentifier() : std::string()),
          mSecret(mPhoto ? mPhoto->GetSecret() : std::string()) {}

    ResultType DispatchPerform(TavexAssetraNetworkTaskProxy* proxy) override {
        // A null photo also ends here, as its identifier was left empty.
        if (mIdentifier.empty()) return mResult = kResultBadRequest;
        // Only fills the parameter: with mReply passed, fetchInto does not write to it.
        Photo unused;
        mResult = fetchInto(unused, mInformation ? PhotoInfoQuery(mIdentifier, mSecret) : PhotoSizesQuery(mIdentifier),
                            mInformation, proxy, &mReply);
        return mResult;
    }

    void DispatchMainThreadFinalize(bool cancelled, TavexAssetraNetworkTaskProxy*) override {
        if (cancelled) return;
        // A fetched reply can still have the wrong shape. The update's 11 then replaces the
        // success, so the block hears of it.
        if (mResult == kResultSuccess && mPhoto) {
            mResult = static_cast<ResultType>(mInformation ? mPhoto->UpdatePhotoInformation(mReply)
                                                           : mPhoto->UpdateSizeInformation(mReply));
        }
        if (mBlock) mBlock(mResult, mPhoto);
    }

private:
    std::shared_ptr<Photo> mPhoto;
    bool mInformation;
    PhotoBlock mBlock;
    std::string mIdentifier;
    std::string mSecret;
    ns::Value mReply;
    ResultType mResult = kResultOther;
};

using PhotoTransfer = PhotoTransferTask<Photo>;

class GetImage : public PhotoTransfer {
public:
    GetImage(std::shared_ptr<Photo> photo, std::string address, TaskPhotoBlock block, ProgressBlock progress)
        : PhotoTransfer(std::move(photo), std::move(block), std::move(progress)), mAddress(std::move(address)) {}

    ResultType DispatchPerform(TavexAssetraNetworkTaskProxy* proxy) override {
        // The image request does not go through restRequest, so the configuration is checked here.
        if (!serviceConfigured()) return mResult = kResultNoConnection;
        auto request = ImageRequest(mAddress, true);
        if (!request) return mResult = kResultBadRequest;
        return mResult = FetchImage(*request, proxy, true, mImage);
    }

    void DispatchMainThreadFinalize(bool cancelled, TavexAssetraNetworkTaskProxy*) override {
        if (cancelled) return;
        // On failure the old thumbnail stays, and the block still gets its answer.
        if (mResult == kResultSuccess && mPhoto) mPhoto->ChangeThumbnail(mImage);
        Answer();
    }

private:
    std::string mAddress;
    ui::ImagePtr mImage;
};

// Downloads in up to three requests: information, sizes, then the file. The worker reads and
// writes mCopy alone, so the shared photo can stay in use on the main thread meanwhile.
class PhotoDownload : public PhotoTransfer {
public:
    // The photo is passed to the base by copy, not moved, because the initialisers after it still
    // read it.
    PhotoDownload(std::shared_ptr<Photo> photo, TaskPhotoBlock block, ProgressBlock progress)
        : PhotoTransfer(photo, std::move(block), std::move(progress)),
          mCopy(photo ? std::make_shared<Photo>(*photo) : nullptr),
          mFileName(photo ? photo->GetIdentifier() : std::string()) {}

    ResultType DispatchPerform(TavexAssetraNetworkTaskProxy* proxy) override {
        if (!serviceConfigured()) return mResult = kResultNoConnection;
        if (!mCopy) return mResult = kResultBadRequest;
        // The copy carries the flags over from the original, so a photo whose details are already
        // known goes straight to the file request.
        if (!mCopy->DidUpdatePhotoInformation()) {
            mResult = fetchInto(*mCopy, PhotoInfoQuery(mCopy->GetIdentifier(), mCopy->GetSecret()), true, proxy);
            if (mResult != kResultSuccess) return mResult;
        }
        if (!mCopy->DidUpdateSizeInformation()) {
            mResult = fetchInto(*mCopy, PhotoSizesQuery(mCopy->GetIdentifier()), false, proxy);
            if (mResult != kResultSuccess) return mResult;
        }
        std::string address;
        // The reply's own address for the size is preferred. If that is empty, the address is
        // built from the photo's identity with the letter "b".
        auto largest = mCopy->GetLargestRenditionInfo();
        if (largest != mCopy->GetSizeInfoList().end())
            address = largest->source.empty() ? mCopy->GetImageStorageUrl(kRenditionLarge) : largest->source;
        // No size but the original: nothing to ask for.
        auto request = ImageRequest(address, true);
        if (!request) return mResult = kResultBadRequest;
        const std::string path = GetDownloadLocationURL("Flickr", mFileName);
        if (path.empty()) return mResult = kResultOther;
        mResult = FetchFile(*request, proxy, path, true);
        // Set only after the whole fetch succeeded, so a failed download passes on no path.
        if (mResult == kResultSuccess) mCopy->ChangeFile(path);
        return mResult;
    }

    void DispatchMainThreadFinalize(bool cancelled, TavexAssetraNetworkTaskProxy*) override {
        if (cancelled) return;
        if (mResult == kResultSuccess && mPhoto) {
            // Must come before the merge, which fills empty members only; otherwise a second
            // download would keep the old path. After a failure nothing is merged, not even sizes
            // that were fetched.
            mPhoto->ClearRenditionAndFile();
            mPhoto->UpdateFromThreadCopy(*mCopy);
        }
        Answer();
    }

private:
    std::shared_ptr<Photo> mCopy;
    std::string mFileName;
};

}  // namespace

// Only the text needs encoding; the other values are numbers or fixed words. Results come newest
// first, 100 to a page, so page 3 covers hits 201 to 300.
std::string SearchQuery(const std::string& text, int page, MediaType media, ContentType content) {
    return "&method=flickr.photos.search&user_id=&tags=&tag_mode=any&text=" + cloud::UrlEncode(text) +
           "&content_type=" + std::to_string(sentContentType(content)) + "&media=" + mediaWord(media) +
           "&min_upload_date=&max_upload_date=&min_taken_date=&max_taken_date=&license=4,5,7"
           "&extras=original_format&safe_search=1&per_page=100&page=" +
           std::to_string(page) + "&sort=date-posted-desc";
}

std::string PhotoInfoQuery(const std::string& identifier, const std::string& secret) {
    std::string query = "&method=flickr.photos.getInfo&photo_id=" + cloud::UrlEncode(identifier);
    // The secret is sent only when there is one, so no empty parameter goes out.
    if (!secret.empty()) query += "&secret=" + cloud::UrlEncode(secret);
    return query;
}

std::string PhotoSizesQuery(const std::string& identifier) {
    return "&method=flickr.photos.getSizes&photo_id=" + cloud::UrlEncode(identifier);
}

unsigned long RequestSearch(cloud::NetworkQueue& queue, std::shared_ptr<PhotoCollection>& target,
                            const std::string& text, int page, MediaType media, ContentType content,
                            SearchBlock block) {
    // The page goes in twice: inside the query for the service, and on its own for the task.
    auto proxy = queue.AddGenericTask(
        std::make_unique<FlickrSearch>(target, SearchQuery(text, page, media, content), page, std::move(block)), true);
    return proxy->task_id();
}

unsigned long RequestPhotoInfo(cloud::NetworkQueue& queue, std::shared_ptr<Photo> photo, PhotoBlock block) {
    queue.AddGenericTask(std::make_unique<PhotoDetails>(std::move(photo), true, std::move(block)), false);
    return 0;
}

unsigned long RequestPhotoSizes(cloud::NetworkQueue& queue, std::shared_ptr<Photo> photo, PhotoBlock block) {
    queue.AddGenericTask(std::make_unique<PhotoDetails>(std::move(photo), false, std::move(block)), false);
    return 0;
}

unsigned long RequestRendition(cloud::NetworkQueue& queue, std::shared_ptr<Photo> photo, RenditionType type,
                               TaskPhotoBlock block, ProgressBlock progress) {
    std::string address;
    if (photo) {
        // Once the sizes are known, the largest one is used, and the address stays empty if only
        // the original is listed. Before that, kRenditionLargestAvailable takes the other branch,
        // where its value 5 is above 4 and gives the "t" size.
        if (type == kRenditionLargestAvailable && photo->DidUpdateSizeInformation()) {
            auto largest = photo->GetLargestRenditionInfo();
            if (largest != photo->GetSizeInfoList().end())
                address = largest->source.empty() ? photo->GetImageStorageUrl(kRenditionLarge) : largest->source;
        } else {
            address = photo->GetImageStorageUrl(type);
        }
    }
    // A null photo is queued as well, with an empty address, so the failure is reported by the
    // task and not by this call.
    return PhotoTransfer::Queue(queue, std::make_unique<GetImage>(std::move(photo), address, std::move(block),
                                                           std::move(progress)));
}

unsigned long RequestPhotoDownload(cloud::NetworkQueue& queue, std::shared_ptr<Photo> photo, TaskPhotoBlock block,
                                   ProgressBlock progress) {
    // The task's constructor copies the photo during this call, so call it on the main thread,
    // where photos are changed.
    return PhotoTransfer::Queue(queue, std::make_unique<PhotoDownload>(std::move(photo), std::move(block), std::move(progress)));
}

}  // namespace assetra::mui::flickr
