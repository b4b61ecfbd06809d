#pragma once
// Gives the facade its job side: the job thread's bridge, made once for the process, and the change
// poller of a started facade.

namespace tse {

void InstallSyncJobSide();

}  // namespace tse
