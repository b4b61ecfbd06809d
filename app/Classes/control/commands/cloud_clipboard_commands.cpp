/*
 * Copies the active layer to a clipboard shared through a key-value service, and pastes from it. A
 * copy is duplicated into an artwork of its own, written out as drawing text and sent to the
 * service, and the local record keeps the artwork with its time stamp. A paste compares that stamp
 * with the service's: a newer remote copy is downloaded and replaces the record's, otherwise the
 * held one is used. The chosen layer is then centred on the paste point and duplicated into the
 * active layer as one undoable edit.
 */
#include "app/Classes/control/commands/cloud_clipboard_commands.h"

#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "app/Classes/control/commands/auto_undoable_edits_group.h"
#include "app/Classes/control/commands/layer_command_frame.h"
#include "app/Classes/control/commands/open_page_layers.h"
#include "app/Classes/control/commands/stroke_target.h"
#include "app/Classes/control/services/analytic_service.h"
#include "app/Classes/control/services/cloud_clipboard.h"
#include "app/Classes/model/clipboard_data.h"
#include "platform/foundation/atomic_file.h"
#include "platform/foundation/paths.h"
#include "platform/foundation/user_defaults.h"
#include "xplat/libs/sketch/v1/src/base/platform/ns_error_with_exception.h"
#include "xplat/libs/sketch/v1/src/graphics/bounds_and_transforms.h"
#include "xplat/libs/sketch/v1/src/graphics/graphic_duplicator.h"

namespace {

const char* const kClipboardKeyPreference = "prefClipboardKey";
const char* const kCopyFileName = "tempArtwork.fxg";
const char* const kPasteFileName = "tempArtworkPaste.fxg";

// A fresh path in the temporary folder: a file left there by an earlier copy or paste is removed first.
std::string freshTemporaryFile(const char* name) {
    const std::string path = ns::paths::temporaryDirectory() + "/" + name;
    std::error_code ignored;
    // Errors are ignored here because a folder or file that cannot be used shows up when the
    // caller writes to the path.
    std::filesystem::create_directories(ns::paths::temporaryDirectory(), ignored);
    std::filesystem::remove(path, ignored);
    return path;
}

// The open page's edit state when copy and paste may act: no edit open and a visible active layer.
std::shared_ptr<PageEditState> usableEditState() {
    auto state = openEditState();
    if (!state || state->editInProgress() || !state->activeLayer() || !state->activeLayer()->visible()) return nullptr;
    return state;
}

// Throws instead of returning null, so that copy and paste report a missing record through their
// own catch blocks.
std::shared_ptr<ClipboardData> clipboardRecord() {
    auto model = Model::instance();
    auto record = model && model->appData() ? model->appData()->clipboardData() : nullptr;
    if (!record) throw std::logic_error("no clipboard record");
    return record;
}

void presentCopyFailure(const ns::ErrorPtr& error) {
    AnyCommand::presentError(layerCommandFailure(CopyLayerToCloudClipboardCommand::kFailed, error));
}

// The content first, and the time stamp only once the content is stored: a device that read the new time
// stamp with the old content would keep the old content for good.
void storeOnService(const std::string& text, double timestamp) {
    // Without a service address the copy stays in the local record only.
    if (CloudClipboard::serviceURL().empty()) return;
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%f", timestamp);
    // The stamp and its key are captured by value, as the callback may run after this function has
    // returned. Taking both keys now also keeps the pair together if the preference changes
    // meanwhile.
    CloudClipboard::setStringForKey(text, cloud_clipboard::contentKey(),
                                    [stamp = std::string(stamp), key = cloud_clipboard::timestampKey()](const ns::ErrorPtr& error) {
                                        if (error) {
                                            presentCopyFailure(error);
                                            return;
                                        }
                                        CloudClipboard::setStringForKey(stamp, key, [](const ns::ErrorPtr& error) {
                                            if (error) presentCopyFailure(error);
                                        });
                                    });
}

std::string fileText(const std::string& path) {
    ns::ErrorPtr error;
    auto data = ns::readFile(path, &error);
    if (!data) throw std::runtime_error("the copied layer could not be read back");
    return std::string(data->begin(), data->end());
}

// A service value too short to be a drawing, or the service's word for nothing stored.
bool isEmptyServiceValue(const std::string& text) {
    // A bare null is caught by its length and a quoted or bracketed one, 6 characters long, by the
    // search. The limit of 10 keeps a real drawing that contains the word from being taken for
    // nothing.
    return text.size() < 6 || (text.size() <= 10 && text.find("null") != std::string::npos);
}

// The downloaded drawing becomes the record's copy; its top layer is the one to paste.
artwork::Layer* downloadedLayer(ClipboardData& record, double remoteTimestamp, bool& empty) {
    // Filled on the side and given to the record only once it has loaded, so a failed download
    // leaves the earlier copy and its time stamp in place.
    auto fetched = std::make_shared<artwork::Artwork>(artwork::Artwork::undoPolicyPerLayer);
    const auto text = CloudClipboard::stringForKey(cloud_clipboard::contentKey());
    if (!text || isEmptyServiceValue(*text)) {
        // Nothing stored is not an error: the flag lets the caller stop quietly, while real
        // failures throw.
        empty = true;
        return nullptr;
    }
    const std::string path = freshTemporaryFile(kPasteFileName);
    ns::ErrorPtr error;
    if (!ns::writeFileAtomically(path, ns::Data(text->begin(), text->end()), &error))
        throw std::runtime_error("the downloaded layer could not be stored");
    // Outside input: the hardened drawing reader only, and only a file that says it is a drawing.
    if (artwork::Artwork::parseVersionFromFXG(path).empty())
        throw std::runtime_error("the shared clipboard holds no drawing");
    fetched->loadFromFXG(path);
    record.setCopiedArtworkSource(fetched, ClipboardData::kSourceFetched);
    // Taking over the remote stamp stops the next paste from downloading the same copy again:
    // after storing 200, the test 200 < 200 is false.
    record.setCopyTimestamp(remoteTimestamp);
    return &layerAtIndex(*fetched, layerCount(*fetched) - 1);
}

}  // namespace

