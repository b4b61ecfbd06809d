// The file import menu over stand-in sources and a delegate that records its calls: which sources it
// offers, how results are routed, that every show ends in exactly one delegate call however it ends, the
// pad popover and drop-down, the phone sheet, and the framework's image picker for a single photo.

#include "framework/Classes/view/assetpicker/kpx_file_import_menu_impl.h"

#include <gtest/gtest.h>

#include "assetkit/source/api_impl/assetra_api.h"
#include "assetkit/source/core/session.h"
#include "assetkit/source/skyvault/tavex_assetra_svb_asset.h"
#include "assetkit/source/core/tavex_assetra_mui_asset_instance.h"
#include "framework/Classes/iosplus/kpx_device_functions.h"
#include "framework/Classes/model/kpx_account_model.h"
#include "framework/Classes/model/kpx_model.h"
#include "framework/Classes/services/tests/kpx_test_host_strings.h"
#include "framework/Classes/uikit/kpx_image_picker.h"
#include "framework/Classes/view/assetpicker/tavex_assetra_account_token_bridge.h"
#include "framework/Classes/view/kpx_navigation_application_delegate.h"
#include "platform/foundation/run_loop.h"
#include "platform/graphics/context.h"
#include "platform/host/headless_host.h"
#include "platform/uikit/file_url.h"

namespace file_import_menu_testing {
namespace {

// Records every call in order; each optional answer is the test's to set.
class RecordingDelegate : public KPXFileImportMenuDelegate {
public:
    // The count goes into the entry, so two picked assets are logged as "assets 2". Tests compare
    // the whole list, which catches a second or misplaced call as well as a wrong one.
    void fileImportMenuDidSelectAssets(const std::vector<KPXFileImportMenuAsset>& a) override {
        calls.push_back("assets " + std::to_string(a.size()));
        assets = a;
    }
    void fileImportMenuDidCancelFileImport() override { calls.push_back("cancel"); }
    // Decides whether a fetched original arrives through its own method or as ordinary assets.
    bool implementsFileImportMenuDidSelectOriginalAsset() const override { return takesOriginals; }
    void fileImportMenuDidSelectOriginalAssetAssetName(const KPXFileImportMenuAsset& a, const std::string& name) override {
        calls.push_back("original " + name);
        assets = {a};
    }
    void fileImportMenuDidSelectCustomOption(int tag) override { calls.push_back("custom " + std::to_string(tag)); }
    std::optional<int> fileImportMenuSizeForCloudImages() override { return edge; }
    void fileImportMenuDropDownClosed() override { calls.push_back("dropDownClosed"); }
    // The index order is cloud, photo library, camera, Google, Flickr; the tables in the tests
    // rely on it. An unset answer leaves the choice to the menu.
    std::optional<bool> shouldShowSkyvaultButton() override { return show[0]; }
    std::optional<bool> shouldShowPhotoLibraryButton() override { return show[1]; }
    std::optional<bool> shouldShowCameraButton() override { return show[2]; }
    std::optional<bool> shouldShowGoogleButton() override { return show[3]; }
    std::optional<bool> shouldShowFlickrButton() override { return show[4]; }
    std::optional<cg::Rect> fileImportMenuPopUpArrowAnchor() override { return anchor; }
    std::optional<cg::Point> fileImportMenuTopRightPosition() override { return cg::Point{600, 60}; }

    std::vector<std::string> calls;
    std::vector<KPXFileImportMenuAsset> assets;
    bool takesOriginals = false;
    std::optional<int> edge;
    std::optional<bool> show[5];
    // Low on the screen, so the popover above it stays on the screen.
    std::optional<cg::Rect> anchor = cg::Rect(480, 700, 40, 40);
};

// A kit source screen: it keeps what the menu gives it and finishes as the test says.
template <class Interface, class Options>
class StandInSource : public ui::ViewController, public Interface {
public:
    // The delegate is held weakly, so a source that outlives its menu finds null here and finish
    // skips the dismissal request.
    std::shared_ptr<TavexAssetraDataSourceControllerDelegate> delegate() const override { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<TavexAssetraDataSourceControllerDelegate> d) override { delegate_ = std::move(d); }
    std::shared_ptr<Options> options() const override { return options_; }
    void setOptions(std::shared_ptr<Options> o) override { options_ = std::move(o); }
    ui::ViewControllerPtr view_controller() override { return std::static_pointer_cast<ui::ViewController>(shared_from_this()); }

    // As the kit's sources end: the completion handler, then the request to be dismissed.
    void finish(std::optional<TavexAssetraAssetArray> assets) {
        // Copied out before the call, so the handler stays valid even if the menu lets go of these
        // options while it runs.
        auto handler = options_ ? options_->completion_handler() : nullptr;
        // No array means the user cancelled; an empty array is still a success, with zero assets.
        if (assets) assetra::mui::Session::InvokeCompletionHandler(handler, *assets);
        else assetra::mui::Session::InvokeCompletionHandlerWithCancel(handler);
        // Comes after the completion, so by now the show should have had its answer, and the
        // dismissal must not add a cancellation to it.
        if (auto d = delegate()) d->DataSourceShouldBeDismissed(view_controller());
    }

