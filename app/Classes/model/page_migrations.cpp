// Conversions of page packages of earlier versions: a legacy store record written out as a package,
// and a legacy drawing file turned into the FXG drawing file (or an old FXG file turned to the view).

#include <exception>
#include <filesystem>

#include "app/Classes/model/page_instance.h"
#include "app/Classes/model/page_xml_parser_generator.h"
#include "app/Classes/model/tse_generator.h"
#include "app/Classes/model/version_info.h"
#include "framework/Classes/iosplus/kpx_geometry_functions.h"
#include "framework/Classes/model/kpx_sync_paths.h"
#include "framework/Classes/model/kpx_xml_document_generator.h"
#include "platform/foundation/atomic_file.h"
#include "platform/foundation/file_manager.h"
#include "xplat/libs/sketch/v1/src/base/platform/ns_error_with_exception.h"

namespace fs = std::filesystem;

ns::ErrorPtr PageInstance::migratePageData(const std::string& pageName, const std::string& folder,
                                           const std::optional<std::string>& artworkFile, const cg::ImagePtr& thumbnail,
                                           const std::optional<std::vector<KPXColorValuePtr>>& palette,
                                           std::int32_t currentLayer, const cg::AffineTransform& viewTransform) {
    const auto& files = *ns::FileManager::defaultManager();
    const fs::path package = fs::path(folder) / (pageName + ".sketch");
    ns::ErrorPtr error;
    if (!files.createDirectoryAtPath(package.string(), true, {}, &error)) return error;

    // The stored name is read from the legacy store: it names a file of the package, never a path out of it.
    if (artworkFile && kpx::isSinglePathComponent(*artworkFile) && fs::path(*artworkFile).extension() == ".xml" &&
        *artworkFile != ARTWORK_XML_FILE()) {
        const fs::path legacy = package / *artworkFile;
        const fs::path named = package / ARTWORK_XML_FILE();
        // A run that ended after the move finds the drawing under its new name already.
        if (files.fileExistsAtPath(legacy.string()) && !files.fileExistsAtPath(named.string()) &&
            !files.moveItemAtPath(legacy.string(), named.string(), &error)) {
            return error;
        }
    }
    // Each file is written whole or not at all: a file cut short by a full disk would be read as the page's.
    if (thumbnail) {
        auto png = thumbnail->pngData(&error);
        if (!png) return error;
        if (!ns::writeFileAtomically((package / THUMBNAIL_FILE()).string(), *png, &error)) return error;
    }
    PageXMLParserGenerator generator;
    generator.setActiveLayerIndex(currentLayer);
    generator.setViewTransform(viewTransform);
    generator.setColors(palette.value_or(std::vector<KPXColorValuePtr>{}));
    if (auto written = KPXXMLDocumentGenerator::generateOutputToFile((package / PAGE_FILE()).string(),
                                                                     *generator.generate())) {
        return written;
    }
    if (palette && !ns::writeFileAtomically((package / TSE_FILE()).string(), TSEGenerator::generateOutput(*palette), &error))
        return error;
    return nullptr;
}

bool PageInstance::migratePageArtworkToFXG(const std::string& path, ns::ErrorPtr* error) {
    UCFFSContainer container(path);
    if (auto refreshed = container.refresh()) {
        if (error) *error = refreshed;
        return false;
    }
    int orientation = 0;
    if (auto root = container.getXMLFrom(PAGE_FILE())) {
        PageXMLParserGenerator reader;
        reader.parse(root);
        if (reader.viewTransform()) orientation = kpx::CGAffineTransformGetOrientation(*reader.viewTransform());
    }
    const bool hadFXG = container.didResourceExist(ARTWORK_FXG_FILE());
    const bool hadXML = container.didResourceExist(ARTWORK_XML_FILE());
    const std::string fxgPath = container.pathForResource(ARTWORK_FXG_FILE());
    try {
        if (!hadFXG) {
            if (!hadXML) {
                container.abort();
                return false;
            }
            // Entered as added first, so that a conversion cut short leaves no partial file behind.
            container.addResourceNamed(ARTWORK_FXG_FILE());
            artwork::Artwork::convertXMLToFXG(container.pathForResource(ARTWORK_XML_FILE()), fxgPath, orientation);
            container.removeResource(ARTWORK_XML_FILE());
            // The drawing file is in place even when the legacy one could not go yet: it is read first.
            if (auto committed = container.commit(); committed && error) *error = committed;
            return true;
        }
        bool changed = false;
        if (orientation != 0 && VersionInfo::fromString(artwork::Artwork::parseVersionFromFXG(fxgPath)) <
                                    VersionInfo(1, 0, 1, 0)) {
            // Drawing files before 1.0.1 were not turned with the view.
            const std::string temporary = container.tempName(ARTWORK_FXG_FILE());
            artwork::Artwork::updateFXG(fxgPath, container.pathForResource(temporary), orientation);
            changed = true;
        }
        if (hadXML) {
            container.removeResource(ARTWORK_XML_FILE());
            changed = true;
        }
        if (!changed) {
            container.abort();
            return false;
        }
        // A commit that failed may have put part of it in place: the package counts as changed.
        if (auto committed = container.commit(); committed && error) *error = committed;
        return true;
    } catch (const std::exception& e) {
        // The package keeps what it had; the error says why.
        container.abort();
        if (error) *error = base::NSErrorWithException(e);
        return false;
    }
}
