#pragma once
// Opens a document of the organizer for editing (EditPageTask). The organizer calls it for a new
// document and for an existing one (queued), and for a new document made from an imported image
// (run to completion, so the drawing is installed when the call returns and the image can go into
// its photo layer at once).

#include <memory>

#include "app/Classes/control/commands/any_command.h"
#include "framework/Classes/control/kpx_command_responder.h"
#include "framework/Classes/model/kpx_document.h"

class EditPageCommand : public AnyCommand {
public:
    // Faults reach the responder first, then the shared error responder. Queued, the open survives a
    // suspension and starts once every task queued before it has finished.
    static void performWithPageResponderAsyncNewPageWithImage(std::shared_ptr<KPXDocument> document,
                                                              std::shared_ptr<KPXCommandResponder> responder,
                                                              bool async, bool newPage, bool withImage);
    // Run to completion, no responder of its own, an existing document.
    static void performWithPage(std::shared_ptr<KPXDocument> document);
};
