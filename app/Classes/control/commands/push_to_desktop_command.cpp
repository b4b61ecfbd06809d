/*
 * Saves the page being edited, then sends a copy of its document to a desktop application, after a
 * sign-in if one is needed. The save task answers to a PushToDesktopResponder, whose result()
 * makes the copy, pushes it and passes the outcome on to the caller's responder. Requests under
 * way are held in a static set from make() until ended() takes them out.
 */
#include "app/Classes/control/commands/push_to_desktop_command.h"

#include "app/Classes/control/commands/save_page_task.h"
#include "app/Classes/control/services/account_services.h"
#include "framework/Classes/control/kpx_account_command.h"
#include "app/Classes/model/model.h"
#include "app/Classes/model/page_instance.h"
#include "framework/Classes/model/kpx_account_model.h"
#include "framework/Classes/model/kpx_document_type.h"
#include "framework/Classes/model/kpx_errors.h"
#include "framework/Classes/model/kpx_model.h"
#include "framework/Classes/model/kpx_model_task_queue.h"
#include "platform/foundation/file_manager.h"

namespace {

std::int32_t authenticationState() {
    // A missing model or missing account data counts as signed out, which leads to the sign-in and
    // not to a push.
    const auto framework = KPXModel::instance();
    if (!framework || !framework->accountData()) return KPXAccountModel::kSignedOut;
    return framework->accountData()->authenticationState();
}

}  // namespace

void PushToDesktopCommand::pushToVectraneWithResponder(std::shared_ptr<KPXCommandResponder> responder) {
    const auto model = Model::instance();
    // Nothing to push: no answer, which a caller would otherwise show as a completed push.
    if (!model || !model->sketchEditingState()) return;
    switch (authenticationState()) {
        case KPXAccountModel::kSignedIn:
            pushToDesktopInternal(kVectraneApplication, std::move(responder));
            break;
        case KPXAccountModel::kSignedOut:
            KPXAccountCommand::signInWithCompletionBlock([responder] {
                // A cancelled or failed sign-in gets no answer either.
                if (authenticationState() == KPXAccountModel::kSignedIn) {
                    pushToDesktopInternal(kVectraneApplication, responder);
                }
            });
            break;
        default:  // a sign-in is already under way
            break;
    }
}

void PushToDesktopCommand::pushToDesktopInternal(int application, std::shared_ptr<KPXCommandResponder> responder) {
    const auto model = Model::instance();
    // Looked up afresh, as the document may have been closed during a sign-in; then the push ends
    // without an answer. Otherwise the request holds this document until it is done.
    auto document = model ? std::dynamic_pointer_cast<KPXDocument>(model->documentBeingEdited()) : nullptr;
    if (!document) return;
    auto request = PushToDesktopResponder::make(std::move(document), application, std::move(responder));
    // The request stands in as the save's responder, so the push starts from the save's answer.
    // The false keeps the document open after the save.
    auto task = SavePageTask::taskWithResponderCloseDocument(errorResponder(request), false);
    // The push depends on the save's answer, so a suspension must not cancel the save.
    task->setCancelOnSuspend(false);
    KPXModelTaskQueue::mainQueue()->scheduleTask(task);
}

std::set<std::shared_ptr<PushToDesktopResponder>>& PushToDesktopResponder::pushRequestSet() {
    // One set for the whole process. Its shared pointers keep a request alive even when nobody
    // else holds it.
    static std::set<std::shared_ptr<PushToDesktopResponder>> requests;
    return requests;
}

std::shared_ptr<PushToDesktopResponder> PushToDesktopResponder::make(std::shared_ptr<KPXDocument> document,
                                                                     int application,
                                                                     std::shared_ptr<KPXCommandResponder> responder) {
    auto request = std::make_shared<PushToDesktopResponder>(std::move(document), application, std::move(responder));
    // Requests should be made here and not by the constructor alone: result() and fault() call
    // shared_from_this, and the set has to know the request.
    pushRequestSet().insert(request);
    return request;
}

PushToDesktopResponder::PushToDesktopResponder(std::shared_ptr<KPXDocument> document, int application,
                                               std::shared_ptr<KPXCommandResponder> responder)
    : document_(std::move(document)), application_(application), responder_(std::move(responder)) {}

void PushToDesktopResponder::result(const ns::Variant&) {
    auto self = std::static_pointer_cast<PushToDesktopResponder>(shared_from_this());
    // The push works on a temporary copy, not on the document's own package.
    const auto path = document_->copyToTemporaryDirectory();
    if (!path) {
        KPXAnyCommand::errorResponder(responder_)->fault(kpx::NSCommandFailed(PushToDesktopCommand::kFailedText, nullptr));
        ended();
        return;
    }
    const auto type = document_->type();
    std::string name = document_->name();
    // A document named "Tree" whose type has the extension "abc" is sent as "Tree.abc"; without a
    // type the bare name is used.
    if (type) name.append(".").append(type->extension());
    // The block holds self, so the request and its responder are still there when the push reports
    // back.
    KPXPushToDesktopCommand::pushToDesktop(*path, name, PageInstance::MIME_TYPE(), application_,
                                           [self, path = *path](const ns::ErrorPtr& error) {
                                               // Done before the outcome is looked at, so the copy
                                               // goes after a success and after a failure. An error
                                               // in removing it is ignored.
                                               ns::FileManager::defaultManager()->removeItemAtPath(path, nullptr);
                                               if (error) {
                                                   KPXAnyCommand::errorResponder(self->responder_)->fault(error);
                                               } else if (self->responder_) {
                                                   self->responder_->result(ns::Variant());
                                               }
                                               self->ended();
                                           });
}

void PushToDesktopResponder::fault(const ns::ErrorPtr& error) {
    // ended() may drop the last other reference; this one keeps the object alive until the
    // function returns.
    auto self = shared_from_this();
    if (responder_) responder_->fault(error);
    ended();
}

void PushToDesktopResponder::ended() {
    // Erasing a request that is no longer in the set does nothing, so a second call is harmless.
    pushRequestSet().erase(std::static_pointer_cast<PushToDesktopResponder>(shared_from_this()));
}
