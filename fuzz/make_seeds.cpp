// Writes the seed corpora (fuzz/corpus/<target>/) with our own writers: `dorvo_fuzz_seeds FOLDER`.
// The corpora in the repository were made this way; the inputs that once broke a reader sit beside
// the seeds under names starting with "regression-".
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "app/Classes/model/model_storage_migration.h"
#include "app/Classes/model/page_xml_parser_generator.h"
#include "framework/Classes/model/kpx_xml_document_generator.h"
#include "framework/Classes/model/kpx_xml_document_parser.h"
#include "framework/Classes/model/zippy/kpx_zip_archiver.h"
#include "framework/Classes/model/zippy/kpx_ucf_zip_container.h"
#include "platform/foundation/json.h"
#include "platform/foundation/keyed_archive.h"
#include "platform/foundation/property_list.h"
#include "platform/graphics/image.h"
#include "shared/dld/src/dld.h"
#include "xplat/libs/sketch/v1/src/artwork/artwork.h"

namespace fs = std::filesystem;

namespace {

// The folder named on the command line. main sets it before it calls the seed functions, because
// writeSeed builds each output path from it.
fs::path corpus;

// Writes one input as corpus/target/name, making the target's folder when needed. An existing seed
// of that name is overwritten and other files in the folder are left alone, so a second run keeps
// inputs added by hand. The stream is binary because most seeds are not text. A file that cannot
// be opened ends the run with status 1.
void writeSeed(const std::string& target, const std::string& name, const std::string& bytes) {
    fs::create_directories(corpus / target);
    std::ofstream out(corpus / target / name, std::ios::binary);
    out << bytes;
    if (!out.good()) {
        std::fprintf(stderr, "cannot write %s/%s\n", target.c_str(), name.c_str());
        std::exit(1);
    }
}

// Copies by iterator range, not as a C string, so zero bytes inside binary lists and archives
// survive.
std::string text(const ns::Data& data) { return std::string(data.begin(), data.end()); }

// Reads the file as raw bytes. A file that cannot be opened gives an empty string, not an error.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// For calls that return an error pointer, where null means success. Any error ends the run, so
// later steps can count on the earlier ones; `what` names the step in the message.
void must(const ns::ErrorPtr& error, const char* what) {
    if (error) {
        std::fprintf(stderr, "%s failed\n", what);
        std::exit(1);
    }
}

// One dictionary with many kinds of value, nested and empty containers included. It feeds the
// property list and keyed archive seeds and also becomes the index.plist inside the packed
// document.
ns::Value sampleValue() {
    ns::Dictionary nested{{"name", ns::Value("Page 1")}, {"visible", ns::Value(true)}};
    return ns::Value(ns::Dictionary{
        {"string", ns::Value("héllo <&> \"world\"")},
        {"integer", ns::Value(-42)},
        {"large", ns::Value(static_cast<long long>(1) << 40)},
        {"real", ns::Value(3.25)},
        {"bool", ns::Value(false)},
        {"data", ns::Value(ns::Data{0, 1, 2, 0xfe, 0xff})},
        {"date", ns::Value(ns::Date::fromUnixTime(1000000000.5))},
        {"array", ns::Value(ns::Array{ns::Value(1), ns::Value("two"), ns::Value(nested)})},
        {"empty", ns::Value(ns::Dictionary{})},
    });
}

void propertyLists() {
    ns::Value value = sampleValue();
    writeSeed("property_list", "sample.xml", text(*ns::dataFromPropertyList(value, ns::PropertyListFormat::Xml)));
    writeSeed("property_list", "sample.bplist",
              text(*ns::dataFromPropertyList(value, ns::PropertyListFormat::Binary)));
    // A list whose root is an array, beside the dictionary root of the sample.
    ns::Value small(ns::Array{ns::Value("a"), ns::Value(1.5)});
    writeSeed("property_list", "array.bplist", text(*ns::dataFromPropertyList(small, ns::PropertyListFormat::Binary)));
    // A keyed archive is a binary list with object references: seeds both targets.
    auto archive = ns::KeyedArchiver::archivedDataWithRootObject(ns::Variant(value));
    writeSeed("property_list", "archive.bplist", text(*archive));
    writeSeed("keyed_archive", "dictionary.bplist", text(*archive));
    auto array = ns::KeyedArchiver::archivedDataWithRootObject(ns::Variant(small));
    writeSeed("keyed_archive", "array.bplist", text(*array));
    // The root here is a bare text, so the archive is seeded without any container around it.
    writeSeed("keyed_archive", "string.bplist",
              text(*ns::KeyedArchiver::archivedDataWithRootObject(ns::Variant(ns::Value("text")))));
}

void json() {
    // The name holds quotes, a newline and a non-ASCII letter, so the writer has to deal with
    // escaping as well as with nesting.
    ns::Dictionary value{{"name", ns::Value("Page \"1\"\n\u00e9")},
                         {"count", ns::Value(3)},
                         {"ratio", ns::Value(0.5)},
                         {"flags", ns::Value(ns::Array{ns::Value(true), ns::Value(false), ns::Value()})},
                         {"nested", ns::Value(ns::Dictionary{{"a", ns::Value(ns::Array{})}})}};
    writeSeed("json", "object.json", *ns::dataFromJson(ns::Value(value)));
    // Both JSON seeds have a container at the root. A lone scalar need not write, and the result
    // is dereferenced here.
    writeSeed("json", "array.json", *ns::dataFromJson(ns::Value(ns::Array{ns::Value(-1e300), ns::Value("\\/")})));
}

void xmlElements() {
    const char* documents[] = {
        "<page version=\"2\"><title lang=\"en\">A &amp; B</title><layers><layer id=\"1\"/></layers></page>",
        "<root><![CDATA[x < y]]><!-- note --><?pi data?><a b=\"&#x41;&#66;\">text &lt;</a></root>",
    };
    int i = 0;
    // Each literal is parsed and generated again, so the seed holds the generator's form of the
    // document, not the literal's own spelling. The parse result is dereferenced, so a literal
    // added here must be well formed.
    for (const char* document : documents) {
        ns::Data written;
        KPXXMLDocumentGenerator::generateOutput(written, *KPXXMLDocumentParser::parseInput(std::string_view(document)));
        // The counter is raised after use, which names the seeds document0.xml and document1.xml.
        writeSeed("xml_element", "document" + std::to_string(i++) + ".xml", text(written));
    }
}

// Builds a small document folder, packs it once as a container and once as a plain zip, and seeds
// the bytes of both files. The folder has to be complete before either packing step.
void archives(const fs::path& work) {
    const fs::path folder = work / "document";
    fs::create_directories(folder / "pages" / "1");
    // Each unnamed stream closes at the end of its statement, so the file is fully on disk before
    // the packer reads it.
    std::ofstream(folder / "index.plist") << text(*ns::dataFromPropertyList(sampleValue(), ns::PropertyListFormat::Xml));
    std::ofstream(folder / "pages" / "1" / "page.xml") << "<page/>";
    std::ofstream(folder / "pages" / "1" / "notes.txt") << std::string(300, 'a');

    const fs::path ucf = work / "document.ucf";
    must(KPXUCFZipContainer(ucf.string()).packageFilesMimetypeAtomic(folder.string(), "application/x-dorvo", true),
         "packing the container");
    const std::string container = readFile(ucf);
    // A UCF container is itself a zip, so the same bytes serve the two zip targets too. The plain
    // zip below is packed without a mimetype and goes to the zip targets only.
    for (const char* target : {"ucf_container", "zip_unarchiver", "zip_reader"}) writeSeed(target, "document.ucf", container);

    const fs::path zip = work / "plain.zip";
    // The order of calls counts: the stored entry is closed before the folder is added, and the
    // archive is closed before its bytes are read, since a zip keeps its directory of entries at
    // the end.
    auto archiver = KPXZipArchiver::zipArchiver();
    must(archiver->open(zip.string()), "opening the archive");
    must(archiver->putStoredEntryData("stored.txt", ns::Data{'s', 't', 'o', 'r', 'e', 'd'}), "a stored entry");
    must(archiver->closeEntry(), "closing the stored entry");
    must(archiver->addItemName((folder / "pages").string(), "pages"), "adding a folder");
    must(archiver->close(), "closing the archive");
    const std::string plain = readFile(zip);
    for (const char* target : {"zip_unarchiver", "zip_reader"}) writeSeed(target, "plain.zip", plain);
}

void drawings(const fs::path& work) {
    const std::string legacy[] = {
        "<group><group opacity=\"0.5\" transform=\"2 0 10 0 2 20\"><fill degree=\"3\"><color r=\"1\" a=\"1\"/>"
        "<pts>0 0 1 1 2 2 3 3</pts><pts degree=\"1\">0 0 10 0 10 10</pts></fill></group>"
        "<stroke width=\"4\"><color g=\"0.5\" a=\"1\"/><pts>5 6 7 8 9 10</pts></stroke></group>",
        "<group><group isolated=\"true\"><fill><color b=\"1\" a=\"0.5\"/><pts>0 0 50 0 50 50 0 50</pts></fill>"
        "</group><group visible=\"false\"><stroke width=\"1\"><pts>1 1 2 2</pts></stroke></group></group>",
    };
    int i = 0;
    for (const std::string& drawing : legacy) {
        const std::string name = "drawing" + std::to_string(i++);
        // The legacy target takes the XML as it stands, so the literal is the seed.
        writeSeed("legacy_drawing", name + ".xml", drawing);
        // The drawing file seeds are what our writer makes of the same drawings.
        const fs::path xml = work / (name + ".xml");
        const fs::path fxg = work / (name + ".fxg");
        std::ofstream(xml) << drawing;
        // i was already raised when the name was built, so drawing0 passes 1 and drawing1 passes
        // 2.
        artwork::Artwork::convertXMLToFXG(xml.string(), fxg.string(), i % 4);
        writeSeed("fxg_drawing", name + ".fxg", readFile(fxg));
    }
}

// A page.xml, then (after a NUL) the package's container.xml, then (after another) its drawing file.
void pagePackages(const fs::path& work) {
    PageXMLParserGenerator values;
    // Read as a, b, c, d, tx, ty, this is a quarter turn with a shift: x becomes 768 - y and y
    // becomes x, so the point (10, 20) lands on (748, 10).
    values.setViewTransform(cg::AffineTransform{0, 1, -1, 0, 768, 0});
    values.setActiveLayerIndex(2);
    // One colour in each space, so the palette is written from both RGB and HSB values.
    values.setColors(std::vector<KPXColorValuePtr>{KPXColorValue::colorWithRedGreenBlue(1, 0.5f, 0),
                                                   KPXColorValue::colorWithHueSaturationBrightness(0.25f, 1, 0.75f)});
    ns::Data page;
    KPXXMLDocumentGenerator::generateOutput(page, *values.generate());
    const std::string container =
        "<?xml version=\"1.0\"?><container xmlns:dorvo=\"urn:dorvo\" dorvo:packageVersion=\"1\" "
        "dorvo:compatibleVersion=\"1\"/>";
    // With no NUL in it, the whole input is page.xml, and the target writes neither a container
    // nor a drawing file.
    writeSeed("page_package", "page.xml", text(page));
    // The separator is a char, which appends one zero byte; a "\0" literal would append nothing.
    // The target splits this into two parts.
    writeSeed("page_package", "versions", text(page) + '\0' + container);
    // A drawing file of before 1.0.1 under a turned view, which the migration turns.
    const fs::path legacy = work / "page-drawing.xml";
    const fs::path fxg = work / "page-drawing.fxg";
    std::ofstream(legacy) << "<group><group><stroke width=\"2\"><color r=\"1\" a=\"1\"/><pts>0 0 5 5 9 2</pts>"
                             "</stroke></group></group>";
    artwork::Artwork::convertXMLToFXG(legacy.string(), fxg.string(), 0);
    std::string drawing = readFile(fxg);
    // Only the first match is replaced, by a text of the same five characters' length. If the
    // writer puts no such version in the file, the drawing is seeded as written.
    const auto version = drawing.find("1.0.1");
    if (version != std::string::npos) drawing.replace(version, 5, "1.0.0");
    // Two separators give three parts, and it is the third that makes the target run the
    // migration.
    writeSeed("page_package", "migration", text(page) + '\0' + container + '\0' + drawing);
}

// A colour as earlier versions archived it, under the class names "ColorValue" and "ColorSpace".
class EarlierColorSpace : public ns::Object, public ns::Coding {
public:
    // The archive records these names in place of the C++ class's own, the class first and its
    // base after it.
    std::vector<std::string> classHierarchyForArchiver() const override { return {"ColorSpace", "NSObject"}; }
    void encodeWithCoder(ns::KeyedArchiver& coder) const override { coder.encodeObject(ns::Value("HSB"), "name"); }
};

// Encodes the colour space as an object of its own and the three components under the keys "0",
// "1" and "2". The numbers 0.5, 0.25 and 1 are exact as floats, which suits a target that compares
// components bit by bit.
class EarlierColorValue : public ns::Object, public ns::Coding {
public:
    std::vector<std::string> classHierarchyForArchiver() const override { return {"ColorValue", "NSObject"}; }
    void encodeWithCoder(ns::KeyedArchiver& coder) const override {
        coder.encodeObject(ns::Variant(std::make_shared<EarlierColorSpace>()), "colorSpace");
        coder.encodeFloat(0.5f, "0");
        coder.encodeFloat(0.25f, "1");
        coder.encodeFloat(1, "2");
    }
};

// Keyed archives of the values the store keeps in its transformable columns.
void transformableValues() {
    auto archive = [](const ns::Variant& root) { return text(*ns::KeyedArchiver::archivedDataWithRootObject(root)); };
    writeSeed("transformable_value", "rgb.bplist", archive(ns::Variant(KPXColorValue::colorWithRedGreenBlue(1, 0.5f, 0.25f))));
    writeSeed("transformable_value", "hsb.bplist",
              archive(ns::Variant(KPXColorValue::colorWithHueSaturationBrightness(0.5f, 0.5f, 1))));
    // The target registers the earlier colour names before it decodes, so this seed can reach its
    // colour round trip.
    writeSeed("transformable_value", "earlier-names.bplist", archive(ns::Variant(std::make_shared<EarlierColorValue>())));
    // Two rows of two RGBA pixels: red and green, then blue and white. A row is 2 pixels of 4
    // bytes, hence the 8 below. Every alpha is 255, so premultiplied and plain values are the
    // same.
    const std::uint8_t pixels[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    auto image = cg::Image::fromPixels(pixels, 2, 2, 8, cg::PixelFormat::RGBAPremultiplied);
    // An image that could not be made only leaves out this seed; the run goes on.
    if (image) writeSeed("transformable_value", "legacy-image.bplist",
                         archive(ns::Variant(std::make_shared<ModelStorageUIImage>(image))));
}

// Language packs as the server sends them: tables by "locale||kind||file" with escaped texts.
void languagePacks() {
    // The doubled backslashes put real escapes into the texts, so "It failed\\?" is stored with
    // one backslash before the question mark. The target shortens
    // "en_us||osxstring||Errors.strings" to "Errors" for its lookup, by cutting at the last bar
    // and dropping the 8 characters of ".strings". "notATable" holds a number, so the target's
    // loop over tables has an entry to skip.
    ns::Dictionary pack{
        {kDldDefaultContext, ns::Value(ns::Dictionary{{"$$$/Model/Title", ns::Value("Page %d\\n\\\"quoted\\\"")},
                                                      {"plain", ns::Value("plain")}})},
        {"en_us||osxstring||Errors.strings", ns::Value(ns::Dictionary{{"failed", ns::Value("It failed\\?")}})},
        {"notATable", ns::Value(3)},
    };
    writeSeed("language_pack", "pack.bplist", text(*ns::dataFromPropertyList(ns::Value(pack), ns::PropertyListFormat::Binary)));
    writeSeed("language_pack", "pack.xml", text(*ns::dataFromPropertyList(ns::Value(pack), ns::PropertyListFormat::Xml)));
}

}  // namespace

// Takes exactly one argument; any other count prints the usage and returns 2 before a file is
// touched.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s CORPUS-FOLDER\n", argv[0]);
        return 2;
    }
    corpus = argv[1];
    // The process id in the name keeps two runs at the same time out of each other's intermediate
    // files.
    const fs::path work = fs::temp_directory_path() / ("dorvo-fuzz-seeds-" + std::to_string(::getpid()));
    fs::create_directories(work);
    propertyLists();
    json();
    xmlElements();
    // The functions that take the work folder use different file names in it and read nothing of
    // one another's, so their order is free as long as the folder exists.
    archives(work);
    drawings(work);
    pagePackages(work);
    transformableValues();
    languagePacks();
    // Runs last, since the seeds are already copied into the corpus and nothing there refers to
    // the work folder.
    fs::remove_all(work);
    return 0;
}
