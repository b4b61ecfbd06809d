#pragma once
// The layer last copied to or fetched from the shared cloud clipboard: the drawing (held only by this
// record, destroyed when replaced and with the record), where it came from and its time stamp. Not
// saved: a relaunch starts empty. Observers watch "copiedArtwork"; as the drawing is no platform
// object, the property's value is the drawing's address as an integer, nil when none is held.

#include <cstdint>
#include <memory>

#include "platform/foundation/object.h"

namespace artwork {
class Artwork;
}

class ClipboardData : public ns::Object {
public:
    // Where the held drawing came from.
    enum Source : std::int32_t { kSourceCleared = 0, kSourceCopied = 1, kSourceFetched = 2 };

    ClipboardData();

    artwork::Artwork* copiedArtwork() const { return copiedArtwork_.get(); }
    // Replaces the drawing with change notification; the drawing already held (or none while none is
    // held) changes nothing, not even the source.
    void setCopiedArtworkSource(std::shared_ptr<artwork::Artwork> artwork, std::int32_t source);
    // Only stores the drawing, without telling anyone.
    void setCopiedArtwork(std::shared_ptr<artwork::Artwork> artwork) { copiedArtwork_ = std::move(artwork); }

    std::int32_t copiedArtworkSource() const { return copiedArtworkSource_; }
    void setCopiedArtworkSource(std::int32_t source) { copiedArtworkSource_ = source; }
    double copyTimestamp() const { return copyTimestamp_; }
    void setCopyTimestamp(double timestamp) { copyTimestamp_ = timestamp; }

private:
    std::shared_ptr<artwork::Artwork> copiedArtwork_;
    std::int32_t copiedArtworkSource_ = kSourceCleared;
    double copyTimestamp_ = 0;
};
