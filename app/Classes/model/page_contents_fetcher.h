#pragma once
// Builds a page's drawing from the drawing file in its folder away from the main thread, and hands it
// to the page's contents on the main thread. Made on the main thread for one open; fetchContents runs
// once (on any thread) and touches only the fetcher's own fields, the files and the drawing it builds;
// finishFetch runs once on the main thread. A fetcher let go without finishFetch destroys what it built.

#include <memory>
#include <string>

#include "platform/foundation/error.h"
#include "xplat/libs/sketch/v1/src/artwork/artwork.h"

class PageContents;

class PageContentsFetcher {
public:
    // The folder is taken from the contents' page now ("" when the page is gone: nothing is fetched).
    explicit PageContentsFetcher(std::shared_ptr<PageContents> target);

    static std::shared_ptr<PageContentsFetcher> fetcherFor(std::shared_ptr<PageContents> target);

    const std::string& dirPath() const { return dirPath_; }
    const std::shared_ptr<PageContents>& target() const { return target_; }
    artwork::Artwork* artwork() const { return artwork_.get(); }

    // Reads "artwork.fxg", else the legacy "artwork.xml", else the first other top-level ".xml" file
    // that is not "page.xml". A missing folder or no drawing file is no error and builds nothing; a
    // file that cannot be read gives its error and keeps nothing.
    ns::ErrorPtr fetchContents();
    // Hands the drawing built, if any, to the contents.
    void finishFetch();

private:
    std::string dirPath_;
    std::shared_ptr<PageContents> target_;
    std::unique_ptr<artwork::Artwork> artwork_;
};
