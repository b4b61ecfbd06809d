/*
 * Ties a page's stored resources to its contents, edit state and palette, and reads, saves and
 * exports the page. Creation takes two steps, because the parts need a weak pointer to a page that
 * is already shared. fetchPageAtPath makes the folder if needed, then fetch checks the versions
 * before it lets the page file touch the edit state or palette. fetch loads no drawing: it leaves
 * the layer indices in the edit state, which resolves them once the page forwards the news of a
 * drawing being installed.
 */
#include "app/Classes/model/page_instance.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <limits>

#include "app/Classes/base/app_data_constants.h"
#include "app/Classes/model/page_instance_saver.h"
#include "app/Classes/model/page_xml_parser_generator.h"
#include "framework/Classes/model/kpx_errors.h"
#include "framework/Classes/services/kpx_localize_z_string.h"
#include "platform/foundation/file_manager.h"
#include "xplat/libs/sketch/v1/src/base/platform/ns_error_with_exception.h"

namespace {

constexpr const char* kPackageVersionAttribute = "dorvo:packageVersion";
constexpr const char* kCompatibleVersionAttribute = "dorvo:compatibleVersion";

ns::ErrorPtr pageError(const char* zstring) { return kpx::NSLogicError(kpx::LocalizeZString(zstring)); }

ns::ErrorPtr invalidFileData() { return pageError("$$$/PageInstance/InvalidFileData=Invalid file data."); }

// The attribute's integer value into the version; false when it is there and below 1.
bool readVersion(const KPXXMLElement& root, const char* attribute, std::int32_t& version) {
    auto value = root.attributeValue(attribute);
    // A missing attribute leaves the version as the caller had it, so the page's initial value
    // stands.
    if (!value) return true;
    // Clamped, not truncated: 4294967297 is a version far beyond ours, not version 1.
    const long read = std::strtol(value->c_str(), nullptr, 10);
    version = static_cast<std::int32_t>(std::clamp<long>(read, std::numeric_limits<std::int32_t>::min(),
                                                         std::numeric_limits<std::int32_t>::max()));
    // Text without leading digits reads as 0 and is refused here, while "2x" reads as 2 and
    // passes.
    return version >= 1;
}

// The sign of an entry of a turn; an entry that is only the rounding left by a quarter turn (tiny beside the
// largest entry) counts as zero, or a quarter-turned view would export sheared.
float signOf(cg::Float value, cg::Float largest) {
    // The limit scales with the matrix, so zoom does not matter. In an all-zero matrix the test is
    // 0 <= 0 and each entry gives 0, with no division to go wrong.
    if (std::abs(value) <= largest * 1e-6) return 0.0f;
    return value > 0 ? 1.0f : -1.0f;
}

}  // namespace

// The parts cannot be made here: shared_from_this() works only once a shared_ptr owns the page.
// Pages therefore come from initWithResources, which calls bindParts.
PageInstance::PageInstance(std::shared_ptr<UCFFSContainer> resources) : resources_(std::move(resources)) {}

std::shared_ptr<PageInstance> PageInstance::initWithResources(std::shared_ptr<UCFFSContainer> resources) {
    auto page = std::make_shared<PageInstance>(std::move(resources));
    page->bindParts();
    return page;
}

void PageInstance::bindParts() {
    const auto self = std::static_pointer_cast<PageInstance>(shared_from_this());
    // The page owns its parts, so they get only a weak pointer; otherwise the page would never be
    // destroyed.
    const std::weak_ptr<IPageInstance> weak = self;
    contents_ = PageContents::make(weak);
    editState_ = PageEditState::make(weak);
    palette_ = PagePalette::make();
    // Screens watch the drawing through "page.contents.artwork".
    declareProperty("contents", [this] { return ns::Variant(std::static_pointer_cast<ns::Object>(contents_)); });
}

PageInstance::~PageInstance() {
    if (resources_) resources_->abort();
}

std::shared_ptr<PageInstance> PageInstance::fetchPageAtPath(const std::string& path, ns::ErrorPtr* error) {
    const auto& files = *ns::FileManager::defaultManager();
    if (!files.fileExistsAtPath(path)) {
        ns::ErrorPtr made;
        if (!files.createDirectoryAtPath(path, true, {}, &made) && made) {
            if (error) *error = made;
            return nullptr;
        }
    }
    auto page = initWithResources(UCFFSContainer::make(path));
    ns::ErrorPtr fetched = page->fetch();
    // A page whose fetch failed is still returned, so callers must look at the error and not just
    // for null. On success this sets the error to null.
    if (error) *error = fetched;
    return page;
}

