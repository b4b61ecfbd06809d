/*
 * Runs a synchronisation as a chain of steps that share error_: deletes and adds drain their
 * queues, the fetch gathers raw pages in fetchedThemes_, and parsing turns those into themesList_.
 * Service completions write to error_ or to locals of the step that made the call, which works
 * because they have run when the call returns. The steps before endSync check for cancellation and
 * an earlier error themselves, so main can call them without conditions.
 */
#include "themes/client/tintra_sync_themes_operation.h"

#include <chrono>
#include <limits>
#include <thread>

#include "platform/foundation/run_loop.h"
#include "platform/foundation/timestamp_reader.h"

namespace {

constexpr const char* kCreationDateUnreadable = "Theme creation date could not be parsed";
constexpr const char* kColorValuesUnreadable = "Theme color values could not be parsed";
constexpr const char* kNewThemeIDUnreadable = "The new theme's id could not be read";
constexpr const char* kPageUnreadable = "The theme list could not be read";

// Three (or for "cmyk" four) numbers, read as floats; nothing when the array is shorter or holds anything else.
std::optional<std::vector<float>> swatchValues(const ns::Value& values, std::size_t count) {
    // The count is a minimum: an "rgb" swatch with four entries passes on its first three, and the
    // fourth is not looked at.
    if (!values.isArray() || values.arrayValue().size() < count) return std::nullopt;
    std::vector<float> out;
    for (std::size_t i = 0; i < count; ++i) {
        const ns::Value& v = values.arrayValue()[i];
        if (!v.isInteger() && !v.isReal()) return std::nullopt;
        out.push_back(static_cast<float>(v.realValue()));
    }
    return out;
}

}  // namespace

// The service takes these strings in the opposite order, server first and token last. All three
// have the same type, so a swap would still compile.
TintraSyncThemesOperation::TintraSyncThemesOperation(const std::string& token, const std::string& appKey,
                                                     const std::string& server,
                                                     std::weak_ptr<TintraSyncThemesDelegate> delegate)
    : delegate_(std::move(delegate)), tintraService_(server, appKey, token),
      pauseBetweenAdds_([] { std::this_thread::sleep_for(std::chrono::seconds(1)); }) {
    // A cancelled synchronisation (a newer request, the application quitting) leaves a request that waits
    // on the service at once.
    tintraService_.setCancellation([this] { return isCancelled(); });
}

ns::ErrorPtr TintraSyncThemesOperation::operationError(long code, const std::string& description) {
    ns::Dictionary info;
    if (!description.empty()) info[ns::NSLocalizedDescriptionKey] = ns::Value(description);
    return ns::Error::make(kErrorDomain, code, std::move(info));
}

void TintraSyncThemesOperation::main() {
    // Deletes and adds go out before the fetch so that the list read back can reflect them. A
    // read-only operation leaves both queues untouched and only fetches.
    if (!readOnlyOperation_) {
        startDeleteTintraThemes();
        startAddTintraThemes();
    }
    startGetTintraThemes();
    parseColorThemes();
    endSync();
}

// --- Deleting --------------------------------------------------------------------------------------

void TintraSyncThemesOperation::startDeleteTintraThemes() {
    if (isCancelled()) return;
    while (!error_ && !pendingDeleteIDs_.empty()) {
        const int id = pendingDeleteIDs_.front();
        // The id leaves the queue before its request goes out, so after a failure
        // pendingDeleteIDs_ holds just the ids not yet tried.
        pendingDeleteIDs_.pop_front();
        deleteTintraTheme(id);
        if (isCancelled()) return;
    }
}

void TintraSyncThemesOperation::deleteTintraTheme(int themeID) {
    tintraService_.deleteTheme(themeID, [this](const ns::Value&, const net::HTTPURLResponsePtr&, const ns::ErrorPtr& e) {
        // Only the service's own "not found" means the theme is already gone.
        const bool alreadyGone = e && e->domain() == TintraServerRequest::kErrorDomain && e->code() == 4;
        // A theme that is already gone leaves error_ unset, so the delete loop goes on to the next
        // id.
        if (e && !alreadyGone) error_ = e;
    });
}

