/*
 * Checks the tool constants and the two settings records, stroke and paint bucket, through their
 * setters, dictionaries and change notices. The stroke tests share one sample record and one
 * field-by-field comparison, so a round trip, a partial read and a copy are all judged by the same
 * rule. The two records treat bad input differently: stroke values are pulled to the nearest
 * limit, while a paint bucket keeps its old opacity when a dictionary offers one outside the
 * limits.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "app/Classes/base/app_constants.h"
#include "app/Classes/model/paint_bucket_settings_data.h"
#include "app/Classes/model/stroke_settings_data.h"
#include "platform/foundation/key_value_observing.h"

namespace {

TEST(AppConstants, ToolIdentifiersAndLimits) {
    EXPECT_EQ(kBrush1, "brush1");
    EXPECT_EQ(kPaintBucket, "paintBucket");
    EXPECT_EQ(kColorCapture, "colorCapture");
    EXPECT_EQ(kBrushToolTypeMarker, "marker");
    // The comparisons are exact, so the limit has to be the float nearest 1/120. The clamp test
    // relies on the same value when it expects 1.0f / 120.
    EXPECT_EQ(kMinBrushYScale, 0.0083333338f);
    EXPECT_NE(kMinBrushYScale, 0.01f);
    EXPECT_EQ(kMinBrushOpacity, 0.0099999998f);
    EXPECT_EQ(kMaxBrushSize, 60.0f);
}

// Runs each setter and getter pair from a table, so a new limit needs only a new row.
TEST(StrokeSettingsData, SettersClamp) {
    struct Case {
        std::function<void(StrokeSettingsData&, float)> set;
        std::function<float(const StrokeSettingsData&)> get;
        float in;
        float out;
    };
    auto opacity = [](StrokeSettingsData& r, float v) { r.setOpacity(v); };
    auto getOpacity = [](const StrokeSettingsData& r) { return r.opacity(); };
    auto angle = [](StrokeSettingsData& r, float v) { r.setBrushAngle(v); };
    auto getAngle = [](const StrokeSettingsData& r) { return r.brushAngle(); };
    auto yScale = [](StrokeSettingsData& r, float v) { r.setBrushYScale(v); };
    auto getYScale = [](const StrokeSettingsData& r) { return r.brushYScale(); };
    auto size = [](StrokeSettingsData& r, float v) { r.setBrushSize(v); };
    auto getSize = [](const StrokeSettingsData& r) { return r.brushSize(); };
    auto taper = [](StrokeSettingsData& r, float v) { r.setTaperLength(v); };
    auto getTaper = [](const StrokeSettingsData& r) { return r.taperLength(); };
    auto fidelity = [](StrokeSettingsData& r, float v) { r.setFidelity(v); };
    auto getFidelity = [](const StrokeSettingsData& r) { return r.fidelity(); };
    // Values beyond a limit land on it. An angle of 270 gives 180 and is not wrapped round to -90.
    // NaN compares false with everything, so its result depends on how the clamp is written, and
    // the expected opacity is the upper limit, 1.
    const Case cases[] = {
        {opacity, getOpacity, 0, 0.01f},      {opacity, getOpacity, 1.5f, 1},      {opacity, getOpacity, 0.5f, 0.5f},
        {opacity, getOpacity, NAN, 1},        {angle, getAngle, 270, 180},         {angle, getAngle, -300, -180},
        {yScale, getYScale, 0, 1.0f / 120},   {size, getSize, 0.1f, 0.5f},         {size, getSize, 99, 60},
        {taper, getTaper, -1, 0},             {taper, getTaper, 2, 1},             {fidelity, getFidelity, 0.25f, 0.25f},
    };
    for (const auto& c : cases) {
        // A fresh record for each row keeps a value from an earlier row from passing as the
        // result.
        StrokeSettingsData record;
        c.set(record, c.in);
        EXPECT_EQ(c.get(record), c.out) << c.in;
    }
}

// The setter keeps an unknown code as it is, and the conversion happens at the dictionary
// boundary: 3 reads back as 3 but is written out as 0.
TEST(StrokeSettingsData, VelocityTypes) {
    StrokeSettingsData record;
    record.setVelocityType(3);
    EXPECT_EQ(record.velocityType(), 3);
    EXPECT_EQ(record.toDictionary().at("velocityType").integerValue(), 0);
    // Only 0, 1 and 2 survive conversion, in either direction; 3 and -1 both become 0.
    for (auto [in, out] : {std::pair{3, 0}, {-1, 0}, {0, 0}, {1, 1}, {2, 2}}) {
        StrokeSettingsData fresh;
        fresh.fromDictionary(ns::Value(ns::Dictionary{{"velocityType", in}}));
        EXPECT_EQ(fresh.velocityType(), out) << in;
        EXPECT_EQ(StrokeSettingsData::velocityTypeFromNSInteger(in), out);
        EXPECT_EQ(StrokeSettingsData::NSIntegerFromVelocityType(in), out);
    }
}

// Every number lies inside its limits, so clamping can't alter it. Each call builds a new record
// with its own colour object.
StrokeSettingsDataPtr sampleRecord() {
    auto record = std::make_shared<StrokeSettingsData>();
    record->setBrushType(kBrushToolTypePen);
    record->setColor(KPXColorValue::colorWithRedGreenBlue(0.2f, 0.4f, 0.6f));
    record->setOpacity(0.75f);
    record->setTaperLength(0.3f);
    record->setFidelity(0.5f);
    record->setVelocityType(2);
    record->setBrushSize(12.5f);
    record->setBrushYScale(0.25f);
    record->setBrushAngle(-45);
    return record;
}

// Compares colours by space and first three components, not by pointer, so records with separate
// but equal colours match. A field added to the record has to be added here too.
void expectSameFields(const StrokeSettingsData& a, const StrokeSettingsData& b) {
    EXPECT_EQ(a.brushType(), b.brushType());
    EXPECT_EQ(a.opacity(), b.opacity());
    EXPECT_EQ(a.taperLength(), b.taperLength());
    EXPECT_EQ(a.fidelity(), b.fidelity());
    EXPECT_EQ(a.velocityType(), b.velocityType());
    EXPECT_EQ(a.brushSize(), b.brushSize());
    EXPECT_EQ(a.brushYScale(), b.brushYScale());
    EXPECT_EQ(a.brushAngle(), b.brushAngle());
    // A failed ASSERT leaves this helper before the null colour is used, but the calling test
    // carries on.
    ASSERT_TRUE(a.color() && b.color());
    EXPECT_EQ(a.color()->colorSpace(), b.color()->colorSpace());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(a.color()->component(i), b.color()->component(i));
}

TEST(StrokeSettingsData, DictionaryRoundTrip) {
    auto record = sampleRecord();
    const ns::Dictionary d = record->toDictionary();
    // One entry for each of the nine fields the sample sets, so this count changes when a field is
    // added to the dictionary.
    EXPECT_EQ(d.size(), 9u);
    EXPECT_EQ(d.at("brushType"), ns::Value("pen"));
    EXPECT_EQ(d.at("color")["cSpace"]["colorSpace"].stringValue(), "RGB");
    StrokeSettingsData fresh;
    fresh.fromDictionary(ns::Value(d));
    expectSameFields(*record, fresh);
}

TEST(StrokeSettingsData, FromDictionaryChangesOnlyWhatIsThereAndClamps) {
    auto record = sampleRecord();
    // Held so that the check below can tell an untouched colour from a rebuilt equal one.
    const auto colour = record->color();
    record->fromDictionary(ns::Value(ns::Dictionary{}));
    expectSameFields(*record, *sampleRecord());

    // Opacity 7 is cut to 1. The size arrives as text, is read as 0.1 and is then raised to 0.5,
    // so conversion comes before clamping.
    record->fromDictionary(ns::Value(ns::Dictionary{
        {"opacity", 7}, {"brushSize", "0.1"}, {"color", ns::Dictionary{{"component1", 1}, {"cSpace", ns::Dictionary{{"colorSpace", "RGB"}}}}},
    }));
    EXPECT_EQ(record->opacity(), 1);
    EXPECT_EQ(record->brushSize(), 0.5f);
    EXPECT_EQ(record->color(), colour);  // a colour missing components leaves the colour as it was
    EXPECT_EQ(record->brushAngle(), -45);
}

TEST(StrokeSettingsData, CopySettingsSharesTheColour) {
    auto source = sampleRecord();
    auto target = std::make_shared<StrokeSettingsData>();
    target->copySettingsFrom(source);
    expectSameFields(*source, *target);
    EXPECT_EQ(source->color(), target->color());

    // 3 differs from the copied 12.5, so a self-copy or a null source that reset or recopied the
    // field would show.
    target->setBrushSize(3);
    target->copySettingsFrom(target);
    target->copySettingsFrom(nullptr);
    EXPECT_EQ(target->brushSize(), 3);
}

// Observers hear about assignments, not differences, so code listening to a record must expect
// notices that carry the old value again.
TEST(StrokeSettingsData, EverySetterAnnouncesEvenWithoutAChange) {
    auto record = sampleRecord();
    std::vector<std::string> changed;
    std::vector<ns::ObserverToken> tokens;
    for (const char* key : {"brushType", "color", "opacity", "taperLength", "fidelity", "velocityType", "brushSize",
                            "brushYScale", "brushAngle"}) {
        // The callback refers to the list of changes, which is declared before the tokens and
        // therefore destroyed after them.
        tokens.push_back(ns::observeKeyPath(record, key, ns::NSKeyValueObservingOptionNew,
                                            [&changed, key](const ns::KeyValueChange&) { changed.push_back(key); }));
    }
    // The source holds equal values, yet nine notices arrive, which shows that the copy announces
    // each field.
    record->copySettingsFrom(sampleRecord());
    EXPECT_EQ(changed.size(), 9u);
    changed.clear();
    record->setOpacity(record->opacity());
    EXPECT_EQ(changed, std::vector<std::string>{"opacity"});
    EXPECT_EQ(record->valueForKey("brushSize").realValue(), 12.5);
}

// The limits themselves count as inside: 0.01 and 1 are taken, while 0 and 1.2 leave the earlier
// 0.4 in place.
TEST(PaintBucketSettingsData, OpacityOutsideTheLimitsIsIgnored) {
    const std::pair<double, float> cases[] = {{0, 0.4f}, {1.2, 0.4f}, {0.5, 0.5f}, {0.01, 0.01f}, {1, 1}};
    for (const auto& [stored, expected] : cases) {
        PaintBucketSettingsData bucket;
        // 0.4 appears in no row as a stored value, so the result shows whether the dictionary was
        // used or ignored.
        bucket.setOpacity(0.4f);
        bucket.fromDictionary(ns::Value(ns::Dictionary{{"opacity", stored}}));
        EXPECT_EQ(bucket.opacity(), expected) << stored;
    }
    PaintBucketSettingsData bucket;
    bucket.setOpacity(5);  // the setter itself stores anything
    EXPECT_EQ(bucket.opacity(), 5);
}

// A new bucket has no colour and opacity 0, a value that reading from a dictionary would ignore,
// so both are set before the trip.
TEST(PaintBucketSettingsData, DictionaryRoundTrip) {
    PaintBucketSettingsData bucket;
    EXPECT_EQ(bucket.color(), nullptr);
    EXPECT_EQ(bucket.opacity(), 0);
    bucket.setColor(KPXColorValue::colorWithHueSaturationBrightness(0.1f, 0.2f, 0.3f));
    bucket.setOpacity(0.8f);
    PaintBucketSettingsData copy;
    copy.fromDictionary(ns::Value(bucket.toDictionary()));
    EXPECT_EQ(copy.opacity(), 0.8f);
    ASSERT_TRUE(copy.color());
    // The colour comes back in its own HSB space and is not converted to RGB on the way.
    EXPECT_EQ(copy.color()->colorSpace(), KPXColorSpace::defaultHSB());
    EXPECT_EQ(copy.color()->component(2), 0.3f);

    // An incomplete colour is dropped as a whole: the brightness stays 0.3 and the colour does not
    // become null.
    copy.fromDictionary(ns::Value(ns::Dictionary{{"color", ns::Dictionary{{"component1", 1}}}}));
    EXPECT_EQ(copy.color()->component(2), 0.3f);
}

}  // namespace
