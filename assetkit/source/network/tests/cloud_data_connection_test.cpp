/*
 * Exercises the picker's cloud connection end to end against a storage double, with a scripted
 * token source and a receiver that records each callback. A test issues a request, serves the main
 * run loop until the expected number of answers has come, and then inspects the last record, the
 * requests the double saw, or the files written. An answer with id 0 was given inside the call,
 * from the cache; other answers need the loop to run. The last test checks the token provider
 * alone, without storage or run loop.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "assetkit/core/nimbo/asset_impl.h"
#include "assetkit/source/core/error.h"
#include "assetkit/source/network/cloud_data_connection.h"
#include "assetkit/source/network/fp_access_token_provider.h"
#include "assetkit/source/network/tests/picker_test_session.h"
#include "assetkit/source/network/utilities.h"
#include "platform/foundation/run_loop.h"
#include "testing/services/cloud_storage/asset_storage_double.h"

namespace cloud_data_connection_tests {

using namespace assetra::mui::cloud;
using test_services::AssetStorageDouble;
using Result = NetworkTask::ResultType;

// The application's account-token bridge as a test scripts it.
class ScriptedTokenSource : public TavexAssetraAccountTokenProvider {
public:
    explicit ScriptedTokenSource(std::string baseURL) : mBaseURL(std::move(baseURL)) {}
    std::optional<std::string> getToken() override { return token; }
    bool RefreshAsyncCompletionHandler(bool flag, std::function<void(bool)> completion) override {
        // The flag is recorded even when the refresh is then refused, so a test can see what was
        // asked for either way.
        flags.push_back(flag);
        if (!startsRefresh) return false;
        // The completion is kept instead of called, which lets a test decide when the refresh
        // ends, and how often its block is invoked.
        pending = std::move(completion);
        return true;
    }
    std::string baseURL() override { return mBaseURL; }
    std::string apiKey() override { return "key-42"; }

    std::optional<std::string> token = std::string("test-token");
    // False makes the source decline a refresh, and then the completion is not kept.
    bool startsRefresh = true;
    std::vector<bool> flags;
    std::function<void(bool)> pending;

private:
    std::string mBaseURL;
};

// One recorded callback. The handlers fill it by position, so a new field belongs at the end or
// each of them has to be adapted. A kind of -1 and a page of 0 stand for callbacks that carry
// neither.
struct Answer {
    std::string handler;
    unsigned long id;
    int result;
    int kind = -1;
    unsigned long page = 0;
    std::string file;
    ui::ImagePtr image;
    std::shared_ptr<Item> item;
    // Points at the very vector the handler was given, not at a copy, so that a test can compare
    // identities; it may be read only while that vector lives.
    const std::vector<std::shared_ptr<Item>>* list = nullptr;
    std::size_t listSize = 0;
};

// Receiver that appends what it is told and does nothing else. Collections and assets are stored
// as plain items, so a test casts them back when it needs the narrower type.
class RecordingNotifications : public CloudDataNotifications {
public:
    void HandleGetRootCollection(unsigned long id, ResultType result, std::shared_ptr<Collection>& root) override {
        answers.push_back({"root", id, result, -1, 0, {}, nullptr, root});
    }
    void HandleCollectionGetMembers(unsigned long id, ResultType result, std::shared_ptr<Collection>& folder,
                                    std::vector<std::shared_ptr<Item>>& members) override {
        Answer answer{"members", id, result, -1, 0, {}, nullptr, folder};
        answer.list = &members;
        answer.listSize = members.size();
        answers.push_back(answer);
    }
    void HandleGetThumbnail(unsigned long id, ResultType result, std::shared_ptr<Item>& item, Rendition::ClassKind kind,
                            const ui::ImagePtr& image) override {
        // The kind is kept as an int, which leaves room for the -1 of callbacks without one.
        answers.push_back({"thumbnail", id, result, kind, 0, {}, image, item});
    }
    void HandleGetThumbnailAsFile(unsigned long id, ResultType result, std::shared_ptr<Item>& item,
                                  Rendition::ClassKind kind, const std::string& file) override {
        answers.push_back({"thumbnailFile", id, result, kind, 0, file, nullptr, item});
    }
    void HandleGetPageThumbnail(unsigned long id, ResultType result, std::shared_ptr<Item>& item, unsigned long page,
                                Rendition::ClassKind kind, const ui::ImagePtr& image) override {
        answers.push_back({"page", id, result, kind, page, {}, image, item});
    }
    void HandleGetPageThumbnailAsFile(unsigned long id, ResultType result, std::shared_ptr<Item>& item,
                                      unsigned long page, Rendition::ClassKind kind, const std::string& file) override {
        answers.push_back({"pageFile", id, result, kind, page, file, nullptr, item});
    }
    void HandleGetAssetMetadata(unsigned long id, ResultType result, std::shared_ptr<Asset>& asset) override {
        answers.push_back({"metadata", id, result, -1, 0, {}, nullptr, asset});
    }
    void HandleCreateAssetFromFile(unsigned long id, ResultType result, std::shared_ptr<Collection>& folder) override {
        answers.push_back({"create", id, result, -1, 0, {}, nullptr, folder});
    }
    void HandleUpdateAssetFromFile(unsigned long id, ResultType result, std::shared_ptr<Asset>& asset) override {
        answers.push_back({"update", id, result, -1, 0, {}, nullptr, asset});
    }
    void HandleTaskProgressInfo(unsigned long id, std::uint64_t done, std::uint64_t expected) override {
        progress.push_back({id, done, expected});
    }
    void HandleActivityChanged(bool active) override { activity.push_back(active); }

    std::vector<Answer> answers;
    std::vector<std::tuple<unsigned long, std::uint64_t, std::uint64_t>> progress;
    std::vector<bool> activity;
};

// A file that cannot be opened reads as empty text, so two missing files would compare equal.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Common ground of the connection tests: a storage double holding three assets in one folder
// "Work", an installed picker session and one connection with its recorder. The helpers walk from
// the root to a named asset the way the browser would, by listing folders.
class CloudDataConnectionTest : public ::testing::Test {
protected:
    CloudDataConnectionTest() {
        // Work left in the shared main loop by an earlier test must not reach this one.
        ns::RunLoop::main().resetForTesting();
        source = std::make_shared<ScriptedTokenSource>(storage.url());
        // The source has to be in the session before the connection is made, because the
        // connection's client takes its address and key from it.
        session.session->tokenSource = source;
        storage.putAsset("Work/b.png", "image/png", "png bytes");
        storage.putAsset("Work/doc.pdf", "application/pdf", "%PDF-1.4", {{"pages", 3}});
        storage.putAsset("Work/a.txt", "text/plain", "some text");
        connection = std::make_unique<CloudDataConnection>(notifications);
    }
    ~CloudDataConnectionTest() override {
        // The connection goes first, and the loop then serves whatever it left behind while the
        // recorder is still alive, as members are destroyed only after this body.
        connection.reset();
        ns::RunLoop::main().runUntilIdle();
        ns::RunLoop::main().resetForTesting();
    }

    // Serves the main loop until `count` answers have come and the client is idle.
    void AwaitAnswers(std::size_t count) {
        ns::RunLoop::main().runUntil([&] {
            // The count alone is not enough: the client may still be busy after the last answer,
            // and later checks on activity or requests would then see a moving state.
            return notifications.answers.size() >= count && !connection->GetClientConnection()->GetIsActive();
        });
        ns::RunLoop::main().runUntilIdle();
    }

    // Meant for the first root request on a connection. The count is taken after the request, so
    // an answer given inside the call from the cache would already be included, and the wait would
    // be for one more that does not come.
    std::shared_ptr<Collection> Root() {
        connection->RequestGetRootCollection();
        AwaitAnswers(notifications.answers.size() + 1);
        return CastToCollection(notifications.answers.back().item);
    }
    std::vector<std::shared_ptr<Item>> List(const std::shared_ptr<Collection>& folder) {
        // Counted before the request, so a listing answered inside the call from the cache
        // satisfies the wait as well.
        const std::size_t before = notifications.answers.size();
        connection->RequestCollectionGetMembers(folder);
        AwaitAnswers(before + 1);
        // Hands back a copy, which stays valid when the cached list is dropped or replaced.
        return *notifications.answers.back().list;
    }
    // Costs three answers in the recorder, one for the root and two for the listings, so tests
    // take their counts after calling it.
    std::shared_ptr<Item> Member(const std::string& name) {
        auto root = Root();
        std::shared_ptr<Collection> work;
        for (const auto& item : List(root))
            if (item && item->GetName() == "Work") work = CastToCollection(item);
        for (const auto& item : List(work))
            if (item && item->GetName() == name) return item;
        return nullptr;
    }
    const Answer& Last() const { return notifications.answers.back(); }

    AssetStorageDouble storage;
    InstalledPickerSession session;
    std::shared_ptr<ScriptedTokenSource> source;
    RecordingNotifications notifications;
    std::unique_ptr<CloudDataConnection> connection;
};

TEST_F(CloudDataConnectionTest, TheClientSpeaksAsThePickerWithTheSourcesAddressAndKey) {
    const auto& client = connection->GetClientConnection();
    EXPECT_EQ(client->GetUserAgentString(), "TavexAssetraFilePicker/2.0.86 (ios; U)");
    EXPECT_EQ(client->GetUrl(), storage.url());
    EXPECT_EQ(client->GetApiKey(), "key-42");
    // Any request would do to look at the headers; listing the root is the shortest way to cause
    // one.
    List(Root());
    ASSERT_FALSE(storage.requests().empty());
    const auto request = storage.requests().back();
    EXPECT_EQ(request.header("User-Agent").value_or(""), "TavexAssetraFilePicker/2.0.86 (ios; U)");
    EXPECT_EQ(request.header("Authorization").value_or(""), "Bearer test-token");
}

TEST_F(CloudDataConnectionTest, TheRootAndAListingAskedTwiceAreAnsweredFromTheCache) {
    auto root = Root();
    ASSERT_TRUE(root);
    EXPECT_NE(Last().id, 0u);
    EXPECT_EQ(Last().result, 0);
    EXPECT_TRUE(root->GetIsRootCollection());
    // No loop is served before the checks that follow, so the answer must have been given during
    // the call itself.
    connection->RequestGetRootCollection();
    EXPECT_EQ(Last().id, 0u) << "answered inside the call";
    EXPECT_EQ(Last().item, root);

    // The root holds the single folder "Work", which contains the three assets.
    auto members = List(root);
    ASSERT_EQ(members.size(), 1u);
    // The address of the first list is remembered to show below that the cache kept that vector
    // and not a copy of it.
    const auto* firstList = Last().list;
    // Taken after the first listing, so an unchanged count at the end proves that the second one
    // caused no traffic.
    const std::size_t requests = storage.requests().size();
    connection->RequestCollectionGetMembers(root);
    EXPECT_EQ(Last().id, 0u);
    EXPECT_EQ(Last().handler, "members");
    EXPECT_EQ(Last().list->size(), 1u);
    EXPECT_EQ(Last().list->front(), members.front()) << "the same objects";
    EXPECT_EQ(Last().list, firstList) << "the list the first handler saw is the one the cache took";
    EXPECT_EQ(storage.requests().size(), requests);
}

TEST_F(CloudDataConnectionTest, AnUploadIntoAFolderSendsItsNextListingToTheNetwork) {
    auto root = Root();
    auto work = CastToCollection(List(root).front());
    ASSERT_TRUE(work);
    // The three seeded assets; this listing also fills the cache that the upload has to
    // invalidate.
    EXPECT_EQ(List(work).size(), 3u);
    const std::string file = ns::paths::temporaryDirectory() + "/upload.txt";
    std::ofstream(file) << "uploaded";
    const unsigned long id = connection->RequestCreateAssetFromFile(work, "new.txt", file, "text/plain");
    AwaitAnswers(notifications.answers.size() + 1);
    EXPECT_EQ(Last().handler, "create");
    EXPECT_EQ(Last().id, id);
    EXPECT_EQ(Last().result, 0);
    EXPECT_EQ(storage.content("Work/new.txt").value_or(""), "uploaded");
    // Three seeded assets and the uploaded one. A stale cached list would still give 3.
    EXPECT_EQ(List(work).size(), 4u);
    EXPECT_NE(Last().id, 0u) << "from the network again";
}

TEST_F(CloudDataConnectionTest, AThumbnailOfKindTwoComesFromTheCacheUntilAMemoryWarning) {
    auto item = Member("b.png");
    ASSERT_TRUE(item);
    // The first request has to travel, hence an id other than 0 and an answer that needs the loop.
    const unsigned long id = connection->RequestGetThumbnail(item, "image/png", 0, Rendition::kThumbnail);
    EXPECT_NE(id, 0u);
    AwaitAnswers(notifications.answers.size() + 1);
    EXPECT_EQ(Last().result, 0);
    EXPECT_EQ(Last().kind, Rendition::kThumbnail);
    ASSERT_TRUE(Last().image);
    // The text ";size=120" has 9 characters, so finding it at size minus 9 means that the target
    // ends with it. 120 is the side that PageSide gives for a thumbnail.
    EXPECT_EQ(storage.requests().back().target.find(";size=120"), storage.requests().back().target.size() - 9);

    EXPECT_EQ(connection->RequestGetThumbnail(item, "", 0, Rendition::kThumbnail), 0u);
    EXPECT_EQ(Last().id, 0u) << "the handler ran inside the call";
    // The thumbnail of the same item is cached by now, yet the tile still goes to the network.
    EXPECT_NE(connection->RequestGetThumbnail(item, "", 0, Rendition::kTile), 0u) << "only kind 2 is cached";
    AwaitAnswers(notifications.answers.size() + 1);

    connection->HandleMemoryWarning();
    // The same request that returned 0 above gets an id again, so the warning emptied the cache.
    EXPECT_NE(connection->RequestGetThumbnail(item, "", 0, Rendition::kThumbnail), 0u);
    AwaitAnswers(notifications.answers.size() + 1);
}

TEST_F(CloudDataConnectionTest, AFailedPdfThumbnailBecomesItsTypeIcon) {
    auto item = Member("doc.pdf");
    ASSERT_TRUE(item);
    // The double matches the encoded form of the name, in which the dot is written as %2E. The 500
    // makes the rendition fail while the listings before it went through.
    storage.script("doc%2Epdf/:rendition", AssetStorageDouble::Status(500));
    connection->RequestGetThumbnail(item, "image/png", 0, Rendition::kThumbnail);
    AwaitAnswers(notifications.answers.size() + 1);
    // The server's failure does not reach the receiver, which sees a success carrying the
    // substitute image.
    EXPECT_EQ(Last().result, 0);
    EXPECT_EQ(Last().kind, Rendition::kThumbnail);
    ASSERT_TRUE(Last().image);
    // Compared by their PNG bytes, as the two image objects need not be the same one.
    EXPECT_EQ(ui::imagePNGRepresentation(Last().image), ui::imagePNGRepresentation(ui::Image::imageNamed("application_pdf.png")))
        << "the image the resources hold";
    // Guards the check above: if the lookup by name fell back to the generic icon, both sides
    // could match without being the PDF icon.
    EXPECT_NE(ui::imagePNGRepresentation(Last().image), ui::imagePNGRepresentation(ui::Image::imageNamed("unknown.png")));
    EXPECT_EQ(item->GetThumbnailRendition().GetMimeType(), "image/png");
}

TEST_F(CloudDataConnectionTest, RenditionSizesAndFiles) {
    // The pairs probe the edges between the classes by their longer side: 75 is still an icon and
    // 76 no longer, 311 is a tile, 1000 a preview and 1301 the source.
    EXPECT_EQ(CloudDataConnection::PageFileKind(320, 1000), Rendition::kPreview);
    EXPECT_EQ(CloudDataConnection::PageFileKind(75, 75), Rendition::kIcon);
    EXPECT_EQ(CloudDataConnection::PageFileKind(76, 10), Rendition::kThumbnail);
    EXPECT_EQ(CloudDataConnection::PageFileKind(1301, 1), Rendition::kSource);
    EXPECT_EQ(CloudDataConnection::PageFileKind(311, 310), Rendition::kTile);
    // Pairs of rendition class and requested side. Preview and source share 1200, while 0 and the
    // undefined 9 get the thumbnail's 120.
    const std::vector<std::pair<int, unsigned>> sides = {{1, 30}, {2, 120}, {3, 500}, {4, 1200}, {5, 1200}, {0, 120}, {9, 120}};
    for (auto [kind, side] : sides)
        EXPECT_EQ(CloudDataConnection::PageSide(static_cast<Rendition::ClassKind>(kind)), side) << kind;
    // Both spellings of the JPEG type are taken; a type with no format of its own, or none at all,
    // gives an empty string.
    for (auto [mime, format] : std::vector<std::pair<std::string, std::string>>{
             {"image/jpeg", "jpg"}, {"image/jpg", "jpg"}, {"image/png", "png"}, {"application/pdf", "pdf"},
             {"image/gif", ""}, {"", ""}})
        EXPECT_EQ(CloudDataConnection::RenditionFormat(mime), format) << mime;

    auto item = Member("b.png");
    // The longer side is asked for with its fraction cut off: 200.7 by 150 becomes size=200.
    const unsigned long id = connection->RequestGetThumbnailAsFile(item, "image/png", {200.7, 150});
    AwaitAnswers(notifications.answers.size() + 1);
    EXPECT_EQ(Last().handler, "thumbnailFile");
    EXPECT_EQ(Last().id, id);
    EXPECT_EQ(Last().kind, Rendition::kThumbnail);
    EXPECT_NE(storage.requests().back().target.find(";size=200"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(Last().file));
    // File downloads report progress, and the report must carry the id that the request returned.
    ASSERT_FALSE(notifications.progress.empty());
    EXPECT_EQ(std::get<0>(notifications.progress.back()), id);
    EXPECT_FALSE(item->GetThumbnailRendition().GetFileURL().size()) << "a file answer is not stored in the item";
}

TEST_F(CloudDataConnectionTest, AThumbnailAndAPageOfOneAssetLandInFilesOfTheirOwn) {
    auto item = Member("doc.pdf");
    connection->RequestGetThumbnailAsFile(item, "image/png", {100, 100});
    // Both requests are under way together, for the same asset, so files named by the asset alone
    // would overwrite each other.
    connection->RequestGetPageThumbnailAsFile(item, 2, "image/png", {320, 1000});
    AwaitAnswers(notifications.answers.size() + 2);
    std::string thumbnail, page;
    // The two answers may come in either order, so they are told apart by their handler and not by
    // position.
    for (const auto& answer : notifications.answers) {
        if (answer.handler == "thumbnailFile") thumbnail = answer.file;
        if (answer.handler == "pageFile") {
            page = answer.file;
            EXPECT_EQ(answer.page, 2u);
            // 320 by 1000 falls into the preview class by its longer side.
            EXPECT_EQ(answer.kind, Rendition::kPreview);
        }
    }
    ASSERT_FALSE(thumbnail.empty());
    ASSERT_FALSE(page.empty());
    EXPECT_NE(thumbnail, page);
    // Different contents show that neither download was written over the other, which differing
    // paths alone would not.
    EXPECT_NE(readFile(thumbnail), readFile(page));
    EXPECT_EQ(std::filesystem::path(page).parent_path(), session.session->downloadFolder + "/Skyvault");
}

TEST_F(CloudDataConnectionTest, RenditionFilesAreNamedFromTheWholeIdentity) {
    // Builds an item straight from an identifier with local metadata, so paths can be tested for
    // assets that were never listed.
    auto itemAt = [](const std::string& identifier) {
        return Item::Create(assetra::nimbo::AssetImpl::Create(identifier, assetra::nimbo::Item::kMetadataLocal, {}));
    };
    // Two files of one name in two folders, each downloaded as itself.
    storage.putAsset("A/x.png", "image/png", "bytes of A");
    storage.putAsset("B/x.png", "image/png", "bytes of B");
    const auto a = itemAt(AssetStorageDouble::identifierOf("A/x.png"));
    const auto b = itemAt(AssetStorageDouble::identifierOf("B/x.png"));
    connection->RequestGetThumbnailAsFile(a, "", {64, 64});
    connection->RequestGetThumbnailAsFile(b, "", {64, 64});
    AwaitAnswers(notifications.answers.size() + 2);
    // Keyed by the item itself, which works because the answer hands back the same shared object
    // that was passed in the request.
    std::map<std::shared_ptr<Item>, std::string> files;
    for (const auto& answer : notifications.answers)
        if (answer.handler == "thumbnailFile" && answer.result == 0) files[answer.item] = answer.file;
    // A failed download is left out of the map, so it shows up here as a missing entry.
    ASSERT_EQ(files.size(), 2u);
    EXPECT_NE(files[a], files[b]);
    EXPECT_EQ(readFile(files[a]), "bytes of A");
    EXPECT_EQ(readFile(files[b]), "bytes of B");

    // Identifiers made of the parts that break naive names: distinct ones never share a file, and every
    // file lies in the download folder.
    const std::vector<std::string> parts = {"files", "x.png", "..", ".", "a%2Fb", "A", "a b", "%2E%2E"};
    // The fixed seed makes each run draw the same sequence, so a failure can be repeated.
    std::mt19937 random(7);
    std::set<std::string> identifiers, names;
    for (int i = 0; i < 300; ++i) {
        std::string identifier = parts[random() % parts.size()];
        // Adds up to three more parts, giving identifiers of one to four parts, such as
        // "files/../a b".
        for (int n = static_cast<int>(random() % 4); n > 0; --n) identifier += "/" + parts[random() % parts.size()];
        // Repeats are skipped, since the final comparison needs one name for each distinct
        // identifier.
        if (!identifiers.insert(identifier).second) continue;
        // Purpose, size and format stay the same throughout, so two equal names could only come
        // from the way the identifier is turned into one.
        const std::filesystem::path path = CloudDataConnection::RenditionFilePath(*itemAt(identifier), "thumbnail", 10, 10, "png");
        // A slash left in the name would show up as a deeper parent folder, for instance
        // "Skyvault/files".
        EXPECT_EQ(path.parent_path(), session.session->downloadFolder + "/Skyvault") << identifier;
        names.insert(path.filename().string());
    }
    // As many names as identifiers means that no two of them were mapped to the same file.
    EXPECT_EQ(names.size(), identifiers.size());
}

TEST_F(CloudDataConnectionTest, PrioritiesAndResults) {
    // The picker's priorities fall into three client levels: -8 and -4 give 0, those from -1 to 1
    // give 1, and 4 and 8 give 2.
    const std::vector<std::pair<int, int>> priorities = {{-8, 0}, {-4, 0}, {0, 1}, {1, 1}, {-1, 1}, {4, 2}, {8, 2}};
    for (auto [given, client] : priorities) EXPECT_EQ(CloudDataConnection::ClientPriority(given), client) << given;
    // Without a result to translate, the answer is the code for any other outcome.
    EXPECT_EQ(CloudDataConnection::GetResultType(nullptr), 12);
}

TEST_F(CloudDataConnectionTest, ACancelledDownloadNeverAnswersAndItsIdNeverComesBack) {
    auto item = Member("b.png");
    // A stalled reply keeps the download in flight, so that the cancellation meets a running
    // transfer and not a finished one.
    storage.script(":rendition", AssetStorageDouble::Stall());
    const std::size_t before = notifications.answers.size();
    const unsigned long id = connection->RequestGetThumbnailAsFile(item, "image/png", {50, 50});
    ASSERT_TRUE(storage.server().waitForRequests(storage.requests().size() + 1, 20));
    connection->ChangePriority(id, 8);
    connection->Cancel(id);
    // Waits for the client to fall idle and not for an answer, as none is supposed to come.
    ns::RunLoop::main().runUntil([&] { return !connection->GetClientConnection()->GetIsActive(); });
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(notifications.answers.size(), before);
    const unsigned long next = connection->RequestGetThumbnailAsFile(item, "image/png", {50, 50});
    // Ids only grow here, so a late answer to the cancelled request could not be mistaken for one
    // to the new request.
    EXPECT_GT(next, id);
    // Exactly one more answer than before the cancelled download, and it belongs to the second
    // request.
    AwaitAnswers(before + 1);
    EXPECT_EQ(Last().id, next);
}

TEST_F(CloudDataConnectionTest, ARefusedRequestIsAnsweredAsAFailureAfterTheCall) {
    auto item = Member("b.png");
    auto asset = CastToAsset(item);
    // A terminated client accepts no more work, which is why the item had to be looked up first.
    connection->GetClientConnection()->Terminate();
    const std::size_t before = notifications.answers.size();
    const unsigned long id = connection->RequestGetAssetMetadata(asset, -4);
    // The caller still gets a real id, and can store it before the failure arrives through the
    // loop.
    EXPECT_NE(id, 0u);
    EXPECT_EQ(notifications.answers.size(), before) << "not inside the call";
    ns::RunLoop::main().runUntilIdle();
    ASSERT_EQ(notifications.answers.size(), before + 1);
    EXPECT_EQ(Last().handler, "metadata");
    EXPECT_EQ(Last().id, id);
    EXPECT_EQ(Last().result, 12);
    // A null asset or item is turned down at once with id 0, in contrast to the refused request
    // above.
    EXPECT_EQ(connection->RequestGetAssetMetadata(nullptr, 0), 0u);
    EXPECT_EQ(connection->RequestGetThumbnail(nullptr, "", 0, Rendition::kThumbnail), 0u);
}

TEST_F(CloudDataConnectionTest, MetadataAndActivity) {
    auto asset = CastToAsset(Member("doc.pdf"));
    ASSERT_TRUE(asset);
    // The listing already delivered the seeded page count of 3, so a 7 can only come from the
    // metadata request.
    storage.setMetadataEntry("Work/doc.pdf", "pages", 7);
    connection->RequestGetAssetMetadata(asset, -4);
    AwaitAnswers(notifications.answers.size() + 1);
    EXPECT_EQ(Last().handler, "metadata");
    EXPECT_TRUE(asset->GetMetadata().HasExtendedMetadata());
    EXPECT_EQ(asset->GetPageInfo(), 7u) << "the new metadata was read into the picker's asset";
    // Activity is reported as changes: the first one turns it on, and after the loop is idle the
    // last one has turned it off.
    ASSERT_GE(notifications.activity.size(), 2u);
    EXPECT_TRUE(notifications.activity.front());
    EXPECT_FALSE(notifications.activity.back());
}

TEST_F(CloudDataConnectionTest, ASecondConnectionOnTheSameReceiverThrows) {
    // Caught by hand and not with EXPECT_THROW, because the result inside the error is checked as
    // well.
    try {
        CloudDataConnection second(notifications);
        ADD_FAILURE() << "no exception";
    } catch (const assetra::mui::Error& error) {
        EXPECT_EQ(error.GetResult(), 6);
    }
    // The failed construction must leave the first connection registered with the receiver and
    // still able to answer.
    EXPECT_EQ(notifications.GetConnection(), connection.get());
    connection->RequestGetRootCollection();
    AwaitAnswers(1);
    EXPECT_EQ(notifications.answers.size(), 1u);
}

// The receiver is destroyed before the loop runs, so the answer arrives with nobody to take it.
// There is nothing to compare afterwards; the test passes by getting through the loop and the
// connection's destruction without touching the dead receiver.
TEST_F(CloudDataConnectionTest, AnswersAfterTheReceiverWentAreDropped) {
    auto receiver = std::make_unique<RecordingNotifications>();
    auto other = std::make_unique<CloudDataConnection>(*receiver);
    other->RequestGetRootCollection();
    receiver.reset();
    ns::RunLoop::main().runUntil([&] { return !other->GetClientConnection()->GetIsActive(); });
    ns::RunLoop::main().runUntilIdle();
    other.reset();
}

// Records the answer before it throws, so a test can still count the calls that ended in an
// exception.
class ThrowingNotifications : public RecordingNotifications {
public:
    void HandleGetRootCollection(unsigned long id, ResultType result, std::shared_ptr<Collection>& root) override {
        RecordingNotifications::HandleGetRootCollection(id, result, root);
        throw std::runtime_error("browser failure");
    }
};

TEST_F(CloudDataConnectionTest, AThrowingHandlerDisturbsNothingAfterIt) {
    // A receiver of its own, since the fixture's recorder already belongs to the fixture's
    // connection.
    ThrowingNotifications throwing;
    CloudDataConnection other(throwing);
    other.RequestGetRootCollection();
    ns::RunLoop::main().runUntil([&] { return throwing.answers.size() == 1; });
    // Answered inside the call, so the handler throws again right here, and the exception must not
    // come out of the request.
    other.RequestGetRootCollection();
    EXPECT_EQ(throwing.answers.size(), 2u) << "the root was cached all the same";
    EXPECT_EQ(throwing.answers.back().id, 0u);
    EXPECT_TRUE(other.GetClientConnection()->IsLive());
}

TEST(FPAccessTokenProviderTest, RefreshesThroughTheApplicationsSource) {
    auto source = std::make_shared<ScriptedTokenSource>("https://storage.example.com");
    auto provider = std::make_shared<FPAccessTokenProvider>(source);
    EXPECT_EQ(provider->GetAccessToken(), "test-token");
    // A source without a token gives an empty string, not an error.
    source->token.reset();
    EXPECT_EQ(provider->GetAccessToken(), "");

    std::vector<bool> completions;
    EXPECT_TRUE(provider->RequestAccessToken(true, [&](bool ok) { completions.push_back(ok); }));
    // Copied out so that the same block can be called twice, as an application might do by
    // mistake.
    auto block = source->pending;
    block(true);
    block(false);
    EXPECT_EQ(completions, std::vector<bool>{true}) << "a second call of the block does nothing";
    EXPECT_EQ(source->flags, std::vector<bool>{true});

    source->startsRefresh = false;
    // When the source declines, the call reports false and the completion is not run, so the count
    // below stays at 1.
    EXPECT_FALSE(provider->RequestAccessToken(false, [&](bool ok) { completions.push_back(ok); }));
    EXPECT_EQ(completions.size(), 1u);

    source->startsRefresh = true;
    // A new refresh can start once the earlier one has ended.
    EXPECT_TRUE(provider->RequestAccessToken(false, [&](bool ok) { completions.push_back(ok); }));
    block = source->pending;
    // The application still holds the block when the provider goes, so calling it must neither
    // revive the provider nor reach the completion.
    provider.reset();
    block(true);
    EXPECT_EQ(completions.size(), 1u) << "the provider is gone";

    // With no source at all, a refresh is declined just as when the source refuses to start one.
    EXPECT_FALSE(std::make_shared<FPAccessTokenProvider>(nullptr)->RequestAccessToken(true, [](bool) {}));
}

}  // namespace cloud_data_connection_tests