    std::weak_ptr<TavexAssetraDataSourceControllerDelegate> delegate_;
    std::shared_ptr<Options> options_;
};

using StandInCloud = StandInSource<TavexAssetraSVB, TavexAssetraSVBOptions>;
using StandInGoogle = StandInSource<TavexAssetraGoogle, TavexAssetraGoogleOptions>;
using StandInFlickr = StandInSource<TavexAssetraFlickr, TavexAssetraFlickrOptions>;
using StandInCameraRoll = StandInSource<TavexAssetraCameraRoll, TavexAssetraCameraRollOptions>;

// The camera screen has no delegate: whoever presented it takes it down.
class StandInCamera : public ui::ViewController, public TavexAssetraCamera {
public:
    TavexAssetraCameraOptionsPtr options() const override { return options_; }
    void setOptions(TavexAssetraCameraOptionsPtr o) override { options_ = std::move(o); }
    ui::ViewControllerPtr view_controller() override { return std::static_pointer_cast<ui::ViewController>(shared_from_this()); }
    TavexAssetraCameraOptionsPtr options_;
};

// No file is written; the asset just carries a file URL under /tmp, which is enough for counting
// and routing results.
TavexAssetraAssetPtr fileAsset(const std::string& name) {
    return TavexAssetraMUIAssetInstance::assetWithURL(ui::fileURLWithPath("/tmp/" + name));
}

class FileImportMenuTest : public ::testing::Test {
protected:
    // Builds a 1024 by 768 window whose root is a navigation controller holding the presenting
    // screen. The bar is hidden, so a tap near the top, such as the one at y 50 in the phone test,
    // cannot land on it.
    void SetUp() override {
        kpx::RegisterHostStrings(std::make_shared<kpx::testing::TestHostStrings>());
        window = host.makeWindow({0, 0, 1024, 768});
        presenting = std::make_shared<ui::ViewController>();
        navigation = ui::NavigationController::make(presenting);
        navigation->setNavigationBarHidden(true, false);
        ui::setRootViewController(window, navigation);
        window->makeKeyAndVisible();
        host.step(0.1);
    }
    // The image picker and the device idiom are process-wide. An open picker is closed and given
    // time to go before the idiom returns to pad, so the next test starts from the same state.
    void TearDown() override {
        KPXImagePicker::dismissPickerFor(presenting);
        host.step(1);
        kpx::UIDeviceSetUserInterfaceIdiom(kpx::kUserInterfaceIdiomPad);
    }

    // The lambdas read the fixture's members when the menu calls them, not when the menu is made,
    // so resetting a source makes its factory give nothing. The fixture must outlive the menu's
    // use of them.
    KPXFileImportSources standIns() {
        KPXFileImportSources sources;
        sources.skyvault = [this]() -> std::shared_ptr<TavexAssetraSVB> {
            // The cloud source is made anew on each call, unlike the others, and counted, so a
            // test can tell a fresh source from a kept one.
            ++cloudMade;
            cloud = std::make_shared<StandInCloud>();
            return cloud;
        };
        sources.google = [this]() -> std::shared_ptr<TavexAssetraGoogle> { return google; };
        sources.flickr = [this]() -> std::shared_ptr<TavexAssetraFlickr> { return flickr; };
        sources.cameraRoll = [this]() -> std::shared_ptr<TavexAssetraCameraRoll> { return cameraRoll; };
        sources.camera = [this]() -> std::shared_ptr<TavexAssetraCamera> { return camera; };
        sources.cameraAvailable = [this] { return cameraHere; };
        return sources;
    }
    std::shared_ptr<KPXFileImportMenuImpl> makeMenu() { return std::make_shared<KPXFileImportMenuImpl>(standIns()); }
    void prepare(KPXFileImportMenuImpl& menu, const std::string& original = "") {
        // Single selection, with an empty type set that stands for the menu's default one. An
        // empty third argument of the helper means that no original type is asked for.
        menu.prepareMenuFor(presenting, delegate, false, {}, original);
    }
    void showOn(KPXFileImportMenuImpl& menu, bool dropDown = false, const std::string& original = "") {
        prepare(menu, original);
        menu.showFileImportMenu(dropDown);
        // Lets the opening animation end, so that a following tap meets the buttons where they
        // come to rest.
        host.step(1);
    }
    // Taps the middle of a button of the menu where it shows in the window.
    void tapButton(const std::shared_ptr<ui::Button>& button) {
        // A failed ASSERT leaves just this helper, not the calling test, which goes on without the
        // tap.
        ASSERT_TRUE(button);
        // The host taps in window coordinates, while the button's bounds are its own, so they are
        // converted first.
        const cg::Rect r = button->convertRectToView(button->bounds(), window.get());
        host.tap(window, {r.midX(), r.midY()});
        // Gives the menu time to close and the chosen source time to come up before the test
        // looks.
        host.step(1);
    }

