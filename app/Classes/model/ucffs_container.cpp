/*
 * Replaces files of a page folder by writing the new content under a temporary name and
 * registering a rename onto the target. XML and images are first turned into bytes, and both then
 * go through the same byte-writing step, which is the one place that asks for a temporary name and
 * undoes it on failure. Writers return null on success and the error otherwise.
 */
#include "app/Classes/model/ucffs_container.h"

#include "framework/Classes/model/kpx_xml_document_generator.h"
#include "framework/Classes/model/kpx_xml_document_parser.h"
#include "platform/foundation/atomic_file.h"
#include "platform/foundation/file_manager.h"

UCFFSContainer::UCFFSContainer(std::string path) : ResourceSet(std::move(path)) {}

std::shared_ptr<UCFFSContainer> UCFFSContainer::make(std::string path) {
    return std::make_shared<UCFFSContainer>(std::move(path));
}

// The older replacement is looked up and withdrawn before the new one is registered, so a target
// has one pending replacement at a time and the lookup cannot find the new one.
std::string UCFFSContainer::tempName(const std::string& target) {
    const std::string older = pendingReplacementOf(target);
    if (!older.empty()) withdrawReplacement(older);
    std::string temporary = addResource("tmp");
    removeResource(target);
    renameResource(temporary, target);
    return temporary;
}

KPXXMLElementPtr UCFFSContainer::getXMLFrom(const std::string& name) const {
    const std::string path = pathForResource(name);
    bool isDirectory = false;
    // A folder of that name counts as a missing file and is not handed to the parser.
    if (!ns::FileManager::defaultManager()->fileExistsAtPath(path, &isDirectory) || isDirectory) return nullptr;
    return KPXXMLDocumentParser::parseFileAtPath(path);
}

ns::ErrorPtr UCFFSContainer::putXML(const KPXXMLElement& root, const std::string& target) {
    ns::Data bytes;
    bytes.reserve(1024);
    KPXXMLDocumentGenerator::generateOutput(bytes, root);
    return putData(bytes, target);
}

ns::ErrorPtr UCFFSContainer::putData(const ns::Data& bytes, const std::string& target) {
    const std::string temporary = tempName(target);
    ns::ErrorPtr error;
    if (!ns::writeFileAtomically(pathForResource(temporary), bytes, &error)) {
        // Withdrawing takes back both the temporary entry and the removal mark that tempName put
        // on the target.
        withdrawReplacement(temporary);
        return error;
    }
    return nullptr;
}

ns::ErrorPtr UCFFSContainer::putImageAsPNG(const cg::Image& image, const std::string& target) {
    ns::ErrorPtr error;
    auto png = image.pngData(&error);
    // Encoding comes before any temporary name is taken, so an image that cannot be encoded leaves
    // nothing to withdraw.
    if (!png) return error;
    return putData(*png, target);
}
