#pragma once
// The kit's own temporary files: every file the kit writes before it takes its place (a download on its
// way, the last-sync record) is made beside its destination under one recognisable name, ".synckit-" and
// six letters or digits. Nothing else has such a name, so a job never synchronises them and the next job
// removes whatever a crash left behind.

#include <string>
#include <string_view>

#include "platform/synckit/sib_term_err.h"

namespace synckit {

inline constexpr std::string_view kGsTemporaryPrefix = ".synckit-";

bool GsIsKitTemporaryName(std::string_view name);
// Makes an empty temporary in `folder` (0600) and answers its open descriptor and path; -1 with code 5.
int GsMakeKitTemporary(const std::string& folder, std::string* path, SibTermErr* error);
// Removes the kit's temporaries directly inside `folder` and answers how many went.
int GsSweepKitTemporaries(const std::string& folder);
// Writes `bytes` to `path` through a kit temporary beside it, synced, then renamed over it.
bool GsWriteFileThroughTemporary(const std::string& path, std::string_view bytes, SibTermErr* error);

}  // namespace synckit