    // Declared first and so destroyed last, after the window and the controllers that were made on
    // it.
    host::HeadlessHost host;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::ViewController> presenting;
    std::shared_ptr<ui::NavigationController> navigation;
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    std::shared_ptr<StandInCloud> cloud;
    int cloudMade = 0;
    std::shared_ptr<StandInGoogle> google = std::make_shared<StandInGoogle>();
    std::shared_ptr<StandInFlickr> flickr = std::make_shared<StandInFlickr>();
    std::shared_ptr<StandInCameraRoll> cameraRoll = std::make_shared<StandInCameraRoll>();
    std::shared_ptr<StandInCamera> camera = std::make_shared<StandInCamera>();
    bool cameraHere = false;
};

// A source shows unless the delegate says no, and the camera also needs a device that has one. In
// the third row the delegate wants the camera but there is none, so it stays out; in the last row
// there is one but the delegate refuses it.
TEST_F(FileImportMenuTest, OffersTheSourcesTheDelegateAsksForAndNeverAMissingCamera) {
    struct Case {
        std::optional<bool> answers[5];
        bool camera;
        bool offered[5];
    };
    const std::optional<bool> none;
    const Case cases[] = {
        {{none, none, none, none, none}, false, {true, true, false, true, true}},
        {{true, true, true, true, true}, false, {true, true, false, true, true}},
        {{false, true, true, false, true}, false, {false, true, false, false, true}},
        {{none, none, none, none, none}, true, {true, true, true, true, true}},
        {{none, false, false, none, false}, true, {true, false, false, true, false}},
    };
    auto menu = makeMenu();
    for (const auto& c : cases) {
        // The answers and the camera flag are set before prepare, since prepare is what builds the
        // buttons. The one menu is prepared again for each row, so a button left over from an
        // earlier row would show up as a failure.
        for (int i = 0; i < 5; ++i) delegate->show[i] = c.answers[i];
        cameraHere = c.camera;
        prepare(*menu);
        const auto& view = menu->menu()->fimView();
        const bool offered[] = {bool(view->skyvaultButton()), bool(view->photoLibraryButton()), bool(view->cameraButton()),
                                bool(view->googleButton()), bool(view->flickrButton())};
        // The pointer difference prints the row's index when a check fails.
        for (int i = 0; i < 5; ++i) EXPECT_EQ(offered[i], c.offered[i]) << &c - cases << " source " << i;
    }
}

TEST_F(FileImportMenuTest, TheKitsOwnSourcesNeverOfferTheCameraOnThisDesktop) {
    auto menu = std::make_shared<KPXFileImportMenuImpl>();
    // The delegate asks for the camera outright, so its absence can come only from the kit's own
    // check of the device.
    delegate->show[2] = true;
    prepare(*menu);
    EXPECT_FALSE(menu->menu()->fimView()->cameraButton());
    EXPECT_TRUE(menu->menu()->fimView()->skyvaultButton());
}

// Type 0 fetches the original, 2 is for PNG and 1 for the remaining types; the edge is 1200 unless
// the delegate gives one. A PNG stays at 2 even when it is the original type asked for. The noted
// name loses its last extension only: "notes.v2.dorvo" gives "notes.v2", and "plain" has nothing
// to lose.
TEST_F(FileImportMenuTest, DownloadChoices) {
    struct Case {
        const char* type;
        const char* name;
        const char* original;
        std::optional<int> edge;
        int expectedType;
        int expectedEdge;
        std::optional<std::string> originalName;
    };
    const Case cases[] = {
        {"image/png", "a.png", "", std::nullopt, 2, 1200, std::nullopt},
        {"image/png", "a.png", "image/png", std::nullopt, 2, 1200, std::nullopt},
        {"application/vnd.tavex.dorvo", "My Page.dorvo", "application/vnd.tavex.dorvo", 800, 0, 800, "My Page"},
        {"application/vnd.tavex.dorvo", "notes.v2.dorvo", "application/vnd.tavex.dorvo", std::nullopt, 0, 1200, "notes.v2"},
        {"application/vnd.tavex.dorvo", "plain", "application/vnd.tavex.dorvo", std::nullopt, 0, 1200, "plain"},
        {"image/jpeg", "b.jpg", "", std::nullopt, 1, 1200, std::nullopt},
        {"image/jpeg", "b.jpg", "", 2048, 1, 2048, std::nullopt},
        {"application/pdf", "c.pdf", "application/vnd.tavex.dorvo", std::nullopt, 1, 1200, std::nullopt},
    };
    auto menu = makeMenu();
    for (const auto& c : cases) {
        delegate->edge = c.edge;
        // The sixth row follows one that noted a name and expects none, so this also checks that
        // an old name does not carry over to the next prepare.
        prepare(*menu, c.original);
        const auto choice = menu->menu()->downloadChoiceFor(c.type, c.name);
        EXPECT_EQ(choice.type, c.expectedType) << c.type << " " << c.name;
        EXPECT_EQ(choice.preferredLongestEdge, c.expectedEdge) << c.type;
        EXPECT_EQ(choice.originalAssetName, c.originalName) << c.name;
        EXPECT_EQ(menu->menu()->originalAssetName(), c.originalName) << c.name;
    }
}

// An asset goes out as an original only if three things hold: an original type was asked for, a
// name was noted in this show, and the delegate takes originals. Then the first row of two assets
// still makes a single call, while an empty or missing list becomes a cancellation. Without one of
// the three, an empty success stays "assets 0".
TEST_F(FileImportMenuTest, RoutingOfASourcesResult) {
    struct Case {
        const char* original;
        bool nameSet;
        bool takesOriginals;
        AssetraResult result;
        std::optional<int> count;
        const char* call;
    };
    const Case cases[] = {
        {"", false, false, AssetraResultSuccess, 2, "assets 2"},
        {"", false, false, AssetraResultSuccess, 0, "assets 0"},
        {"", false, true, AssetraResultCancelled, std::nullopt, "cancel"},
        {"", false, false, AssetraResultPreconditionFailed, 1, "cancel"},
        {"application/vnd.tavex.dorvo", true, true, AssetraResultSuccess, 2, "original Page"},
        {"application/vnd.tavex.dorvo", true, true, AssetraResultSuccess, 0, "cancel"},
        {"application/vnd.tavex.dorvo", true, true, AssetraResultSuccess, std::nullopt, "cancel"},
        // Without the delegate's own method an original arrives as assets.
        {"application/vnd.tavex.dorvo", true, false, AssetraResultSuccess, 1, "assets 1"},
        {"application/vnd.tavex.dorvo", true, false, AssetraResultSuccess, 0, "assets 0"},
        // No original was fetched in this show.
        {"application/vnd.tavex.dorvo", false, true, AssetraResultSuccess, 1, "assets 1"},
    };
    auto menu = makeMenu();
    for (const auto& c : cases) {
        delegate->calls.clear();
        delegate->takesOriginals = c.takesOriginals;
        prepare(*menu, c.original);
        // Called for its side effect: it notes "Page" as the name, as a real fetch would when the
        // cloud source asks how to download.
        if (c.nameSet) menu->menu()->downloadChoiceFor("application/vnd.tavex.dorvo", "Page.dorvo");
        // Left unset when the row has no count, which the menu must tell apart from an empty
        // array.
        std::optional<TavexAssetraAssetArray> assets;
        if (c.count) {
            assets.emplace();
            for (int i = 0; i < *c.count; ++i) assets->push_back(fileAsset("p" + std::to_string(i)));
        }
        // Called without a show under way. The cancel rows still expect their call, so this path
        // has to answer whatever the show's state.
        menu->menu()->handleAssetSelectionWithAssets(c.result, assets);
        EXPECT_EQ(delegate->calls, std::vector<std::string>{c.call}) << &c - cases;
    }
}

// The values are arbitrary but differ from an empty record, so a field the conversion forgets
// shows up as a mismatch.
TEST_F(FileImportMenuTest, APickedRecordCarriesWhatTheSourceKnew) {
    auto asset = fileAsset("x.jpg");
    asset->setAsset_type("image/jpeg");
    asset->setSv_asset_id("guid-1");
    asset->setFlickr_license(4);
    asset->setGoogle_original_not_found(true);
    const auto record = KPXFileImportMenuAssetFromKitAsset(*asset);
    EXPECT_EQ(record.file_path, asset->file_path());
    EXPECT_EQ(record.asset_type, "image/jpeg");
    EXPECT_EQ(record.sv_asset_id, "guid-1");
    EXPECT_EQ(record.flickr_license, 4);
    EXPECT_TRUE(record.google_original_not_found);
}

// One menu goes through six shows, a pick and a cancel for each of three sources. This also checks
// that the state left by one show does not spoil the next.
TEST_F(FileImportMenuTest, EachSourceGetsItsOptionsAndEveryCompletionOneCall) {
    auto menu = makeMenu();
    struct Case {
        const char* source;
        bool pick;
        const char* call;
    };
    for (const Case& c : {Case{"google", true, "assets 1"}, Case{"google", false, "cancel"},
                          Case{"flickr", true, "assets 1"}, Case{"flickr", false, "cancel"},
                          Case{"cloud", true, "assets 1"}, Case{"cloud", false, "cancel"}}) {
        delegate->calls.clear();
        showOn(*menu);
        const std::string source = c.source;
        const auto& view = menu->menu()->fimView();
        tapButton(source == "google" ? view->googleButton() : source == "flickr" ? view->flickrButton() : view->skyvaultButton());
        // The menu has to be gone before the source is used; the source is then the one thing on
        // the presenting screen.
        EXPECT_FALSE(menu->menu()->isShowing()) << source;
        ui::ViewControllerPtr shown = presenting->presentedViewController();
        ASSERT_TRUE(shown) << source;
        std::optional<TavexAssetraAssetArray> picked;
        // For a cancel the optional stays empty, which makes finish take the cancelling path.
        if (c.pick) picked = TavexAssetraAssetArray{fileAsset("one.png")};
        if (source == "google") {
            EXPECT_EQ(shown, google);
            EXPECT_FALSE(google->options()->allow_multi_selection);
            google->finish(picked);
        } else if (source == "flickr") {
            EXPECT_EQ(shown, flickr);
            flickr->finish(picked);
        } else {
            EXPECT_EQ(shown, cloud);
            EXPECT_FALSE(cloud->options()->allow_multi_selection);
            // The menu was prepared with an empty type set, so the filter works with the default
            // one: it lets the two picture types through and turns plain text away.
            const auto& filter = cloud->options()->file_filter;
            ASSERT_TRUE(filter);
            EXPECT_TRUE(filter("a", "application/vnd.tavex.vellosa", ns::Value()));
            EXPECT_TRUE(filter("a", "image/pjpeg", ns::Value()));
            EXPECT_FALSE(filter("a", "text/plain", ns::Value()));
            cloud->finish(picked);
        }
        // The completion has been answered by now; the step lets the dismissal end, so the checks
        // also see a late second call.
        host.step(1);
        EXPECT_EQ(delegate->calls, std::vector<std::string>{c.call}) << source;
        EXPECT_FALSE(presenting->presentedViewController()) << source;
        EXPECT_FALSE(menu->menu()->showPending());
    }
    // The search sources stay between shows without their spent options; the cloud source is made anew.
    EXPECT_EQ(menu->menu()->googleController(), google);
    // Spent options hold the completion handler of a finished show, so a kept source must not
    // carry them into the next one.
    EXPECT_FALSE(google->options());
    EXPECT_FALSE(menu->menu()->skyvaultController());
    // Two of the six shows used the cloud, and each had a source of its own.
    EXPECT_EQ(cloudMade, 2);
}

TEST_F(FileImportMenuTest, ASourceClosedWithoutItsCompletionEndsTheShowAsCancelled) {
    auto menu = makeMenu();
    showOn(*menu);
    tapButton(menu->menu()->fimView()->googleButton());
    // The completion handler never runs here. The menu has to notice by itself that the show is
    // still pending and answer it.
    menu->menu()->DataSourceShouldBeDismissed(google);
    host.step(1);
    EXPECT_EQ(delegate->calls, std::vector<std::string>{"cancel"});
}

TEST_F(FileImportMenuTest, ASourceThatCannotBeMadeEndsTheShowAsCancelled) {
    // The factory now gives null. The menu closes on the tap as usual, and with nothing to present
    // it must answer at once, since no source will ever do so.
    google.reset();
    auto menu = makeMenu();
    showOn(*menu);
    tapButton(menu->menu()->fimView()->googleButton());
    EXPECT_FALSE(presenting->presentedViewController());
    EXPECT_FALSE(menu->menu()->isShowing());
    EXPECT_EQ(delegate->calls, std::vector<std::string>{"cancel"});
}

TEST_F(FileImportMenuTest, PadPopoverTappedOutsideEndsTheShowOnceAsCancelled) {
    auto menu = makeMenu();
    // The anchor sits in the lower middle of the window, so the tap at (100, 100) falls outside
    // the popover.
    delegate->anchor = cg::Rect(500, 600, 40, 40);
    showOn(*menu);
    const auto& popover = menu->menu()->popOver();
    ASSERT_TRUE(popover);
    EXPECT_TRUE(popover->isPopoverVisible());
    EXPECT_TRUE(menu->menu()->fimView()->isDescendantOfView(popover.get()));
    host.tap(window, {100, 100});
    host.step(1);
    EXPECT_FALSE(menu->menu()->isShowing());
    EXPECT_EQ(delegate->calls, std::vector<std::string>{"cancel"});
    // Shown again, a pick through a source is the show's only call.
    delegate->calls.clear();
    // The second show takes the other way out: the menu closes the popover itself when a source is
    // chosen. That close must not be taken for a tap outside, or "cancel" would come before
    // "assets 1".
    showOn(*menu);
    tapButton(menu->menu()->fimView()->flickrButton());
    flickr->finish(TavexAssetraAssetArray{fileAsset("f.jpg")});
    host.step(1);
    EXPECT_EQ(delegate->calls, std::vector<std::string>{"assets 1"});
}

TEST_F(FileImportMenuTest, DropDownClosedByATapOutsideCancelsAndClosedByTheMenuDoesNot) {
    auto menu = makeMenu();
    showOn(*menu, true);
    const auto& dropDown = menu->menu()->fileDropDown();
    ASSERT_TRUE(dropDown);
    EXPECT_FALSE(menu->menu()->popOver());
    EXPECT_TRUE(menu->menu()->isShowing());
    // The position is the delegate's answer, and the drop-down is laid directly on the presenting
    // view instead of in a popover.
    EXPECT_EQ(dropDown->topRightPosition(), cg::Point(600, 60));
    EXPECT_EQ(dropDown->superview(), presenting->view());
    host.tap(window, {100, 700});
    host.step(1);
    // The order counts: the client first hears that the drop-down closed, then that the show was
    // cancelled.
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"dropDownClosed", "cancel"}));

    delegate->calls.clear();
    showOn(*menu, true);
    tapButton(menu->menu()->fimView()->googleButton());
    // The menu closed the drop-down to open Google, so the client hears of the close but the show
    // stays open until the source ends.
    EXPECT_EQ(delegate->calls, std::vector<std::string>{"dropDownClosed"});
    // An empty pick is a success, so the show ends with "assets 0" and not with a cancellation.
    google->finish(TavexAssetraAssetArray{});
    host.step(1);
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"dropDownClosed", "assets 0"}));
}

