/*
 * Brings the separate doubles together with sample content and points the application at them. The
 * constructor links the identity double's tokens to the storage and theme doubles, then fills each
 * service. settings collects the running servers' addresses and keys, and writeResources puts them
 * into the Info.plist of a fresh copy of the bundle's resources. The addresses belong to this
 * object's servers, so it has to outlive the application run that uses the folder.
 */
#include "testing/services/service_doubles.h"

#include <filesystem>
#include <fstream>
#include <limits>

#include "platform/foundation/bundle.h"
#include "platform/foundation/property_list.h"
#include "testing/services/cloud_storage_profile.h"
#include "testing/services/sample_images.h"

namespace test_services {

namespace {

// Answers that stand for ever: the account's profile and quota.
constexpr int kAlways = std::numeric_limits<int>::max();

void fillStorage(AssetStorageDouble& storage) {
    storage.putCollection("Work");
    storage.putAsset("Work/notes.txt", "text/plain", "notes\n");
    // The listed width and height repeat the size passed to sampleJPEG; change them together, or
    // the listing will disagree with the file.
    storage.putAsset("Sketch.jpg", "image/jpeg", sampleJPEG(800, 600, 3),
                     ns::Dictionary{{"width", 800},
                                    {"height", 600},
                                    {"layer", AssetStorageDouble::LayerTree({{"Ink", 0}, {"Paper", 1}})}});
    storage.putAsset("Brochure.pdf", "application/pdf", "%PDF-1.4\n%%EOF\n", ns::Dictionary{{"pages", 4}});
    // The profile and quota live beside the files on the same service; they are asked for after a sign-in.
    const test_http::HeaderFields json{{"Content-Type", "application/json"}};
    storage.script("/profile/quota", test_http::Answer::text(200, CloudStorageProfileService::kQuotaJSON, json),
                   kAlways);
    storage.script("/profile", test_http::Answer::text(200, CloudStorageProfileService::kProfileJSON, json), kAlways);
}

// Makes photos p1 to p6, leaving secret, server, farm and license at the defaults of Photo. No
// source is set for the sizes, so getSizes lists the double's own addresses.
void fillPhotoSharing(PhotoSharingService& service) {
    const char* titles[] = {"Harbour at dawn", "Old mill", "Fern", "Lighthouse", "Market day", "Snow field"};
    int n = 0;
    for (const char* title : titles) {
        PhotoSharingService::Photo photo;
        photo.id = "p" + std::to_string(++n);
        photo.title = title;
        photo.pageURL = "https://photos.example.com/p/" + photo.id;
        photo.sizes = {{"Small", 240, 180}, {"Medium", 500, 375}, {"Large", 1024, 768}, {"Original", 2048, 1536}};
        service.addPhoto(photo);
    }
}

// Makes results g1 to g8, which fill two pages at the search's default of 4 per page. The title
// carries markup and titleNoFormatting doesn't, so a client that shows the wrong one is easy to
// spot.
void fillImageSearch(ImageSearchService& service) {
    const char* titles[] = {"Fox", "Owl", "Heron", "Badger", "Hare", "Wren", "Stag", "Otter"};
    int n = 0;
    for (const char* title : titles) {
        ImageSearchService::Result result;
        result.imageId = "g" + std::to_string(++n);
        result.title = std::string("<b>") + title + "</b>";
        result.titleNoFormatting = title;
        result.width = 640;
        result.height = 480;
        service.addResult(result);
    }
}

void fillThemes(ColorThemeService& themes) {
    themes.addTheme("Autumn", {{0.55, 0.2, 0.1}, {0.85, 0.45, 0.1}, {0.95, 0.75, 0.3}, {0.4, 0.3, 0.2}, {0.2, 0.15, 0.1}});
    themes.addTheme("Sea", {{0.05, 0.2, 0.4}, {0.1, 0.45, 0.6}, {0.4, 0.7, 0.8}, {0.85, 0.92, 0.95}, {0.95, 0.85, 0.6}});
}

}  // namespace

ServiceDoubles::ServiceDoubles() {
    // The same constant goes out through settings, so the key the application sends and the key
    // given to this double agree.
    themes_.setAppKey(kThemeApplicationKey);
    // Each access token the identity double issues opens the other services from then on.
    identity_.setTokenObserver([this](const std::string& token) {
        storage_.acceptToken(token);
        themes_.setToken(token);
    });
    fillStorage(storage_);
    fillPhotoSharing(photoSharing_);
    fillImageSearch(imageSearch_);
    fillThemes(themes_);
}

// The environments of a service share one address, so whichever of them the application picks, it
// reaches the double. Each call reads the addresses from the live servers.
ns::Dictionary ServiceDoubles::settings() const {
    const std::string identityURL = identity_.environment();
    const std::string storageURL = storage_.url();
    const std::string themesURL = themes_.baseURL();
    return ns::Dictionary{
        {"DorvoIdentityServiceURLs",
         ns::Dictionary{{"development", identityURL}, {"stage", identityURL}, {"production", identityURL}}},
        {"DorvoIdentityClientID", kClientID},
        {"DorvoIdentityClientSecret", kClientSecret},
        {"DorvoCloudStorageAPIURLs", ns::Dictionary{{"stage", storageURL}, {"production", storageURL}}},
        {"DorvoColorThemeServiceURLs", ns::Dictionary{{"staging", themesURL}, {"production", themesURL}}},
        {"DorvoColorThemeApplicationKey", kThemeApplicationKey},
        {"DorvoPhotoSharingServiceURL", photoSharing_.restRoot()},
        {"DorvoPhotoSharingImageHostDomain", photoSharing_.imageHostDomain()},
        {"DorvoPhotoSharingAPIKey", photoSharing_.apiKey()},
        {"DorvoImageSearchServiceURL", imageSearch_.root()},
        {"DorvoImageSearchRefererURL", kImageSearchReferer},
    };
}

bool ServiceDoubles::writeResources(const std::string& folder) const { return writeResourcesWithSettings(folder, settings()); }

// Whatever the folder held is deleted first, so pass one that may be lost; its parent must exist,
// since the copy creates only the last level. After a false return the folder may be missing or
// incomplete.
bool writeResourcesWithSettings(const std::string& folder, const ns::Dictionary& settings) {
    const auto bundle = ns::Bundle::main();
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    std::filesystem::copy(bundle->resourcePath(), folder, std::filesystem::copy_options::recursive, error);
    if (error) return false;
    ns::Dictionary info = bundle->infoDictionary();
    // A key present in both takes the value from settings whole: nested dictionaries are replaced,
    // not merged.
    for (const auto& [key, value] : settings) info[key] = value;
    const auto data = ns::dataFromPropertyList(ns::Value(info), ns::PropertyListFormat::Xml);
    if (!data) return false;
    // Comes after the copy because it truncates the Info.plist copied from the bundle. Written
    // earlier, the file would make the copy fail, as the options don't allow overwriting.
    std::ofstream out(folder + "/Info.plist", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data->data()), static_cast<std::streamsize>(data->size()));
    // Flushing before the check brings out errors of buffered writes, which would otherwise
    // surface only when the stream closes, after the result was decided.
    return static_cast<bool>(out.flush());
}

}  // namespace test_services
