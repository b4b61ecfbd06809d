/*
 * Checks the life of a Model on a real store in the documents directory: creation, installation as
 * the class-wide instance, change announcements, saving and reopening. The fixture opens one
 * storage per test and each test builds its model on it. Tests that observe changes also install
 * the model, because the watched key paths start at the class object and run through its instance.
 * The instance, the stylus manager and the user defaults outlive a single test, so the fixture
 * resets them.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "app/Classes/base/app_constants.h"
#include "app/Classes/model/model.h"
#include "app/Classes/model/tests/package_files.h"
#include "framework/Classes/iosplus/kpx_file_functions.h"
#include "platform/foundation/key_value_observing.h"
#include "platform/foundation/user_defaults.h"
#include "shared/stylus/Classes/sty_stylus_manager.h"

namespace {

class ModelTest : public ::testing::Test {
protected:
    // The documents folder has to exist before the storage is opened in it, so the directory is
    // created first.
    void SetUp() override {
        ns::UserDefaults::resetStandardUserDefaults();
        STYStylusManager::resetInstanceForTesting();
        std::filesystem::create_directories(kpx::NSDocumentsDirectory());
        storage = ModelStorage::createStorageAtPath(kpx::NSDocumentsDirectory());
    }
    void TearDown() override {
        // Drops the class-wide reference, so the next test does not start with this test's model
        // installed.
        Model::setInstance(nullptr);
        STYStylusManager::resetInstanceForTesting();
        ns::UserDefaults::resetStandardUserDefaults();
    }

    // Counts the announcements of one key path rooted at the class.
    struct Watch {
        int count = 0;
        ns::ObserverToken token;
    };
    // The callback keeps the raw address of the counter, so the Watch lives on the heap, where
    // handing over the unique_ptr does not move it. Hold on to the result for as long as changes
    // are to be counted.
    std::unique_ptr<Watch> watch(const std::string& keyPath) {
        auto w = std::make_unique<Watch>();
        Watch* raw = w.get();
        w->token = ns::observeKeyPath(Model::classObject(), keyPath, 0, [raw](const ns::KeyValueChange&) { ++raw->count; });
        return w;
    }

    ModelStoragePtr storage;
};

TEST_F(ModelTest, InstanceIsAnnouncedOnlyOnARealChange) {
    int prior = 0, after = 0;
    auto token = ns::observeKeyPath(Model::classObject(), "instance", ns::NSKeyValueObservingOptionPrior,
                                    [&](const ns::KeyValueChange& change) { ++(change.isPrior ? prior : after); });
    auto model = Model::createWithStorage(storage);
    ASSERT_TRUE(model);
    Model::setInstance(model);
    EXPECT_EQ(prior, 1);
    EXPECT_EQ(after, 1);
    // Setting the same model again is no change, so the counts stay at 1 until the null below
    // raises both to 2.
    Model::setInstance(model);
    EXPECT_EQ(after, 1);
    Model::setInstance(nullptr);
    EXPECT_EQ(prior, 2);
    EXPECT_EQ(after, 2);
    EXPECT_EQ(Model::instance(), nullptr);
}

TEST_F(ModelTest, ANewModelHoldsStoreToolStateAndThemesButNoPage) {
    // The error starts out non-null on purpose: the check below then proves that a successful
    // creation resets it.
    ns::ErrorPtr error = ns::Error::make("x", 1);
    auto model = Model::createWithStorage(storage, &error);
    EXPECT_EQ(error, nullptr);
    EXPECT_EQ(model->storage(), storage);
    ASSERT_TRUE(model->appData());
    EXPECT_EQ(model->appData()->settings(), storage->settings());
    ASSERT_TRUE(model->colorThemes());
    EXPECT_EQ(model->sketchEditingState(), nullptr);
    EXPECT_EQ(model->sketchBeingEdited(), nullptr);
    EXPECT_EQ(model->documentBeingEdited(), nullptr);
}

TEST_F(ModelTest, EveryWatchedKeyPathAnnouncesItsChangesAcrossReplacements) {
    Model::setInstance(Model::createWithStorage(storage));
    auto model = Model::instance();
    auto tool = watch("instance.appData.toolSelected");
    auto size = watch("instance.appData.activeBrushSettings.brushSize");
    auto slotColor = watch("instance.appData.brush3Settings.color");
    auto bucket = watch("instance.appData.paintBucketSettings.opacity");
    auto eraser = watch("instance.appData.eraserSize");
    auto upsell = watch("instance.appData.hasViewedUpsellPage");
    auto themes = watch("instance.colorThemes.changeCount");
    auto editing = watch("instance.sketchEditingState");

    model->appData()->setToolSelected(kEraser);
    model->appData()->activeBrushSettings()->setBrushSize(20);
    model->appData()->brush3Settings()->setColor(KPXColorValue::colorWithRedGreenBlue(0, 1, 0));
    model->appData()->paintBucketSettings()->setOpacity(0.5f);
    model->appData()->setEraserSize(12);
    model->appData()->setHasViewedUpsellPage(true);
    model->colorThemes()->addTheme();
    for (auto* w : {tool.get(), size.get(), slotColor.get(), bucket.get(), eraser.get(), upsell.get(), themes.get()})
        EXPECT_EQ(w->count, 1);
    // None of the seven changes above touches the edit state, so its watch stays silent.
    EXPECT_EQ(editing->count, 0);

    // A replaced object along the path is re-bound: the new one reports, the old one no longer does.
    auto oldActive = model->appData()->activeBrushSettings();
    // The replacement itself counts as a change of brushSize and takes the count from 1 to 2. The
    // old settings then add nothing, and the new ones take it to 3.
    model->appData()->setActiveBrushSettings(model->appData()->brush2Settings());
    EXPECT_EQ(size->count, 2);
    oldActive->setBrushSize(30);
    EXPECT_EQ(size->count, 2);
    model->appData()->brush2Settings()->setBrushSize(31);
    EXPECT_EQ(size->count, 3);

    auto oldThemes = model->colorThemes();
    // Same rule one level higher on the path: swapping the themes object counts once, and from
    // then on only the new object's changeCount is heard.
    model->setColorThemes(std::make_shared<ColorThemes>(storage));
    EXPECT_EQ(themes->count, 2);
    oldThemes->addTheme();
    EXPECT_EQ(themes->count, 2);
    model->colorThemes()->addTheme();
    EXPECT_EQ(themes->count, 3);

    // A new model announces every path once more.
    Model::setInstance(Model::createWithStorage(storage));
    EXPECT_EQ(tool->count, 2);
    // The variable still refers to the replaced model, which is no longer on the watched path, so
    // the count stays at 2.
    model->appData()->setToolSelected(kBrush1);
    EXPECT_EQ(tool->count, 2);
}

TEST_F(ModelTest, TheEditStateReadsNilOnceThePageIsReleased) {
    auto model = Model::createWithStorage(storage);
    Model::setInstance(model);
    auto editing = watch("instance.sketchEditingState");
    auto page = PageInstance::fetchPageAtPath(package_testing::freshFolder("page"), nullptr);
    ASSERT_TRUE(page);
    model->setSketchBeingEdited(page);
    model->setSketchEditingState(page->editState());
    EXPECT_EQ(editing->count, 1);
    EXPECT_EQ(model->sketchEditingState(), page->editState());
    // The page is held both by the model and by the local pointer. Both must let go before
    // sketchEditingState reads null, which shows that the model does not keep the edit state alive
    // itself.
    model->setSketchBeingEdited(nullptr);
    page.reset();
    EXPECT_EQ(model->sketchEditingState(), nullptr);
}

TEST_F(ModelTest, SaveWritesTheToolStateAndTheStore) {
    auto model = Model::createWithStorage(storage);
    model->appData()->setEraserSize(21);
    model->colorThemes()->addTheme();
    EXPECT_EQ(model->save(), nullptr);
    // Saving without changes is a success too and gives no error.
    EXPECT_EQ(model->save(), nullptr);  // nothing changed

    // A second storage on the same folder has to find the values through what was saved, not
    // through the objects of the first model.
    auto reopened = ModelStorage::createStorageAtPath(kpx::NSDocumentsDirectory());
    auto again = Model::createWithStorage(reopened);
    EXPECT_FLOAT_EQ(again->appData()->eraserSize(), 21.0f);
    EXPECT_EQ(again->colorThemes()->numberOfThemes(), 1);
}

TEST_F(ModelTest, ALegacyToolbarRecordIsTakenOverAndDeleted) {
    auto record = storage->context()->insertNewObjectForEntityForName("AppData");
    record->setValueForKey("toolbarPosition", ns::Variant(1));
    // The record is saved first, so the new model meets it as existing data in the store.
    ASSERT_EQ(storage->save(), nullptr);

    auto model = Model::createWithStorage(storage);
    EXPECT_EQ(model->appData()->toolbarPosition(), 1);
    // The value 1 is already taken over when the model is created; the record's removal is checked
    // after this save.
    ASSERT_EQ(model->save(), nullptr);
    auto left = storage->context()->executeFetchRequest(store::FetchRequest("AppData"), nullptr);
    ASSERT_TRUE(left);
    EXPECT_TRUE(left->empty());
}

}  // namespace