TEST_F(FileImportMenuTest, PhoneSheetSlidesInAndItsCancelAndATapAboveItCancelOnce) {
    // Set before the menu is made and prepared, so that it builds the phone's sheet from the
    // start.
    kpx::UIDeviceSetUserInterfaceIdiom(kpx::kUserInterfaceIdiomPhone);
    auto menu = makeMenu();
    prepare(*menu);
    const auto view = menu->menu()->fimView();
    EXPECT_TRUE(view->isHidden());
    // Asked for a drop-down, the phone still shows its sheet.
    menu->showFileImportMenu(true);
    EXPECT_FALSE(menu->menu()->fileDropDown());
    // These checks come before any time passes, so they see what the show call itself has set up,
    // not the state after the slide.
    EXPECT_FALSE(view->isHidden());
    EXPECT_EQ(view->superview(), presenting->view());
    EXPECT_EQ(view->frame(), presenting->view()->bounds());
    EXPECT_EQ(view->borderView()->frame().minY(), 0);
    host.step(1);
    host.tap(window, {500, 50});
    // The delegate hears of the cancellation at the tap, while the sheet is still there 0.1
    // seconds later and leaves the screen only once its slide has ended. Client code must not take
    // the call as a sign that the sheet is gone.
    EXPECT_EQ(delegate->calls, std::vector<std::string>{"cancel"});
    host.step(0.1);
    EXPECT_FALSE(view->isHidden());
    host.step(1);
    EXPECT_TRUE(view->isHidden());
    EXPECT_FALSE(view->superview());

    // The sheet was taken off its superview, so this show also checks that a new prepare and show
    // bring it back.
    delegate->calls.clear();
    showOn(*menu);
    tapButton(menu->menu()->fimView()->cancelButton());
    host.step(1);
    EXPECT_EQ(delegate->calls, std::vector<std::string>{"cancel"});
}

