#pragma once
// The last thumbnail read for one file, and the requests of the tiles that show it. Every change of
// the file's contents starts a new read; every read that completes stores its image (nil when the
// read failed) and tells the requests. Main thread only.

#include <map>
#include <memory>

#include "framework/Classes/model/kpx_document_type.h"
#include "framework/Classes/model/kpx_file.h"
#include "platform/foundation/object.h"
#include "platform/foundation/observer_token.h"
#include "platform/graphics/image.h"

class KPXThumbnailEntryAsyncLoader;
class KPXThumbnailRequest;

class KPXThumbnailEntry : public ns::Object {
public:
    // Observes the file's "didChangeCount" from now on; reads nothing yet.
    static std::shared_ptr<KPXThumbnailEntry> createWithFileTypeImageAsyncFetching(std::shared_ptr<KPXFile> file,
                                                                                   std::shared_ptr<KPXDocumentType> type,
                                                                                   cg::ImagePtr image,
                                                                                   bool asyncFetching);
    // Stops observing and cancels the read under way.
    ~KPXThumbnailEntry() override;

    bool asyncFetching() const { return asyncFetching_; }
    void setAsyncFetching(bool asyncFetching) { asyncFetching_ = asyncFetching; }
    const std::shared_ptr<KPXFile>& file() const { return file_; }
    void setFile(std::shared_ptr<KPXFile> file) { file_ = std::move(file); }
    const std::shared_ptr<KPXDocumentType>& type() const { return type_; }
    void setType(std::shared_ptr<KPXDocumentType> type) { type_ = std::move(type); }
    const std::shared_ptr<KPXThumbnailEntryAsyncLoader>& loader() const { return loader_; }
    void setLoader(std::shared_ptr<KPXThumbnailEntryAsyncLoader> loader);
    const cg::ImagePtr& image() const { return image_; }
    void setImage(cg::ImagePtr image) { image_ = std::move(image); }

    // A wanted read goes at normal priority, one nobody waits for at low priority.
    void addRequest(const std::shared_ptr<KPXThumbnailRequest>& request);
    void removeRequest(const KPXThumbnailRequest* request);
    std::size_t requestCount() const { return requests_.size(); }

    // Reads at once on this thread; tells nobody.
    void load();
    void loadAsync();
    void asyncLoadComplete(const cg::ImagePtr& image, const ns::ErrorPtr& error);
    void notifyRequests();

private:
    void fileContentsChanged();

    // Not owning: a request takes itself out when released.
    std::map<const KPXThumbnailRequest*, std::weak_ptr<KPXThumbnailRequest>> requests_;
    bool asyncFetching_ = true;
    std::shared_ptr<KPXFile> file_;
    std::shared_ptr<KPXDocumentType> type_;
    std::shared_ptr<KPXThumbnailEntryAsyncLoader> loader_;
    cg::ImagePtr image_;
    ns::ObserverToken changeObservation_;
};
