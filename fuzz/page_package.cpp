// A page package read from its folder. The input is split at NUL bytes, which no XML document holds:
// the first part is the package's "page.xml", a second its "META-INF/container.xml", a third its
// "artwork.fxg". Reading the page ends in a page (or an error with it), never a crash; the values
// read from page.xml write a page.xml that reads back to the same values; and a package with a
// drawing file goes through the drawing-file migration the organizer runs on older packages.
#include <filesystem>
#include <fstream>
#include <string_view>
#include <vector>

#include "app/Classes/model/page_instance.h"
#include "app/Classes/model/page_xml_parser_generator.h"
#include "framework/Classes/model/kpx_xml_document_generator.h"
#include "framework/Classes/model/kpx_xml_document_parser.h"
#include "fuzz/harness.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string_view> partsOf(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string_view> parts;
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    while (parts.size() < 2) {
        const auto nul = rest.find('\0');
        if (nul == std::string_view::npos) break;
        parts.push_back(rest.substr(0, nul));
        rest.remove_prefix(nul + 1);
    }
    parts.push_back(rest);
    return parts;
}

void writeFile(const fs::path& path, std::string_view bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

ns::Data written(const PageXMLParserGenerator& values) {
    ns::Data bytes;
    KPXXMLDocumentGenerator::generateOutput(bytes, *values.generate());
    return bytes;
}

// What the page keeps of page.xml writes, and what it writes reads back to the same values.
void checkPageValuesRoundTrip(const KPXXMLElementPtr& root) {
    PageXMLParserGenerator first;
    first.parse(root);
    const ns::Data once = written(first);
    auto reread = KPXXMLDocumentParser::parseInput(once);
    DORVO_FUZZ_CHECK(reread != nullptr, "a page.xml we wrote does not parse");
    PageXMLParserGenerator second;
    second.parse(reread);
    DORVO_FUZZ_CHECK(second.activeLayerIndex() == first.activeLayerIndex(), "the active layer changes when read back");
    DORVO_FUZZ_CHECK(second.viewTransform().has_value() == first.viewTransform().has_value(),
                     "a view transform we wrote does not read back");
    // No palette writes as an empty one, which changes no swatch either.
    DORVO_FUZZ_CHECK(second.colors().value_or(std::vector<KPXColorValuePtr>{}).size() ==
                         first.colors().value_or(std::vector<KPXColorValuePtr>{}).size(),
                     "palette colours we wrote do not read back");
    // Numbers are written rounded, so the second writing is the one that must be stable.
    DORVO_FUZZ_CHECK(written(second) == once, "a page.xml changes when read back");
}

}  // namespace

DORVO_FUZZ_TARGET(page_package) {
    const fs::path package = fs::path(dorvo::fuzz::scratchFolder()) / "page.sketch";
    std::error_code ignored;
    fs::remove_all(package, ignored);
    fs::create_directories(package);
    const auto parts = partsOf(data, size);
    writeFile(package / PageInstance::PAGE_FILE(), parts[0]);
    if (parts.size() > 1) writeFile(package / PageInstance::CONTAINER_FILE(), parts[1]);
    if (parts.size() > 2) writeFile(package / PageInstance::ARTWORK_FXG_FILE(), parts[2]);

    ns::ErrorPtr error;
    auto page = PageInstance::fetchPageAtPath(package.string(), &error);
    DORVO_FUZZ_CHECK(page != nullptr, "an existing page folder gives no page");
    page.reset();

    if (auto root = KPXXMLDocumentParser::parseInput(parts[0])) checkPageValuesRoundTrip(root);

    if (parts.size() > 2) {
        ns::ErrorPtr migrationError;
        PageInstance::migratePageArtworkToFXG(package.string(), &migrationError);
        DORVO_FUZZ_CHECK(migrationError == nullptr, "a readable page folder fails its migration");
        for (const auto& entry : fs::directory_iterator(package)) {
            const std::string name = entry.path().filename().string();
            DORVO_FUZZ_CHECK(name == PageInstance::PAGE_FILE() || name == "META-INF" ||
                                 name == PageInstance::ARTWORK_FXG_FILE(),
                             "the migration leaves " + name + " behind");
        }
    }
    return 0;
}
