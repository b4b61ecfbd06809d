/*
 * Turns the browser's requests into tasks of the cloud-storage client and reports their ends to
 * one receiver. A request starts a client task and gives it to Registered, which files it in a
 * table under a new id. When the task ends, its callback returns at once if it was cancelled;
 * otherwise it takes the id out of the table and answers through Notify. The root folder and
 * successful listings go into the cache, from which later requests are answered inside the call,
 * and a successful upload removes its folder's listing so that the next request fetches it again.
 */
#include "assetkit/source/network/cloud_data_connection.h"

#include <algorithm>

#include "assetkit/core/nimbo/metadata.h"
#include "assetkit/core/nimbo/nimbo.h"
#include "assetkit/source/core/error.h"
#include "assetkit/source/network/fp_access_token_provider.h"
#include "assetkit/source/network/kit_session.h"
#include "assetkit/source/network/utilities.h"
#include "platform/foundation/run_loop.h"

namespace assetra::mui::cloud {

namespace {

using Result = NetworkTask::ResultType;
using TaskPtr = std::shared_ptr<nimbo::Task>;

// Clamps before converting, because casting an out-of-range double to an unsigned integer is
// undefined in C++. The negated comparison also catches NaN, which compares false with everything.
// So NaN and -3 give 0, 120.9 is cut to 120, and 5000000000 gives 4294967295.
std::uint32_t ToUnsigned32(double value) {
    if (!(value > 0)) return 0;
    if (value >= 4294967295.0) return 4294967295u;
    return static_cast<std::uint32_t>(value);
}

// An item that does not cast to an asset gives null, and the requests below pass that null on to
// the client as it is.
std::shared_ptr<nimbo::Asset> ClientAsset(const std::shared_ptr<Item>& item) {
    auto asset = CastToAsset(item);
    return asset ? asset->GetNimboAsset() : nullptr;
}

ui::ImagePtr PickerImage(const std::shared_ptr<const nimbo::Data>& data) {
    if (!data || !data->GetImage()) return nullptr;
    return std::make_shared<ui::Image>(data->GetImage());
}

// The type icon of an asset whose thumbnail could not be had: "<type with _ for the first />.png", else
// "unknown.png".
ui::ImagePtr TypeIcon(const std::shared_ptr<Item>& item) {
    // "Image/PNG" is lowered to "image/png" and looked up as "image_png.png". An empty type, or
    // one without a slash, skips the lookup and takes the unknown icon, as does a type for which
    // no icon is found.
    std::string type;
    if (auto record = ClientAsset(item)) nimbo::GetMimeType(record->GetMetadata(), type);
    std::transform(type.begin(), type.end(), type.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    ui::ImagePtr icon;
    if (const auto slash = type.find('/'); slash != std::string::npos) {
        type[slash] = '_';
        icon = ui::Image::imageNamed(type + ".png");
    }
    return icon ? icon : ui::Image::imageNamed("unknown.png");
}

}  // namespace

CloudDataConnection::CloudDataConnection(CloudDataNotifications& target) : mCache(std::make_unique<CloudCache>()) {
    // Tested before the receiver is touched, so that a throw here leaves its existing link as it
    // was.
    if (target.mConnection != nullptr)
        throw assetra::mui::Error(AssetraResultPreconditionFailed, "target.connection != NULL", __FILE__, __LINE__);
    target.mConnection = this;
    mNotifications = &target;
    try {
        const auto session = SessionSlot::Acquire();
        const auto source = session->GetQISInterface();
        auto provider = std::make_shared<FPAccessTokenProvider>(source);
        mConnection = nimbo::Connection::Create(provider, source ? source->baseURL() : std::string(),
                                                source ? source->apiKey() : std::string(), nullptr, nullptr, nullptr);
        mConnection->ChangeUserAgentString(kUserAgent);
        if (auto queue = mConnection->GetQueue()) queue->SetMaximumPoolSize(session->GetMaximumConcurrentNetworkTasks());
        // The function holds a bare `this`, so it must not run once this object is gone. The
        // destructor terminates the client connection before it lets go of the receiver.
        mConnection->ChangeActivityNotifier([this](const std::shared_ptr<nimbo::Connection>&, bool active) {
            Notify([&](CloudDataNotifications& notifications) { notifications.HandleActivityChanged(active); });
        });
    } catch (...) {
        // A constructor that throws gets no destructor call, so the link made above is undone
        // here; otherwise the receiver would keep pointing at an object that was never finished.
        target.mConnection = nullptr;
        throw;
    }
}

// The order matters. The alive flag drops first, so failures still waiting in the main loop are
// discarded. The client connection ends while the cache and the receiver pointer are still in
// place, so a callback made from inside Terminate finds them. Exceptions are swallowed because one
// leaving a destructor would end the program. Clearing the receiver's link last lets another
// connection be attached to it.
CloudDataConnection::~CloudDataConnection() {
    *mAlive = false;
    try {
        if (mConnection) mConnection->Terminate();
        mConnection.reset();
    } catch (...) {
    }
    mCache.reset();
    if (mNotifications) mNotifications->mConnection = nullptr;
    mNotifications = nullptr;
}

template <class Call>
void CloudDataConnection::Notify(const Call& call) {
    // Without a receiver the answer is dropped. An exception thrown by a handler stops here and
    // does not travel into the client code that ran the callback, and the caller carries on as if
    // the answer had been delivered.
    if (!mNotifications) return;
    try {
        call(*mNotifications);
    } catch (...) {
    }
}

// Values between the known steps are not rounded to the nearest one: 5 or -6 gives normal
// priority.
nimbo::Task::Priority CloudDataConnection::ClientPriority(int priority) {
    if (priority == -8 || priority == -4) return nimbo::Task::kPriorityLow;
    if (priority == 4 || priority == 8) return nimbo::Task::kPriorityHigh;
    return nimbo::Task::kPriorityNormal;
}

// Some client codes share a result: 102 and 107 are both a bad request, 106 and 108 both a server
// error. A missing task or an unlisted code becomes kResultOther. Code 0 alone gives
// kResultSuccess, the value the answers below test for before they cache a folder or listing or
// pass on a file path, so 100, not modified, does neither.
Result CloudDataConnection::GetResultType(const TaskPtr& task) {
    if (!task) return NetworkTask::kResultOther;
    switch (task->GetResult()) {
        case 0: return NetworkTask::kResultSuccess;
        case 50: return NetworkTask::kResultNoConnection;
        case 51: return NetworkTask::kResultConnectionLost;
        case 52: return NetworkTask::kResultServerNotResponding;
        case 53: return NetworkTask::kResultRoamingNotAllowed;
        case 100: return NetworkTask::kResultNotModified;
        case 101: return NetworkTask::kResultUnauthorized;
        case 102: return NetworkTask::kResultBadRequest;
        case 103: return NetworkTask::kResultForbidden;
        case 104: return NetworkTask::kResultNotFound;
        case 105: return NetworkTask::kResultNotAcceptable;
        case 106: return NetworkTask::kResultServerError;
        case 107: return NetworkTask::kResultBadRequest;
        case 108: return NetworkTask::kResultServerError;
        default: return NetworkTask::kResultOther;
    }
}

// The comparison is exact and case-sensitive, so "IMAGE/PNG" gets the empty format just as an
// unlisted type does. RenditionFilePath then leaves the extension off.
std::string CloudDataConnection::RenditionFormat(const std::string& mimeType) {
    if (mimeType == "image/jpeg" || mimeType == "image/jpg") return "jpg";
    if (mimeType == "image/png") return "png";
    if (mimeType == "application/pdf") return "pdf";
    return {};
}

// The side of the square asked for when a page is fetched into memory. Kinds without a case of
// their own get the thumbnail's 120.
std::uint32_t CloudDataConnection::PageSide(Rendition::ClassKind kind) {
    switch (kind) {
        case Rendition::kIcon: return 30;
        case Rendition::kThumbnail: return 120;
        case Rendition::kTile: return 500;
        case Rendition::kPreview:
        case Rendition::kSource: return 1200;
        default: return 120;
    }
}

// Judges by the longer edge, from the largest class down. The lower three limits lie just above
// the midpoints between the sides in PageSide: 75 between 30 and 120, 310 between 120 and 500, 850
// between 500 and 1200. A page of 200 by 900 has the edge 900 and is a preview. Changing a side in
// PageSide therefore calls for a look at these limits too.
Rendition::ClassKind CloudDataConnection::PageFileKind(std::uint32_t width, std::uint32_t height) {
    const std::uint32_t edge = std::max(width, height);
    if (edge >= 1301) return Rendition::kSource;
    if (edge >= 851) return Rendition::kPreview;
    if (edge >= 311) return Rendition::kTile;
    if (edge >= 76) return Rendition::kThumbnail;
    return Rendition::kIcon;
}

// A 120 by 120 JPEG thumbnail is named "<identifier>.thumbnail-120x120.jpg", and page 3 has
// "page3" in place of "thumbnail". The name depends on nothing but the arguments, so a repeated
// request leads to the same file.
std::string CloudDataConnection::RenditionFilePath(const Item& item, const std::string& rendition, std::uint32_t width,
                                                   std::uint32_t height, const std::string& format) {
    // The whole identifier: two assets of one name in two folders must not share a file.
    std::string name = SafePathComponent(item.GetGuid().GetGuidString()) + "." + rendition + "-" +
                       std::to_string(width) + "x" + std::to_string(height);
    if (!format.empty()) name += "." + format;
    return GetDownloadLocationURL(kDownloadFolder, name);
}

// Reuses the first empty slot before growing the table, which so stays as long as the largest
// number of tasks held at one time. The id comes from the counter and not from the slot, so a
// reused slot does not bring an old id back. Growing can move the entries, so a pointer from
// FindTask must not be kept across this call.
std::uint32_t CloudDataConnection::RegisterTask(const TaskPtr& task) {
    const std::uint32_t id = mNextTaskIdentifier++;
    auto free = std::find_if(mTasks.begin(), mTasks.end(), [](const TaskEntry& entry) { return !entry.task; });
    if (free != mTasks.end())
        *free = {task, id};
    else
        mTasks.push_back({task, id});
    return id;
}

std::uint32_t CloudDataConnection::UnregisterTask(const nimbo::Task* task) {
    for (auto& entry : mTasks) {
        // Empty slots hold a null task, so without the second test a null argument would match one
        // of them. A task that is not in the table gives 0.
        if (entry.task.get() != task || !entry.task) continue;
        const std::uint32_t id = entry.id;
        entry = {};
        return id;
    }
    return 0;
}

const CloudDataConnection::TaskEntry* CloudDataConnection::FindTask(const nimbo::Task* task) const {
    for (const auto& entry : mTasks)
        if (entry.task && entry.task.get() == task) return &entry;
    return nullptr;
}

bool CloudDataConnection::Ignored(const TaskPtr& task) { return !task || task->IsCancelled(); }

template <class Fail>
std::uint32_t CloudDataConnection::Registered(const TaskPtr& task, Fail fail) {
    if (task) return RegisterTask(task);
    // Refused by the client: the browser still hears of it, as a failure, after the call returns.
    const std::uint32_t id = mNextTaskIdentifier++;
    // `fail` uses the connection too, so the posted function first checks through a weak pointer
    // that the connection still exists. After destruction the lock fails or the flag reads false,
    // and neither `this` nor `fail` is used.
    std::weak_ptr<bool> alive = mAlive;
    ns::RunLoop::main().performOnMainThread([this, alive, id, fail] {
        auto live = alive.lock();
        if (live && *live) fail(id);
    });
    return id;
}

// The id is looked up at each report because this function is built before the task exists, and so
// before there is an id to capture. Reports for a task no longer in the table, because it was
// cancelled or has been answered, are dropped.
std::function<void(const TaskPtr&, const nimbo::TransferProgressInfo&)> CloudDataConnection::ProgressFunction() {
    return [this](const TaskPtr& task, const nimbo::TransferProgressInfo& progress) {
        const TaskEntry* entry = FindTask(task.get());
        if (!entry) return;
        // Copied before the handler runs: a handler that starts or cancels a request can move or
        // empty the entry.
        const unsigned long id = entry->id;
        Notify([&](CloudDataNotifications& notifications) {
            notifications.HandleTaskProgressInfo(id, progress.mBytesTransferred, progress.mBytesExpected);
        });
    };
}

void CloudDataConnection::RequestGetRootCollection() {
    if (mCache->root) {
        // The local pointer keeps the folder alive through the handler, even if the cache lets go
        // of it meanwhile.
        auto root = mCache->root;
        Notify([&](CloudDataNotifications& n) { n.HandleGetRootCollection(0, NetworkTask::kResultSuccess, root); });
        return;
    }
    // Serves both the client's completion and a refused request; `fromNetwork` is false for the
    // refusal, which must not fill the cache. The root is stored before the handler runs, so a
    // handler that asks for it again is answered from the cache.
    auto answer = [this](std::uint32_t id, Result result, std::shared_ptr<Collection> folder, bool fromNetwork) {
        if (!mNotifications) return;
        if (fromNetwork && result == NetworkTask::kResultSuccess && folder) mCache->root = folder;
        Notify([&](CloudDataNotifications& n) { n.HandleGetRootCollection(id, result, folder); });
    };
    auto task = nimbo::RequestCollectionGetRoot(
        mConnection,
        [this, answer](const TaskPtr& task, const std::shared_ptr<nimbo::Collection>& root) {
            // This test has to come first. Cancel has already emptied the task's slot, so
            // UnregisterTask would return 0 and the receiver would take the answer for one given
            // from the cache.
            if (Ignored(task)) return;
            const std::uint32_t id = UnregisterTask(task.get());
            answer(id, GetResultType(task), Collection::Create(root), true);
        },
        nimbo::Task::kPriorityNormal);
    Registered(task, [answer](std::uint32_t id) { answer(id, NetworkTask::kResultOther, nullptr, false); });
}

void CloudDataConnection::RequestCollectionGetMembers(const std::shared_ptr<Collection>& folder) {
    if (!folder) return;
    if (auto* cached = mCache->lists.GetValue(folder->GetGuid())) {
        // `folder` refers to the caller's pointer, which a handler may reset; the copy keeps the
        // folder alive until the handler returns.
        auto answeredFolder = folder;
        Notify([&](CloudDataNotifications& n) {
            n.HandleCollectionGetMembers(0, NetworkTask::kResultSuccess, answeredFolder, *cached);
        });
        return;
    }
    // Here the handler runs before the listing is stored, so a request for the same folder made
    // from inside the handler does not find this list in the cache yet. The receiver is tested
    // again afterwards because the handler may have detached it. release() then gives the list up
    // to the cache; without that step the unique pointer frees it on return.
    auto answer = [this](std::uint32_t id, Result result, std::shared_ptr<Collection> folder,
                         std::unique_ptr<CloudCache::ItemList> list, bool fromNetwork) {
        if (!mNotifications) return;
        Notify([&](CloudDataNotifications& n) { n.HandleCollectionGetMembers(id, result, folder, *list); });
        if (fromNetwork && result == NetworkTask::kResultSuccess && mNotifications)
            mCache->lists.Add(folder->GetGuid(), list.release());
    };
    auto task = nimbo::RequestCollectionGetMembers(
        mConnection, folder->GetNimboCollection(),
        [this, answer, folder](const TaskPtr& task, const std::shared_ptr<nimbo::Collection>&,
                               const nimbo::ItemListPtr& members) {
            if (Ignored(task)) return;
            const std::uint32_t id = UnregisterTask(task.get());
            // Made even when no members arrive, since the answer dereferences it: a failed listing
            // reaches the handler as an empty list.
            auto list = std::make_unique<CloudCache::ItemList>();
            if (members)
                for (const auto& member : *members) list->push_back(Item::Create(member));
            answer(id, GetResultType(task), folder, std::move(list), true);
        },
        nimbo::Task::kPriorityNormal);
    Registered(task, [answer, folder](std::uint32_t id) {
        answer(id, NetworkTask::kResultOther, folder, std::make_unique<CloudCache::ItemList>(), false);
    });
}

// The common end of a thumbnail request, whether the client took it or not. The item gets the new
// rendition before the handler runs, so a handler that reads the item's thumbnail sees it. On
// failure the item keeps what it had.
void CloudDataConnection::AnswerThumbnail(std::uint32_t id, Result result, std::shared_ptr<Item> item,
                                          Rendition rendition) {
    if (!mNotifications) return;
    if (result == NetworkTask::kResultSuccess && item) item->ChangeThumbnail(rendition);
    Notify([&](CloudDataNotifications& n) {
        n.HandleGetThumbnail(id, result, item, rendition.GetClassKind(), rendition.GetImage());
    });
}

unsigned long CloudDataConnection::RequestGetThumbnail(const std::shared_ptr<Item>& item, const std::string& mimeType,
                                                       int priority, Rendition::ClassKind kind) {
    if (!item) return 0;
    if (item->IsThumbnailValid()) {
        const Rendition& cached = item->GetThumbnailRendition();
        // The class must match exactly, while an empty MIME type accepts a picture of whatever
        // type is held.
        if (cached.GetClassKind() == kind && (mimeType.empty() || mimeType == cached.GetMimeType())) {
            auto answered = item;
            // A copy, so that a handler which replaces the item's thumbnail does not alter the
            // values being handed to it.
            const Rendition copy = cached;
            Notify([&](CloudDataNotifications& n) {
                n.HandleGetThumbnail(0, NetworkTask::kResultSuccess, answered, copy.GetClassKind(), copy.GetImage());
            });
            return 0;
        }
    }
    // The size is fixed at 120 by 120 and the result is filed as kThumbnail; `kind` takes part in
    // the cache test above and not in the download.
    auto task = nimbo::RequestAssetDownloadToMemory(
        mConnection, ClientAsset(item), nimbo::RenditionDownload(RenditionFormat(mimeType), 120, 120), "",
        [this, item](const TaskPtr& task, const std::shared_ptr<nimbo::Asset>&,
                     const std::shared_ptr<const nimbo::Data>& data) {
            if (Ignored(task)) return;
            const std::uint32_t id = UnregisterTask(task.get());
            Result result = GetResultType(task);
            Rendition rendition;
            // When the download brings no data, a type icon takes its place and the result is
            // turned into success, so the icon is also stored on the item as a PNG thumbnail. If
            // there is no icon either, the client's own result goes out with an empty rendition.
            // Data that holds no image still takes the first branch and is answered with a null
            // image.
            if (result == NetworkTask::kResultSuccess && data) {
                rendition.ChangeClassKind(Rendition::kThumbnail);
                rendition.ChangeMimeType(data->GetContentType());
                rendition.ChangeImage(PickerImage(data));
            } else if (auto icon = TypeIcon(item)) {
                result = NetworkTask::kResultSuccess;
                rendition.ChangeClassKind(Rendition::kThumbnail);
                rendition.ChangeMimeType("image/png");
                rendition.ChangeImage(icon);
            }
            AnswerThumbnail(id, result, item, rendition);
        },
        nullptr, ClientPriority(priority));
    // A refused request does not get the icon: it is answered as a failure with an empty
    // rendition, and the item is left alone.
    return Registered(task, [this, item](std::uint32_t id) { AnswerThumbnail(id, NetworkTask::kResultOther, item, {}); });
}

unsigned long CloudDataConnection::RequestGetThumbnailAsFile(const std::shared_ptr<Item>& item,
                                                             const std::string& mimeType, cg::Size size) {
    if (!item) return 0;
    // The longer side is used for both directions: 200.5 by 90 asks for 200 by 200, and the file
    // name says 200x200.
    const std::uint32_t edge = std::max(ToUnsigned32(size.width), ToUnsigned32(size.height));
    const std::string format = RenditionFormat(mimeType);
    const std::string path = RenditionFilePath(*item, "thumbnail", edge, edge, format);
    // The path is settled before the task starts and captured by the callback, so the receiver is
    // told the very file the client was asked to write. It goes out with success alone; a failure
    // reports kNone and an empty path.
    auto answer = [this, item](std::uint32_t id, Result result, const std::string& file) {
        if (!mNotifications) return;
        auto answered = item;
        const auto kind = result == NetworkTask::kResultSuccess ? Rendition::kThumbnail : Rendition::kNone;
        Notify([&](CloudDataNotifications& n) {
            n.HandleGetThumbnailAsFile(id, result, answered, kind,
                                       result == NetworkTask::kResultSuccess ? file : std::string());
        });
    };
    auto task = nimbo::RequestAssetDownloadToFile(
        mConnection, ClientAsset(item), path, nimbo::RenditionDownload(format, edge, edge), "",
        [this, answer, path](const TaskPtr& task, const std::shared_ptr<nimbo::Asset>&) {
            if (Ignored(task)) return;
            answer(UnregisterTask(task.get()), GetResultType(task), path);
        },
        ProgressFunction(), nimbo::Task::kPriorityNormal);
    return Registered(task, [answer](std::uint32_t id) { answer(id, NetworkTask::kResultOther, {}); });
}

unsigned long CloudDataConnection::RequestGetPageThumbnail(const std::shared_ptr<Item>& item, unsigned long page,
                                                           const std::string& mimeType, int priority,
                                                           Rendition::ClassKind kind) {
    if (!item) return 0;
    // `kind` decides the size here, so a tile is fetched at 500 by 500. Page pictures are not
    // stored on the item and have no icon to fall back on, so repeated calls start new tasks.
    const std::uint32_t side = PageSide(kind);
    auto answer = [this, item, page, kind](std::uint32_t id, Result result, const ui::ImagePtr& image) {
        if (!mNotifications) return;
        auto answered = item;
        const auto answeredKind = result == NetworkTask::kResultSuccess ? kind : Rendition::kNone;
        Notify([&](CloudDataNotifications& n) { n.HandleGetPageThumbnail(id, result, answered, page, answeredKind, image); });
    };
    auto task = nimbo::RequestAssetDownloadToMemory(
        mConnection, ClientAsset(item),
        nimbo::PageDownload(RenditionFormat(mimeType), side, side, static_cast<std::int32_t>(page)), "",
        [this, answer](const TaskPtr& task, const std::shared_ptr<nimbo::Asset>&,
                       const std::shared_ptr<const nimbo::Data>& data) {
            if (Ignored(task)) return;
            const Result result = GetResultType(task);
            answer(UnregisterTask(task.get()), result, result == NetworkTask::kResultSuccess ? PickerImage(data) : nullptr);
        },
        nullptr, ClientPriority(priority));
    return Registered(task, [answer](std::uint32_t id) { answer(id, NetworkTask::kResultOther, nullptr); });
}

unsigned long CloudDataConnection::RequestGetPageThumbnailAsFile(const std::shared_ptr<Item>& item,
                                                                 unsigned long page, const std::string& mimeType,
                                                                 cg::Size size) {
    if (!item) return 0;
    const std::uint32_t width = ToUnsigned32(size.width), height = ToUnsigned32(size.height);
    // Width and height stay separate, unlike in the thumbnail file above. A request for 600 by 800
    // is made in that size and reported as a tile, since the edge 800 is under 851. The kind is a
    // label for the receiver and does not change the download.
    const Rendition::ClassKind kind = PageFileKind(width, height);
    const std::string format = RenditionFormat(mimeType);
    const std::string path = RenditionFilePath(*item, "page" + std::to_string(page), width, height, format);
    auto answer = [this, item, page, kind](std::uint32_t id, Result result, const std::string& file) {
        if (!mNotifications) return;
        auto answered = item;
        const bool success = result == NetworkTask::kResultSuccess;
        Notify([&](CloudDataNotifications& n) {
            n.HandleGetPageThumbnailAsFile(id, result, answered, page, success ? kind : Rendition::kNone,
                                           success ? file : std::string());
        });
    };
    auto task = nimbo::RequestAssetDownloadToFile(
        mConnection, ClientAsset(item), path,
        nimbo::PageDownload(format, width, height, static_cast<std::int32_t>(page)), "",
        [this, answer, path](const TaskPtr& task, const std::shared_ptr<nimbo::Asset>&) {
            if (Ignored(task)) return;
            answer(UnregisterTask(task.get()), GetResultType(task), path);
        },
        ProgressFunction(), nimbo::Task::kPriorityNormal);
    return Registered(task, [answer](std::uint32_t id) { answer(id, NetworkTask::kResultOther, {}); });
}

unsigned long CloudDataConnection::RequestGetAssetMetadata(const std::shared_ptr<Asset>& asset, int) {
    if (!asset) return 0;
    // The asset is updated on failure and refusal as well as on success, and before the handler
    // runs. Layers and page count read earlier are thus dropped, and a handler that asks for them
    // gets what the client's asset holds at that moment. The update needs no receiver, so the test
    // for one is left to Notify.
    auto answer = [this, asset](std::uint32_t id, Result result) {
        asset->UpdateMetadata();
        auto answered = asset;
        Notify([&](CloudDataNotifications& n) { n.HandleGetAssetMetadata(id, result, answered); });
    };
    // The browser's priority is not used: metadata is read at normal priority.
    auto task = nimbo::RequestAssetGetMetadata(
        mConnection, asset->GetNimboAsset(), "",
        [this, answer](const TaskPtr& task, const std::shared_ptr<nimbo::Asset>&) {
            if (Ignored(task)) return;
            answer(UnregisterTask(task.get()), GetResultType(task));
        },
        nimbo::Task::kPriorityNormal);
    return Registered(task, [answer](std::uint32_t id) { answer(id, NetworkTask::kResultOther); });
}

unsigned long CloudDataConnection::RequestCreateAssetFromFile(const std::shared_ptr<Collection>& folder,
                                                              const std::string& name, const std::string& file,
                                                              const std::string& mimeType) {
    if (!folder) return 0;
    auto answer = [this, folder](std::uint32_t id, Result result) {
        if (!mNotifications) return;
        // Dropped before the handler runs, so a handler that lists the folder again at once goes
        // to the service and not to the list from before the upload. After a failure the listing
        // stays.
        if (result == NetworkTask::kResultSuccess) mCache->lists.Remove(folder->GetGuid());
        auto answered = folder;
        Notify([&](CloudDataNotifications& n) { n.HandleCreateAssetFromFile(id, result, answered); });
    };
    serialize::JsonValue::Map metadata;
    metadata["name"] = serialize::JsonValue(name);
    metadata["type"] = serialize::JsonValue(mimeType);
    auto path = std::make_shared<const std::vector<std::shared_ptr<nimbo::Collection>>>(
        std::vector<std::shared_ptr<nimbo::Collection>>{folder->GetNimboCollection()});
    auto task = nimbo::RequestAssetUploadFromFile(
        mConnection, file, serialize::JsonValue(metadata), 0, path,
        [this, answer](const TaskPtr& task, const std::shared_ptr<nimbo::Asset>&) {
            if (Ignored(task)) return;
            answer(UnregisterTask(task.get()), GetResultType(task));
        },
        ProgressFunction(), nimbo::Task::kPriorityNormal);
    return Registered(task, [answer](std::uint32_t id) { answer(id, NetworkTask::kResultOther); });
}

// The name argument is not used, so the metadata sent carries the type at most. Cached listings
// stay in place, unlike after a creation.
unsigned long CloudDataConnection::RequestUpdateAssetFromFile(const std::shared_ptr<Asset>& asset, const std::string&,
                                                              const std::string& file, const std::string& mimeType) {
    if (!asset) return 0;
    auto answer = [this, asset](std::uint32_t id, Result result) {
        auto answered = asset;
        Notify([&](CloudDataNotifications& n) { n.HandleUpdateAssetFromFile(id, result, answered); });
    };
    // The new content's type; without one the asset keeps the type it has.
    serialize::JsonValue::Map metadata;
    if (!mimeType.empty()) metadata["type"] = serialize::JsonValue(mimeType);
    auto task = nimbo::RequestAssetUpdateFromFile(
        mConnection, asset->GetNimboAsset(), file, serialize::JsonValue(metadata), "",
        [this, answer](const TaskPtr& task, const std::shared_ptr<nimbo::Asset>&) {
            if (Ignored(task)) return;
            answer(UnregisterTask(task.get()), GetResultType(task));
        },
        ProgressFunction(), nimbo::Task::kPriorityNormal);
    return Registered(task, [answer](std::uint32_t id) { answer(id, NetworkTask::kResultOther); });
}

void CloudDataConnection::Cancel(unsigned long taskIdentifier) {
    for (auto& entry : mTasks) {
        // Emptied slots have id 0 and no task. The second test keeps an id of 0, which callers get
        // for cached answers, from matching one of them. An id whose request has finished matches
        // nothing, and the call does nothing.
        if (entry.id != taskIdentifier || !entry.task) continue;
        // Out of the table first: the task's end, which may come inside Cancel, finds nothing to answer.
        TaskPtr task = std::move(entry.task);
        entry = {};
        // `entry` must not be used after this call, and the loop must not go on: code run from
        // inside it may start a request and move the table. The local pointer keeps the task alive
        // until Cancel returns.
        task->Cancel();
        return;
    }
}

// An id that is not in the table is ignored, so a priority change that arrives after the request
// has ended has no effect.
void CloudDataConnection::ChangePriority(unsigned long taskIdentifier, int priority) {
    for (auto& entry : mTasks) {
        if (entry.id != taskIdentifier || !entry.task) continue;
        entry.task->ChangePriority(ClientPriority(priority));
        return;
    }
}

// The listings themselves stay, so folders can still be answered from the cache. The browser
// shares these items, so the thumbnails are gone for it as well and have to be requested again.
void CloudDataConnection::HandleMemoryWarning() {
    mCache->lists.ForEach([](const Guid&, CloudCache::ItemList* list) {
        if (list) ReleaseRenditions(*list);
    });
}

}  // namespace assetra::mui::cloud
