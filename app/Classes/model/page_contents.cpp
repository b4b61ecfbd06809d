/*
 * Owns a page's drawing and counts its touches, telling observers and the page when the drawing
 * changes. open, openAndFetch and close all go through setArtwork, which keeps the listener, the
 * notifications and the ownership in step.
 */
#include "app/Classes/model/page_contents.h"

#include <exception>

#include "app/Classes/base/app_data_constants.h"
#include "app/Classes/model/page_contents_fetcher.h"
#include "xplat/libs/sketch/v1/src/base/platform/ns_error_with_exception.h"

PageContents::PageContents(std::weak_ptr<IPageInstance> page) : page_(std::move(page)) {
    // Observers get the drawing's address as a number, enough to tell one drawing from another or
    // from none, but no ownership.
    declareProperty("artwork", [this]() -> ns::Variant {
        if (!artwork_) return ns::Variant();
        return ns::Variant(static_cast<long long>(reinterpret_cast<std::uintptr_t>(artwork_.get())));
    });
    declareProperty("touchCount", [this] { return ns::Variant(static_cast<long long>(touchCount_)); });
}

PageContents::~PageContents() { releaseArtwork(); }

std::shared_ptr<PageContents> PageContents::make(std::weak_ptr<IPageInstance> page) {
    return std::make_shared<PageContents>(std::move(page));
}

void PageContents::setTouchCount(std::int32_t count) {
    changeValueForKey("touchCount", [&] { touchCount_ = count; });
}

ns::ErrorPtr PageContents::open() {
    if (artwork_) return nullptr;
    try {
        setArtwork(std::make_unique<artwork::Artwork>(artwork::Artwork::undoPolicyPerLayer));
        // A new empty page has nothing to save.
        if (artwork_) artwork_->setChanged(false);
    } catch (const std::exception& e) {
        return base::NSErrorWithException(e);
    }
    return nullptr;
}

// The fetcher needs shared ownership of this object, so it must be held by a shared_ptr, as make
// gives. finishFetch runs only after a successful fetch.
ns::ErrorPtr PageContents::openAndFetch() {
    if (artwork_) return nullptr;
    if (auto error = open()) return error;
    auto fetcher = PageContentsFetcher::fetcherFor(std::static_pointer_cast<PageContents>(self()));
    if (auto error = fetcher->fetchContents()) return error;
    fetcher->finishFetch();
    return nullptr;
}

void PageContents::close() { setArtwork(nullptr); }

void PageContents::setArtwork(std::unique_ptr<artwork::Artwork> artwork) {
    // Null against null also ends here, so closing twice notifies nobody.
    if (artwork.get() == artwork_.get()) {
        // Handed the drawing we own already: keep the one ownership.
        (void)artwork.release();
        return;
    }
    // Locked once for the whole swap, so the page told of the coming change is still there to hear
    // that it is done.
    auto page = page_.lock();
    if (page) page->willChangeArtwork();
    willChangeValueForKey("artwork");
    releaseArtwork();
    if (artwork) {
        bool listening = false;
        try {
            artwork->addEventListener(*this, &PageContents::handleArtworkTouched);
            listening = true;
        } catch (const std::exception&) {
            // A drawing whose touches cannot be counted is not installed; it goes with `artwork`.
        }
        if (listening) {
            // Each newly installed drawing starts at 1, and its first touch makes it 2.
            setTouchCount(1);
            artwork_ = std::move(artwork);
        }
    }
    didChangeValueForKey("artwork");
    if (page) page->didChangeArtwork();
}

void PageContents::releaseArtwork() {
    if (!artwork_) return;
    // The listener goes before the drawing that would call it.
    artwork_->removeEventListener(*this, &PageContents::handleArtworkTouched);
    artwork_.reset();
}

void PageContents::handleArtworkTouched(const artwork::Touched&) { setTouchCount(touchCount_ + 1); }

bool PageContents::hasUnsavedChanges() const { return artwork_ && artwork_->changed(); }

// The origin is the canvas centre: a canvas of 1000 by 800 starts at (-500, -400).
cg::Rect PageContents::drawingBounds() const {
    const cg::Size size = AppDataConstants::canvasSize();
    return cg::Rect{{-size.width / 2, -size.height / 2}, size};
}