// Preparing again must settle the running show first: the old delegate gets its cancellation and
// the new one hears nothing, neither at once nor after a second, when a late end of the hiding
// could have reached it.
TEST_F(FileImportMenuTest, PreparingWhileShownHidesAtOnceAndEndsThatShow) {
    for (int idiom : {kpx::kUserInterfaceIdiomPad, kpx::kUserInterfaceIdiomPhone}) {
        kpx::UIDeviceSetUserInterfaceIdiom(idiom);
        delegate->calls.clear();
        auto menu = makeMenu();
        showOn(*menu);
        EXPECT_TRUE(menu->menu()->isShowing());
        const auto first = menu->menu()->fimView();
        // Kept in a local variable because the menu holds its delegate weakly; a temporary would
        // be gone before the checks.
        auto next = std::make_shared<RecordingDelegate>();
        menu->prepareMenuFor(presenting, next, false, {}, "");
        EXPECT_FALSE(menu->menu()->isShowing()) << idiom;
        // Checked for the phone alone, where the sheet lies directly on the presenting view. On
        // either device a fresh view replaces the first one.
        EXPECT_FALSE(first->superview() && !first->isHidden() && idiom == kpx::kUserInterfaceIdiomPhone);
        EXPECT_NE(menu->menu()->fimView(), first);
        EXPECT_EQ(delegate->calls, std::vector<std::string>{"cancel"});
        EXPECT_TRUE(next->calls.empty());
        host.step(1);
        EXPECT_TRUE(next->calls.empty());
    }
}

