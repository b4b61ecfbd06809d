/*
 * Swaps the held drawing between a will-change and a did-change notice, with the source stored
 * first, so that an observer woken by either notice already reads the source that belongs to the
 * new drawing.
 */
#include "app/Classes/model/clipboard_data.h"

ClipboardData::ClipboardData() {
    declareProperty("copiedArtwork", [this]() -> ns::Variant {
        if (!copiedArtwork_) return ns::Variant();
        return ns::Variant(static_cast<long long>(reinterpret_cast<std::uintptr_t>(copiedArtwork_.get())));
    });
}

void ClipboardData::setCopiedArtworkSource(std::shared_ptr<artwork::Artwork> artwork, std::int32_t source) {
    if (artwork == copiedArtwork_) return;
    copiedArtworkSource_ = source;
    willChangeValueForKey("copiedArtwork");
    copiedArtwork_.reset();  // the old drawing goes before the new one is held
    setCopiedArtwork(std::move(artwork));
    didChangeValueForKey("copiedArtwork");
}
