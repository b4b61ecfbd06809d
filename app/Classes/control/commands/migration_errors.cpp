/*
 * Turns the error a migration ends with into one answer to its responder, and builds the logic
 * errors for what a migration cannot do without.
 */
#include "app/Classes/control/commands/migration_errors.h"

#include "app/Classes/control/commands/page_command_errors.h"
#include "framework/Classes/model/kpx_errors.h"

namespace migration_errors {

void report(const std::shared_ptr<KPXCommandResponder>& responder, const ns::ErrorPtr& error) {
    if (!responder) return;
    // A null error means success, answered with an empty value. Otherwise the cause is worded
    // first, then placed under the general text.
    if (error)
        responder->fault(page_commands::commandErrorFor(page_commands::inWords(error, kDiskFullText), kFailedText));
    else
        responder->result(ns::Variant());
}

ns::ErrorPtr noStore() { return kpx::NSLogicError("The application's store is not open."); }

ns::ErrorPtr noDocument() { return kpx::NSLogicError("No document could be made for the page."); }

ns::ErrorPtr noFrameworkModel() { return kpx::NSLogicError("The documents cannot be reached."); }

}  // namespace migration_errors