// --- Adding ----------------------------------------------------------------------------------------

std::optional<int> TintraSyncThemesOperation::themeIDFromLocation(const std::string& location) {
    // For "/api/v2/themes/123/?x=1" this keeps "/api/v2/themes/123/", the loop drops the trailing
    // slash, and the last segment is "123". Without a query or fragment the whole string is kept.
    std::string path = location.substr(0, location.find_first_of("?#"));
    while (!path.empty() && path.back() == '/') path.pop_back();
    const std::string segment = path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
    // Nine digits give at most 999999999, which fits a 32-bit int, so the accumulation below
    // cannot overflow. Longer segments are refused, even with leading zeros.
    if (segment.empty() || segment.size() > 9) return std::nullopt;
    int id = 0;
    for (char c : segment) {
        if (c < '0' || c > '9') return std::nullopt;
        id = id * 10 + (c - '0');
    }
    return id > 0 ? std::optional<int>(id) : std::nullopt;
}

void TintraSyncThemesOperation::startAddTintraThemes() {
    if (isCancelled()) return;
    while (!error_ && !addThemesList_.empty()) {
        // Copied, because pop_front destroys the queue's element while addTintraTheme still needs
        // the entry.
        const TintraThemeToAdd entry = addThemesList_.front();
        addThemesList_.pop_front();
        addTintraTheme(entry);
        if (isCancelled()) return;
        // Three queued themes give two pauses: there is none after the last add or after a
        // failure, and an empty function means no pause.
        if (!error_ && !addThemesList_.empty() && pauseBetweenAdds_) pauseBetweenAdds_();
    }
}

void TintraSyncThemesOperation::addTintraTheme(const TintraThemeToAdd& entry) {
    // The completion borrows entry by reference, so it must have run before addTheme returns.
    tintraService_.addTheme(entry.themeData, [&](const ns::Value&, const net::HTTPURLResponsePtr& response,
                                                 const ns::ErrorPtr& e) {
        if (e) {
            error_ = e;
            return;
        }
        const auto location = response ? response->valueForHTTPHeaderField("Location") : std::nullopt;
        const auto id = location ? themeIDFromLocation(*location) : std::nullopt;
        // Without an id the local theme would be sent again at every synchronisation.
        if (!id) {
            error_ = operationError(2, kNewThemeIDUnreadable);
            return;
        }
        // The queue's thread waits for the block below, so the main thread must not itself be
        // waiting for this operation, or neither would go on. A delegate that no longer exists is
        // skipped.
        const ns::Dictionary notice{{"themeGuid", ns::Value(entry.guid)}, {"themeIDString", ns::Value(std::to_string(*id))}};
        // The local theme has its id before the next add goes out.
        ns::RunLoop::main().performOnMainThread(
            [delegate = delegate_, notice] {
                if (auto d = delegate.lock()) d->addedThemeID(notice);
            },
            true);
    });
}

// --- Fetching --------------------------------------------------------------------------------------

void TintraSyncThemesOperation::startGetTintraThemes() {
    startIndex_ = 0;
    fetchedThemes_.clear();
    int total = 0;
    while (!isCancelled() && !error_) {
        ns::Value reply;
        tintraService_.getThemesWithStartIndexMaxNumber(
            startIndex_, kPageSize, [&](const ns::Value& r, const net::HTTPURLResponsePtr&, const ns::ErrorPtr& e) {
                if (e) error_ = e;
                else reply = r;
            });
        if (error_) break;
        const int before = startIndex_;
        total = nextGetThemes(reply);
        // With a total of 45 and full pages, startIndex_ goes 20, 40, 45 and the loop ends after
        // three requests. A total of 0 ends it after one.
        if (error_ || startIndex_ >= total) break;
        // Fewer themes than announced would make the replacement drop the rest from the device; an empty
        // page would ask for the same page for ever.
        if (total > kMaximumThemes || startIndex_ == before) {
            error_ = operationError(2, kPageUnreadable);
            break;
        }
    }
}

