#pragma once
// Every network service a person tries the application against, on this machine at once: the identity
// service, the cloud storage (its files, and the account's profile and quota beside them), the colour-theme
// service, the photo-sharing service and the web image search, each with a little to show. Their tokens
// agree: each access token the identity double issues opens the cloud storage and the colour themes from
// the moment it is issued. settings() names them all in the application's Info.plist keys, and
// writeResources() lays those over a copy of the application's resources, the folder DORVO_RESOURCES names.
//
//   test_services::ServiceDoubles doubles;
//   doubles.writeResources(folder);  // then start dorvo with DORVO_RESOURCES=folder

#include <string>

#include "platform/foundation/value.h"
#include "testing/services/cloud_storage/asset_storage_double.h"
#include "testing/services/color_theme_service.h"
#include "testing/services/identity_service.h"
#include "testing/services/image_search_service.h"
#include "testing/services/photo_sharing_service.h"

namespace test_services {

class ServiceDoubles {
public:
    // What the application is registered with at the identity service. The client id is also the key the
    // cloud storage is asked with.
    static constexpr const char* kClientID = "dorvo-client";
    static constexpr const char* kClientSecret = "dorvo-client-secret";
    static constexpr const char* kThemeApplicationKey = "dorvo-theme-key";
    static constexpr const char* kImageSearchReferer = "https://dorvo.example/try";

    // Starts every double with its sample content.
    ServiceDoubles();
    ServiceDoubles(const ServiceDoubles&) = delete;
    ServiceDoubles& operator=(const ServiceDoubles&) = delete;

    IdentityService& identity() { return identity_; }
    AssetStorageDouble& storage() { return storage_; }
    ColorThemeService& themes() { return themes_; }
    PhotoSharingService& photoSharing() { return photoSharing_; }
    ImageSearchService& imageSearch() { return imageSearch_; }

    // The Info.plist entries that send the application to the doubles.
    ns::Dictionary settings() const;
    // `folder` made afresh as a copy of the application's resources (the main bundle's), its Info.plist
    // holding the bundle's entries with `settings()` laid over them. False when it could not be written.
    bool writeResources(const std::string& folder) const;

private:
    IdentityService identity_;
    AssetStorageDouble storage_;
    ColorThemeService themes_;
    PhotoSharingService photoSharing_;
    ImageSearchService imageSearch_;
};

// `folder` made afresh as a copy of the main bundle's resources whose Info.plist has `settings` laid over
// its own entries. False when it could not be written.
bool writeResourcesWithSettings(const std::string& folder, const ns::Dictionary& settings);

}  // namespace test_services