TEST_F(FileImportMenuTest, RotationRelaysAShownMenuAndLeavesAHiddenOneAlone) {
    auto menu = makeMenu();
    prepare(*menu);
    // A prepared menu that is not showing must not be brought up by a rotation.
    menu->willAnimateRotation();
    EXPECT_FALSE(menu->menu()->popOver());
    EXPECT_FALSE(menu->menu()->isShowing());
    menu->showFileImportMenu(false);
    // Moved after the menu was shown, as a rotation would move it. The popover's frame can change
    // only if the menu asks the delegate for the anchor again.
    delegate->anchor = cg::Rect(300, 300, 40, 40);
    // A copy, not a reference, because laying the menu out again may move or replace the popover.
    const cg::Rect before = menu->menu()->popOver()->frame();
    menu->willAnimateRotation();
    EXPECT_TRUE(menu->menu()->isShowing());
    EXPECT_NE(menu->menu()->popOver()->frame(), before);
    // Whatever the rotation closes and opens again is still the same show, so the delegate gets no
    // call.
    EXPECT_TRUE(delegate->calls.empty());
}

// The title and the entry are added after prepare, because prepare builds a new view and would
// drop earlier additions. They come before show so that the first layout includes them.
TEST_F(FileImportMenuTest, ACustomEntryReportsItsTagAndEndsTheShow) {
    auto menu = makeMenu();
    prepare(*menu);
    menu->setTitle("Select photo");
    menu->addCustomOptionWithLabel(7, "$$$/Test/Custom=From a Friend");
    menu->showFileImportMenu(false);
    host.step(1);
    EXPECT_EQ(menu->menu()->fimView()->titleView()->text(), "Select photo");
    std::shared_ptr<ui::Button> custom;
    // The custom entry has no accessor of its own, so it is found among the content's subviews by
    // its tag, 7.
    for (const auto& v : menu->menu()->fimView()->contentView()->subviews())
        if (auto b = std::dynamic_pointer_cast<ui::Button>(v); b && b->tag() == 7) custom = b;
    ASSERT_TRUE(custom);
    // The label is a localizable string; with no translation for its key, the text after the
    // equals sign is shown.
    EXPECT_EQ(custom->titleForState(ui::ControlStateNormal), "From a Friend");
    tapButton(custom);
    // The custom call is itself the end of the show, so no cancellation may follow it.
    EXPECT_EQ(delegate->calls, std::vector<std::string>{"custom 7"});
    EXPECT_FALSE(menu->menu()->isShowing());
}

TEST_F(FileImportMenuTest, DismissingTheMenuEndsTheShowAsCancelled) {
    auto menu = makeMenu();
    showOn(*menu);
    // The client's own close is answered too, so a client can do its tidying up in one place, the
    // cancel call.
    menu->dismissFileImportMenu();
    host.step(1);
    EXPECT_FALSE(menu->menu()->isShowing());
    EXPECT_EQ(delegate->calls, std::vector<std::string>{"cancel"});
}