ns::ErrorPtr PageInstance::fetch() {
    if (auto error = resources_->refresh()) return error;
    if (auto container = resources_->getXMLFrom(CONTAINER_FILE())) {
        if (!readVersion(*container, kPackageVersionAttribute, packageVersion_)) return invalidFileData();
        if (!readVersion(*container, kCompatibleVersionAttribute, compatibleVersion_)) return invalidFileData();
    }
    // Both numbers must equal the current ones, so an older document is refused just as a newer
    // one is. Returning here leaves the edit state and palette untouched.
    if (compatibleVersion_ != currentCompatibleVersion() || packageVersion_ != currentPackageVersion()) {
        return pageError("$$$/PageInstance/IncompatibleVersion=The version of this document is not compatible.");
    }
    if (auto root = resources_->getXMLFrom(PAGE_FILE())) {
        PageXMLParserGenerator reader;
        reader.parse(root);
        // One stored index serves both layers. A missing one becomes -1, which resolves to the
        // topmost layer; 0 makes the photo layer active and the topmost layer the previous drawing
        // layer.
        const std::int32_t index = reader.activeLayerIndex().value_or(-1);
        editState_->setIndexOfActiveLayerPreviousDrawLayer(index, index);
        if (reader.viewTransform()) editState_->setViewTransform(*reader.viewTransform());
        if (reader.colors()) palette_->setColors(*reader.colors());
    }
    // Comes after the setters above, as the values just read would otherwise count as unsaved
    // changes.
    editState_->clearHasUnsavedChanges();
    palette_->setHasUnsavedChanges(false);
    return nullptr;
}

bool PageInstance::save(ns::ErrorPtr* error) {
    auto saver = PageInstanceSaver::saverFor(std::static_pointer_cast<PageInstance>(shared_from_this()));
    ns::ErrorPtr failure;
    const bool written = saver->savePage(&failure);
    // Runs only when savePage left no error; the returned flag is savePage's own result and does
    // not decide this.
    if (!failure) saver->finishSave();
    if (error) *error = failure;
    return written;
}

// The contents know only the page, so it passes both notices on to the edit state. They must come
// as a pair: until the second, the edit state does not refresh its indices.
void PageInstance::willChangeArtwork() { editState_->willChangeArtwork(); }

void PageInstance::didChangeArtwork() { editState_->didChangeArtwork(); }

geom::Affinity<float> PageInstance::drawingTransform(const cg::AffineTransform& t) {
    // b and c trade places because the affinity takes the matrix row by row. A quarter turn with
    // a, b, c, d of 0, 1, -1, 0 is passed as 0, -1, 1, 0; in the unswapped order it would turn the
    // other way.
    return geom::Affinity<float>(static_cast<float>(t.a), static_cast<float>(t.c), static_cast<float>(t.b),
                                 static_cast<float>(t.d), static_cast<float>(t.tx), static_cast<float>(t.ty));
}

ns::ErrorPtr PageInstance::createImage(cg::ImagePtr* image, unsigned width, unsigned height, float scale) const {
    const artwork::Artwork* drawing = contents_->artwork();
    // Without a drawing there is no error and the caller's image stays as it was, so a null error
    // alone does not prove that an image was made.
    if (!drawing) return nullptr;
    try {
        auto rendered = drawing->newImage(drawingTransform(editState_->viewTransform()), width, height, scale);
        if (image) *image = rendered;
    } catch (const std::exception& e) {
        return base::NSErrorWithException(e);
    }
    return nullptr;
}

ns::ErrorPtr PageInstance::exportToPDF(const std::string& path, const cg::AffineTransform& viewTransform) const {
    const artwork::Artwork* drawing = contents_->artwork();
    if (!drawing) return nullptr;
    // The view's turn alone: a page of the drawing's own size wherever the view was panned.
    const cg::Float largest = std::max({std::abs(viewTransform.a), std::abs(viewTransform.b), std::abs(viewTransform.c),
                                        std::abs(viewTransform.d)});
    // A quarter turn at double zoom, with a and d about 1e-16, b = 2 and c = -2, becomes 0, 1, -1,
    // 0. An upright view at zoom 1.5 becomes 1, 0, 0, 1. Zoom and pan are both gone.
    const cg::AffineTransform turn{signOf(viewTransform.a, largest), signOf(viewTransform.b, largest),
                                   signOf(viewTransform.c, largest), signOf(viewTransform.d, largest), 0, 0};
    try {
        drawing->createPDF(drawingTransform(turn), path, AppDataConstants::pdfCreatorName());
    } catch (const std::exception& e) {
        // Standard exceptions from writing the PDF end here as an error value; other kinds pass on
        // to the caller.
        return base::NSErrorWithException(e);
    }
    return nullptr;
}
