#pragma once
// The outcome of a migration task: its first error as "There was an error migrating data." over the
// cause in words (a command error goes out as it is), or a plain result.

#include <memory>

#include "framework/Classes/control/kpx_command_responder.h"
#include "platform/foundation/error.h"

namespace migration_errors {

inline constexpr const char* kFailedText = "$$$/MigrationCommand/Failed=There was an error migrating data.";
inline constexpr const char* kDiskFullText =
    "$$$/MigrationCommand/DiskFull=There is not enough space on the disk to migrate the pages.";

void report(const std::shared_ptr<KPXCommandResponder>& responder, const ns::ErrorPtr& error);
// The application model has no usable store.
ns::ErrorPtr noStore();
// No document could be made for a page.
ns::ErrorPtr noDocument();
// No framework model is installed to reach the documents through.
ns::ErrorPtr noFrameworkModel();

}  // namespace migration_errors