// Asks the options block the way the cloud source would, once per asset. The original is asked for
// last, after the JPEG and the PNG have been shown to leave no name behind.
TEST_F(FileImportMenuTest, TheCloudSourcesDownloadOptionsFollowTheMenusRules) {
    auto menu = makeMenu();
    delegate->takesOriginals = true;
    showOn(*menu, false, "application/vnd.tavex.dorvo");
    tapButton(menu->menu()->fimView()->skyvaultButton());
    ASSERT_TRUE(cloud);
    const auto& block = cloud->options()->download_options;
    ASSERT_TRUE(block);
    auto ask = [&](const char* name, const char* type) {
        return block(TavexAssetraSVBAsset::initWithNameMeta_dataTypeWidthHeightAspect_ratio(name, ns::Value(), type, 0, 0, 0));
    };
    auto jpeg = ask("photo.jpg", "image/jpeg");
    EXPECT_EQ(jpeg->type, 1);
    EXPECT_EQ(jpeg->preferredLongestEdge, 1200u);
    EXPECT_EQ(ask("shot.png", "image/png")->type, 2);
    EXPECT_FALSE(menu->menu()->originalAssetName());
    auto page = ask("Garden Sketch.dorvo", "application/vnd.tavex.dorvo");
    EXPECT_EQ(page->type, 0);
    EXPECT_EQ(menu->menu()->originalAssetName(), "Garden Sketch");
    // The fetched original reaches the organizer as an original with its name.
    auto fetched = fileAsset("guid.dorvo");
    fetched->setAsset_type("application/vnd.tavex.dorvo");
    cloud->finish(TavexAssetraAssetArray{fetched});
    host.step(1);
    // The name comes from the one noted at the download question, "Garden Sketch", and not from
    // the fetched file, which is called guid.dorvo.
    EXPECT_EQ(delegate->calls, std::vector<std::string>{"original Garden Sketch"});
    EXPECT_EQ(delegate->assets[0].asset_type, "application/vnd.tavex.dorvo");
}

TEST_F(FileImportMenuTest, WithMultipleSelectionThePhotoLibraryIsTheKitsOwnSource) {
    auto menu = makeMenu();
    menu->prepareMenuFor(presenting, delegate, true, {}, "");
    menu->showFileImportMenu(false);
    host.step(1);
    tapButton(menu->menu()->fimView()->photoLibraryButton());
    // The framework's picker is for a single photo, so it must not have been opened on the way.
    EXPECT_FALSE(KPXImagePicker::instance());
    ASSERT_EQ(presenting->presentedViewController(), cameraRoll);
    EXPECT_TRUE(cameraRoll->options()->allow_multi_selection);
    cameraRoll->finish(TavexAssetraAssetArray{fileAsset("1.png"), fileAsset("2.png")});
    host.step(1);
    EXPECT_EQ(delegate->calls, std::vector<std::string>{"assets 2"});
    EXPECT_EQ(menu->menu()->cameraRollController(), cameraRoll);
}

// The camera screen never asks to be dismissed, so the menu has to take it down when the
// completion arrives. The test calls the handler directly and then expects the screen gone and the
// options released.
TEST_F(FileImportMenuTest, WithACameraItsPhotoIsSavedDeliveredAndItsScreenTakenDown) {
    cameraHere = true;
    auto menu = makeMenu();
    showOn(*menu);
    tapButton(menu->menu()->fimView()->cameraButton());
    ASSERT_EQ(presenting->presentedViewController(), camera);
    EXPECT_TRUE(camera->options()->save_to_camera_roll);
    assetra::mui::Session::InvokeCompletionHandler(camera->options()->completion_handler(), fileAsset("photo.png"));
    host.step(1);
    EXPECT_EQ(delegate->calls, std::vector<std::string>{"assets 1"});
    EXPECT_FALSE(presenting->presentedViewController());
    EXPECT_FALSE(camera->options());

    // A machine whose camera screen cannot be made: nothing shows and the show ends as cancelled.
    delegate->calls.clear();
    camera.reset();
    // A new menu, since the first one may still hold the camera screen it was given.
    auto other = makeMenu();
    showOn(*other);
    tapButton(other->menu()->fimView()->cameraButton());
    EXPECT_FALSE(presenting->presentedViewController());
    EXPECT_EQ(delegate->calls, std::vector<std::string>{"cancel"});
}

// The application as the framework's delegate makes it: its navigation controller holds the screen that
// presents the menu's sources.
class ScreenAppDelegate : public KPXNavigationApplicationDelegate {
public:
    std::shared_ptr<KPXAllStrings> hostStrings() override { return std::make_shared<kpx::testing::TestHostStrings>(); }
    ui::ViewControllerPtr createRootController() override { return screen; }
    ui::ViewControllerPtr screen = std::make_shared<ui::ViewController>();
};

// Closing the cloud source looks at what the application's navigation controller shows, so this
// test needs an application delegate that has launched, with the presenting screen inside its
// navigation controller.
TEST_F(FileImportMenuTest, LeavingTheSignInClosesAShownCloudSourceAndTheShowEndsCancelled) {
    auto app = ui::Application::sharedApplication();
    auto appDelegate = std::make_shared<ScreenAppDelegate>();
    app->setDelegate(appDelegate);
    appDelegate->applicationDidFinishLaunchingWithOptions(*app, {});
    host.step(1);
    auto menu = makeMenu();
    menu->prepareMenuFor(appDelegate->screen, delegate, false, {}, "");
    // Not on screen: nothing happens.
    menu->dismissSkyvaultFilePicker();
    menu->showFileImportMenu(false);
    // The source is opened by a direct call and not by a tap, because tapButton works in the
    // fixture's window and this screen belongs to the application delegate's.
    menu->menu()->showSkyvaultFilePicker();
    host.step(1);
    ASSERT_TRUE(cloud);
    EXPECT_EQ(appDelegate->screen->presentedViewController(), cloud);
    menu->dismissSkyvaultFilePicker();
    host.step(1);
    EXPECT_FALSE(appDelegate->screen->presentedViewController());
    EXPECT_FALSE(menu->menu()->skyvaultController());
    EXPECT_EQ(delegate->calls, std::vector<std::string>{"cancel"});
    // Another source on screen stays.
    delegate->calls.clear();
    menu->showFileImportMenu(false);
    menu->menu()->showGoogleFilePicker();
    host.step(1);
    // Google is the visible source now, so the call must neither close it nor end its show. The
    // finish below then gives the show its one answer.
    menu->dismissSkyvaultFilePicker();
    EXPECT_EQ(appDelegate->screen->presentedViewController(), google);
    EXPECT_TRUE(delegate->calls.empty());
    google->finish(std::nullopt);
    host.step(1);
    EXPECT_EQ(delegate->calls, std::vector<std::string>{"cancel"});
    // The application is shared by the whole process; without this, later tests would find this
    // test's delegate.
    app->setDelegate(nullptr);
}

