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

namespace fs = std::filesystem;

void PageInstance::migratePageData(const std::string& pageName, const std::string& folder,
                                   const std::optional<std::string>& artworkFile, const cg::ImagePtr& thumbnail,
                                   const std::optional<std::vector<KPXColorValuePtr>>& palette,
                                   std::int32_t currentLayer, const cg::AffineTransform& viewTransform) {
    const auto& files = *ns::FileManager::defaultManager();
    const fs::path package = fs::path(folder) / (pageName + ".sketch");
    files.createDirectoryAtPath(package.string(), true);

    // The stored name is read from the legacy store: it names a file of the package, never a path out of it.
    if (artworkFile && kpx::isSinglePathComponent(*artworkFile) && fs::path(*artworkFile).extension() == ".xml" &&
        *artworkFile != ARTWORK_XML_FILE()) {
        const fs::path legacy = package / *artworkFile;
        if (files.fileExistsAtPath(legacy.string())) {
            files.moveItemAtPath(legacy.string(), (package / ARTWORK_XML_FILE()).string());
        }
    }
    if (thumbnail) {
        if (auto png = thumbnail->pngData()) ns::writeFileAtomically((package / THUMBNAIL_FILE()).string(), *png);
    }
    PageXMLParserGenerator generator;
    generator.setActiveLayerIndex(currentLayer);
    generator.setViewTransform(viewTransform);
    generator.setColors(palette.value_or(std::vector<KPXColorValuePtr>{}));
    KPXXMLDocumentGenerator::generateOutputToFile((package / PAGE_FILE()).string(), *generator.generate());
    if (palette) ns::writeFileAtomically((package / TSE_FILE()).string(), TSEGenerator::generateOutput(*palette));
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
            container.commit();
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
        container.commit();
        return true;
    } catch (const std::exception&) {
        container.abort();
        return false;
    }
}