int TintraSyncThemesOperation::nextGetThemes(const ns::Value& reply) {
    const ns::Value* total = reply.isDictionary() ? reply.find("totalCount") : nullptr;
    if (!total || !(total->isInteger() || total->isReal())) {
        error_ = operationError(2);
        return 0;
    }
    const ns::Value& themes = reply["themes"];
    if (themes.isArray()) {
        for (const ns::Value& theme : themes.arrayValue()) fetchedThemes_.push_back(theme);
        // Advances by the themes received, not by kPageSize, so a short page is followed from the
        // right place. A reply without a "themes" array leaves the index unchanged, which the
        // caller detects.
        startIndex_ += static_cast<int>(themes.arrayValue().size());
    }
    const double count = total->realValue();
    // Converting a double above the int range is undefined, so such a count is capped. The cap
    // still exceeds kMaximumThemes, and the caller ends the fetch.
    return count > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(count);
}

// --- Parsing ---------------------------------------------------------------------------------------

bool TintraSyncThemesOperation::parseSwatches(const ns::Value& swatches, std::vector<TintraColorPtr>& colors) const {
    // An empty array succeeds with no colours. On failure, colors keeps the swatches converted
    // before the bad one.
    if (!swatches.isArray()) return false;
    for (const ns::Value& swatch : swatches.arrayValue()) {
        const std::string mode = swatch["mode"].isString() ? swatch["mode"].stringValue() : "";
        const auto v = swatchValues(swatch["values"], mode == "cmyk" ? 4 : 3);
        if (!v) return false;
        if (mode == "cmyk") colors.push_back(TintraColor::convertToRGBWithCMYK((*v)[0], (*v)[1], (*v)[2], (*v)[3]));
        else if (mode == "lab") colors.push_back(TintraColor::convertToRGBWithLAB((*v)[0], (*v)[1], (*v)[2]));
        else if (mode == "hsv" || mode == "hsb")
            colors.push_back(TintraColor::colorWithHueSaturationBrightness((*v)[0], (*v)[1], (*v)[2]));
        else if (mode == "rgb") colors.push_back(TintraColor::colorWithRedGreenBlue((*v)[0], (*v)[1], (*v)[2]));
        else return false;
    }
    return true;
}

void TintraSyncThemesOperation::parseColorThemes() {
    if (isCancelled() || error_) return;
    std::vector<TintraThemeRecord> records;
    for (const ns::Value& theme : fetchedThemes_) {
        if (isCancelled()) break;
        TintraThemeRecord record;
        record.themeID = static_cast<int>(theme["id"].integerValue());
        const ns::Value& editedAt = theme["editedAt"];
        const auto date = editedAt.isString() ? ns::dateFromTimestampWithNumericZone(editedAt.stringValue()) : std::nullopt;
        if (!date) {
            error_ = operationError(1, kCreationDateUnreadable);
            break;
        }
        record.creationDate = *date;
        if (!parseSwatches(theme["swatches"], record.colorValues)) error_ = operationError(1, kColorValuesUnreadable);
        record.name = theme["name"].isString() ? theme["name"].stringValue() : std::string();
        records.push_back(std::move(record));
    }
    // Assigned even when the loop was left early, so the list can stop short of the theme that
    // failed. Readers must look at error() first.
    themesList_ = std::move(records);
}

// --- Ending ----------------------------------------------------------------------------------------

void TintraSyncThemesOperation::endSync() {
    // Cancellation replaces an earlier error, so the delegate sees code 2 whatever failed before.
    if (isCancelled()) error_ = operationError(2);
    // Nothing waits for the block below, so self keeps the operation alive until the delegate has
    // read it. This requires the operation to be owned by a shared_ptr.
    auto self = std::static_pointer_cast<TintraSyncThemesOperation>(shared_from_this());
    ns::RunLoop::main().performOnMainThread([delegate = delegate_, self] {
        if (auto d = delegate.lock()) d->syncThemesDidFinish(*self);
    });
}
