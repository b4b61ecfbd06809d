#pragma once
// One page package in memory: its folder as a resource set, its drawing, its editing state and its
// palette, with the package and compatibility versions. Names the package's files, reads a package,
// saves it through the page saver, renders the drawing to an image or a PDF file, supplies the
// organizer's thumbnails and converts packages of earlier versions.
//
// Main thread, except readThumbnail (the file-system queue), the migrations (their tasks' background
// steps) and the saver's background step. Destroying the page aborts its uncommitted files.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Classes/model/i_page_instance.h"
#include "app/Classes/model/page_contents.h"
#include "app/Classes/model/page_edit_state.h"
#include "app/Classes/model/page_palette.h"
#include "app/Classes/model/ucffs_container.h"
#include "framework/Classes/uikit/colorPicker/kpx_color_value.h"
#include "platform/foundation/error.h"
#include "platform/graphics/affine_transform.h"
#include "platform/graphics/image.h"
#include "xplat/libs/sketch/v1/src/geom/affinity.h"

class PageInstance : public IPageInstance {
public:
    // --- The package's files --------------------------------------------------------------------
    static const char* PAGE_FILE() { return "page.xml"; }
    static const char* ARTWORK_FXG_FILE() { return "artwork.fxg"; }
    static const char* ARTWORK_XML_FILE() { return "artwork.xml"; }
    static const char* THUMBNAIL_FILE() { return "thumbnail.png"; }
    static const char* THUMBNAIL_FILE_768() { return "thumbs/768.png"; }
    static const char* THUMBNAIL_FILE_320() { return "thumbs/320.png"; }
    static const char* THUMBNAIL_DIR() { return "thumbs"; }
    static const char* OPTIMIZED_THUMB_FILE() { return ".cache/thumbnail.png"; }
    static const char* TSE_FILE() { return "colortheme.tse"; }
    static const char* CONTAINER_FILE() { return "META-INF/container.xml"; }
    static const char* MIME_TYPE() { return "application/vnd.tavex.dorvo"; }
    static std::int32_t currentPackageVersion() { return 1; }
    static std::int32_t currentCompatibleVersion() { return 1; }

    // A new page bound to the container, which is not read.
    explicit PageInstance(std::shared_ptr<UCFFSContainer> resources);
    static std::shared_ptr<PageInstance> initWithResources(std::shared_ptr<UCFFSContainer> resources);
    ~PageInstance() override;

    // Creates a missing folder (with its parents), then reads it. The page comes back even when
    // reading failed, with the error in the slot; a folder that cannot be made gives no page.
    static std::shared_ptr<PageInstance> fetchPageAtPath(const std::string& path, ns::ErrorPtr* error);

    // The thumbnail to show for the package whose "thumbnail.png" is at the path, on this device;
    // built from the sized thumbnails and cached in ".cache" when the package has only the small one.
    static cg::ImagePtr readThumbnail(const std::string& thumbnailPath);

    // Writes a new package "<name>.sketch" under the folder from a legacy store record (again after a run
    // that ended halfway). Stops at the first failure and returns it; every file written is whole.
    static ns::ErrorPtr migratePageData(const std::string& pageName, const std::string& folder,
                                const std::optional<std::string>& artworkFile, const cg::ImagePtr& thumbnail,
                                const std::optional<std::vector<KPXColorValuePtr>>& palette, std::int32_t currentLayer,
                                const cg::AffineTransform& viewTransform);
    // Converts a legacy drawing file, or turns an old FXG file to the saved view's orientation; true
    // when the package changed. A folder that cannot be read, a conversion that failed (the package
    // keeps what it had) and a commit that failed give an error.
    static bool migratePageArtworkToFXG(const std::string& path, ns::ErrorPtr* error);

    // The drawing core's transform for a view transform.
    static geom::Affinity<float> drawingTransform(const cg::AffineTransform& transform);

    // IPageInstance
    std::string dirPath() const override { return resources_->base(); }
    std::shared_ptr<PageContents> contents() const override { return contents_; }
    void willChangeArtwork() override;
    void didChangeArtwork() override;

    const std::shared_ptr<UCFFSContainer>& resources() const { return resources_; }
    const std::shared_ptr<PageEditState>& editState() const { return editState_; }
    const std::shared_ptr<PagePalette>& palette() const { return palette_; }
    void setPalette(std::shared_ptr<PagePalette> palette) { palette_ = std::move(palette); }
    std::int32_t packageVersion() const { return packageVersion_; }
    void setPackageVersion(std::int32_t version) { packageVersion_ = version; }
    std::int32_t compatibleVersion() const { return compatibleVersion_; }
    void setCompatibleVersion(std::int32_t version) { compatibleVersion_ = version; }

    // Reads the package into the page: its versions, then page.xml. Without page.xml the page keeps
    // its defaults. Either way it counts as saved.
    ns::ErrorPtr fetch();
    // Saves on the calling thread; true when anything was written. After an error the page stays
    // unsaved.
    bool save(ns::ErrorPtr* error);

    // The drawing under the view transform; nothing (and no error) without a drawing.
    ns::ErrorPtr createImage(cg::ImagePtr* image, unsigned width, unsigned height, float scale) const;
    // The drawing as a PDF, turned as the view is turned but neither scaled nor moved.
    ns::ErrorPtr exportToPDF(const std::string& path, const cg::AffineTransform& viewTransform) const;

private:
    // Made after construction, as they hold the page weakly.
    void bindParts();

    std::shared_ptr<UCFFSContainer> resources_;
    std::shared_ptr<PageContents> contents_;
    std::shared_ptr<PageEditState> editState_;
    std::shared_ptr<PagePalette> palette_;
    std::int32_t packageVersion_ = 1;
    std::int32_t compatibleVersion_ = 1;
};
