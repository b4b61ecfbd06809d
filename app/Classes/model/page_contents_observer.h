#pragma once
// How a page's contents tell the page that its drawing is being replaced: once before the old drawing
// goes and once after the new one (or none) is in place. Main thread.

class PageContentsObserver {
public:
    virtual ~PageContentsObserver() = default;
    virtual void willChangeArtwork() = 0;
    virtual void didChangeArtwork() = 0;
};