namespace cloud_clipboard {

// Read afresh on each call, so a changed preference counts from the next copy or paste. The fixed
// name is used only when the preference is not a string.
std::string contentKey() {
    const ns::Value value = ns::UserDefaults::standard()->objectForKey(kClipboardKeyPreference);
    return value.isString() ? value.stringValue() : std::string("dorvo");
}

std::string timestampKey() { return contentKey() + "-timestamp"; }

// Reads the number at the start and ignores what follows: " +12.5abc" gives 12.5. Missing or
// unreadable text gives 0, which is not newer than any copy with a stamp of 0 or more, so a paste
// then uses the held copy.
double leadingNumber(const std::optional<std::string>& text) {
    if (!text) return 0;
    std::size_t i = 0;
    while (i < text->size() && std::isspace(static_cast<unsigned char>((*text)[i]))) ++i;
    // std::from_chars accepts neither leading spaces nor a plus sign, so both are skipped by hand.
    if (i < text->size() && (*text)[i] == '+') ++i;
    const char* begin = text->data() + i;
    const char* end = text->data() + text->size();
    // Only plain decimal forms: no "inf", "nan" or hexadecimal.
    const char* digits = begin < end && *begin == '-' ? begin + 1 : begin;
    if (digits >= end || !(std::isdigit(static_cast<unsigned char>(*digits)) || *digits == '.')) return 0;
    double value = 0;
    const auto result = std::from_chars(begin, end, value, std::chars_format::general);
    // A number too large for a double, such as 1e999, is reported as an error and gives 0.
    return result.ec == std::errc() && std::isfinite(value) ? value : 0;
}

}  // namespace cloud_clipboard

