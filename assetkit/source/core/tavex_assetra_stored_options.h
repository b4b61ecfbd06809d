#pragma once
// Options that simply hold the two blocks the host hands over: one class serves every source.

#include "assetkit/source/core/tavex_assetra_options.h"

using TavexAssetraStoredOptions = TavexAssetraHandlerOptions;
