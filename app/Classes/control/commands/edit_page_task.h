#pragma once
// Opens one document of the organizer for editing: opens the framework document (unpacking it into
// its locked cache), reads its page package, publishes document, page and edit state in the
// application model (the drawing screen comes up on the edit state), loads the drawing in the
// background and installs it in place of the empty one.
//
// An open refused because another page is open touches nothing of that page. Any other failure, or a
// cancel, withdraws what this open published and closes its document unsaved, so that nothing stays
// locked; the first error is reported as "Could not open the page." over its cause.

#include <memory>

#include "app/Classes/model/page_contents_fetcher.h"
#include "app/Classes/model/page_instance.h"
#include "framework/Classes/control/kpx_command_responder.h"
#include "framework/Classes/model/kpx_document.h"
#include "framework/Classes/model/kpx_model_task.h"
#include "platform/foundation/error.h"

class EditPageTask : public KPXModelTask {
public:
    static constexpr const char* kFailedText = "$$$/EditPageHandler/Failed=Could not open the page.";
    static constexpr const char* kPageAlreadyOpenText =
        "$$$/EditPageHandler/PageAlreadyOpen=Could not open the page. A page is already open.";

    static std::shared_ptr<EditPageTask> taskForPageResponderNewPageWithImage(
        std::shared_ptr<KPXDocument> document, std::shared_ptr<KPXCommandResponder> responder, bool newPage,
        bool withImage);
    EditPageTask(std::shared_ptr<KPXDocument> document, std::shared_ptr<KPXCommandResponder> responder, bool newPage,
                 bool withImage);

    void start() override;
    void openDocument();
    // Background.
    void openDocumentOperation();
    void fetchPage();
    // Background.
    void fetchPageContents();
    void finishOpen();

    bool newPage() const { return newPage_; }
    bool withImage() const { return withImage_; }
    const std::shared_ptr<KPXCommandResponder>& responder() const { return responder_; }
    const ns::ErrorPtr& error() const { return error_; }
    const std::shared_ptr<KPXDocument>& document() const { return document_; }
    std::shared_ptr<PageInstance> page() const { return page_.lock(); }

private:
    void publishPage(const std::shared_ptr<PageInstance>& page);
    // Undoes what this open published and closes its document without saving.
    void withdrawPage();
    void reportOutcome();

    bool newPage_;
    bool withImage_;
    std::shared_ptr<KPXCommandResponder> responder_;
    ns::ErrorPtr error_;
    std::shared_ptr<KPXDocument> document_;
    // The model's page property keeps the page alive once it is published.
    std::weak_ptr<PageInstance> page_;
    std::shared_ptr<PageContentsFetcher> fetcher_;
    // Another page was open: this open owns nothing in the model.
    bool refused_ = false;
    // The document's open was called, so its cache is locked.
    bool documentOpened_ = false;
    // The model's page properties were set to this open's.
    bool published_ = false;
};