void CopyLayerToCloudClipboardCommand::perform() {
    if (auto state = usableEditState()) {
        std::shared_ptr<artwork::Artwork> copy;
        try {
            auto record = clipboardRecord();
            artwork::Artwork& drawing = openPageArtwork(*state);
            requireDrawingLayerIndex(drawing, state->activeLayerIndex());
            artwork::Layer& source = *state->activeLayer();
            // The record gets its own duplicate, so later edits of the page do not change what was
            // copied.
            copy = std::make_shared<artwork::Artwork>(artwork::Artwork::undoPolicyPerLayer);
            artwork::Layer& top = layerAtIndex(*copy, layerCount(*copy) - 1);
            graphics::GraphicDuplicator::duplicateChildren(source, top, 1.0f);
            // Opacity belongs to the layer and not to its children, so it is carried over
            // separately.
            top.setOpacity(source.opacity());

            const std::string path = freshTemporaryFile(kCopyFileName);
            copy->saveAsFXG(path, 0);
            const std::string text = fileText(path);
            // Whole seconds come back unchanged from the six decimals written to the service. The
            // record and the service then hold equal stamps, and a paste on this device uses the
            // held copy without a download.
            const double timestamp = std::floor(
                std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count());
            storeOnService(text, timestamp);
            // Does not depend on the upload, whose failure is reported by its callback; the copy
            // can still be pasted here.
            record->setCopiedArtworkSource(copy, ClipboardData::kSourceCopied);
            record->setCopyTimestamp(timestamp);
        } catch (const std::exception& e) {
            presentCopyFailure(base::NSErrorWithException(e));
            return;
        }
    }
    AnalyticService::trackActionWithId(kAnalyticTrackClipboardCopy);
}

// False means an empty clipboard or a failure that has been shown. When the page cannot take a
// paste the block is skipped and the result is true.
bool PasteLayerFromCloudClipboardCommand::performWithPoint(cg::Point point) {
    if (auto state = usableEditState()) {
        try {
            auto record = clipboardRecord();
            artwork::Artwork& drawing = openPageArtwork(*state);
            // Figures never go into the photo layer, which holds only its picture.
            requireDrawingLayerIndex(drawing, state->activeLayerIndex());
            // Called for the removal alone, so that an earlier paste's file does not stay behind
            // when the held copy is used.
            freshTemporaryFile(kPasteFileName);
            const double remote = cloud_clipboard::leadingNumber(CloudClipboard::stringForKey(cloud_clipboard::timestampKey()));

            artwork::Layer* layer = nullptr;
            // Only a strictly newer remote copy is fetched: a record at 100 against a remote 200
            // downloads, equal stamps do not.
            if (record->copyTimestamp() < remote) {
                bool empty = false;
                layer = downloadedLayer(*record, remote, empty);
                if (empty) return false;
            } else if (artwork::Artwork* held = record->copiedArtwork()) {
                layer = &layerAtIndex(*held, layerCount(*held) - 1);
            }
            if (!layer) return false;

            // Centred afresh each time, so two pastes at one point land at one place.
            const geom::Box<float> bounds = graphics::AllGraphicsTightBounds::calculate(*layer);
            // Empty bounds have no centre, so such a layer is not moved. Otherwise the held copy
            // itself is shifted: bounds of 10 to 30 by 0 to 10 have their centre at (20, 5), and a
            // paste at (100, 50) moves them by (80, 45).
            if (!bounds.isEmpty()) {
                graphics::AllGraphicsAffineTransformer::transform(
                    *layer, geom::Affinity<float>::translation(static_cast<float>(point.x) - (bounds.x0 + bounds.x1) / 2,
                                                               static_cast<float>(point.y) - (bounds.y0 + bounds.y1) / 2));
            }
            // Opened only after the download, parsing and centring, so a failure in those never
            // touches the page. If the duplication throws, the group's destructor rolls the active
            // layer back.
            AutoUndoableEditsGroup edit(state, *state->activeLayer());
            graphics::GraphicDuplicator::duplicateChildren(*layer, *state->activeLayer(), 1.0f);
            edit.finish(true);
        } catch (const std::exception& e) {
            presentError(layerCommandFailure(kFailed, base::NSErrorWithException(e)));
            return false;
        }
    }
    AnalyticService::trackActionWithId(kAnalyticTrackClipboardPaste);
    return true;
}

// Clears the local record only; nothing is sent to the service. The record is tested for null here
// because there is no catch block to report a missing one.
void ClearClipboardCommand::perform() {
    auto state = openEditState();
    if (!state || state->editInProgress()) return;
    auto model = Model::instance();
    auto record = model && model->appData() ? model->appData()->clipboardData() : nullptr;
    if (record) record->setCopiedArtworkSource(nullptr, ClipboardData::kSourceCleared);
}