// The framework's image picker, for one photo from the library.
class ImagePickerPathTest : public FileImportMenuTest {
protected:
    // Opens the menu, taps the photo library button and returns the picker, or null if the
    // framework's picker did not come up. Callers have to check the result before using it.
    std::shared_ptr<ui::ImagePickerController> openPicker(KPXFileImportMenuImpl& menu) {
        showOn(menu);
        tapButton(menu.menu()->fimView()->photoLibraryButton());
        auto presenter = std::dynamic_pointer_cast<KPXPopoverImagePickerImpl>(KPXImagePicker::instance());
        return presenter ? presenter->currentPicker() : nullptr;
    }
};

TEST_F(ImagePickerPathTest, APickedPictureArrivesAsOneRecord) {
    auto menu = makeMenu();
    delegate->anchor = cg::Rect(200, 600, 40, 40);
    auto picker = openPicker(*menu);
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->sourceType(), ui::ImagePickerControllerSourceType::PhotoLibrary);
    // The menu is closed by now while its show is still pending; the picker's delegate call below
    // is what ends it.
    EXPECT_FALSE(menu->menu()->isShowing());
    ui::ImagePickerMediaInfo info;
    // A blank picture of 4 by 3 pixels will do, since the test compares the image object and not
    // its contents.
    info.originalImage = std::make_shared<ui::Image>(cg::BitmapContext::create(4, 3, cg::PixelFormat::RGBAPremultiplied)->makeImage());
    picker->pickerDelegate().lock()->imagePickerControllerDidFinishPickingMediaWithInfo(*picker, info);
    host.step(1);
    EXPECT_EQ(delegate->calls, std::vector<std::string>{"assets 1"});
    ASSERT_EQ(delegate->assets.size(), 1u);
    EXPECT_EQ(delegate->assets[0].image, info.originalImage);
    // A picked picture comes without a type, so the record carries the image itself and leaves
    // this field empty.
    EXPECT_EQ(delegate->assets[0].asset_type, "");
    EXPECT_FALSE(KPXImagePicker::instance());
}

// Way 0 cancels in the picker, way 1 closes its popover from outside, and way 2 finishes with no
// picture in the info. They reach the menu by different routes, yet each must give one
// cancellation and leave no picker instance behind.
TEST_F(ImagePickerPathTest, CancelledClosedOutsideOrEmptyTheShowEndsOnceAsCancelled) {
    for (int way = 0; way < 3; ++way) {
        delegate->calls.clear();
        // A fresh menu for each way, so that nothing pending from the last one can hide a missing
        // call.
        auto menu = makeMenu();
        auto picker = openPicker(*menu);
        ASSERT_TRUE(picker);
        auto presenter = std::dynamic_pointer_cast<KPXPopoverImagePickerImpl>(KPXImagePicker::instance());
        if (way == 0) picker->cancel();
        if (way == 1) presenter->popoverControllerDidDismissPopover(*presenter->currentPopover());
        if (way == 2) picker->pickerDelegate().lock()->imagePickerControllerDidFinishPickingMediaWithInfo(*picker, {});
        host.step(1);
        EXPECT_EQ(delegate->calls, std::vector<std::string>{"cancel"}) << way;
        EXPECT_FALSE(KPXImagePicker::instance()) << way;
    }
}

TEST_F(FileImportMenuTest, SetUpInstallsTheKitsSettingsOnceAndATokenBridgeEveryTime) {
    // Set up before prepare, which reads the download directory from the shared model.
    auto model = std::make_shared<KPXModel>();
    model->setAccountData(std::make_shared<KPXAccountModel>());
    model->setFilePickerDownloadDirectory("/tmp/dorvo-test/file_picker_download");
    KPXModel::setInstance(model);
    kpx::UIDeviceSetUserInterfaceIdiom(kpx::kUserInterfaceIdiomPhone);
    auto& session = assetra::mui::Session::Acquire();
    auto menu = makeMenu();
    prepare(*menu);
    const auto firstBridge = session.GetQISInterface();
    EXPECT_TRUE(std::dynamic_pointer_cast<TavexAssetraAccountTokenBridge>(firstBridge));
    EXPECT_EQ(session.GetDownloadLocation(), ui::fileURLWithPath("/tmp/dorvo-test/file_picker_download"));
    // On a phone the kit is limited to the two upright orientations, two flags that together make
    // 3.
    EXPECT_EQ(session.GetValidInterfaceOrientations(), 3u);
    EXPECT_EQ(session.GetLocalization().TranslateZString("$$$/Test/Key=Translated"), "Translated");
    prepare(*menu);
    // The first bridge is still held by the local variable, so a new one cannot happen to get the
    // same address and the comparison is reliable.
    EXPECT_NE(session.GetQISInterface(), firstBridge);
    // The model and the kit's orientations are process-wide, so both are put back for the tests
    // that follow.
    KPXModel::setInstance(nullptr);
    AssetraChangeValidInterfaceOrientations(AssetraInterfaceOrientationAll);
}

}  // namespace
}  // namespace file_import_menu_testing
