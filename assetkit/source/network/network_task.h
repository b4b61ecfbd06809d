#pragma once
// The picker's queued network work: a task runs its worker step on a thread of the picker's operation
// queue and ends exactly once on the main thread. The result code is shared by every picker request.


class TavexAssetraNetworkTaskProxy;

namespace assetra::mui::cloud {

class NetworkTask {
public:
    enum ResultType : int {
        kResultSuccess = 0,
        kResultNoConnection = 1,
        kResultConnectionLost = 2,
        kResultServerNotResponding = 3,
        kResultRoamingNotAllowed = 4,
        kResultNotModified = 5,
        kResultBadRequest = 6,
        kResultUnauthorized = 7,
        kResultForbidden = 8,
        kResultNotFound = 9,
        kResultNotAcceptable = 10,
        kResultServerError = 11,
        // Any other failure, and a task that never ran.
        kResultOther = 12,
    };

    virtual ~NetworkTask() = default;

    // Main thread, after a progress report of the task's transfer.
    virtual void DispatchMainThreadStatus(TavexAssetraNetworkTaskProxy* proxy) = 0;
    // Main thread, exactly once, when the task ends (also when it was cancelled before it ran).
    virtual void DispatchMainThreadFinalize(bool cancelled, TavexAssetraNetworkTaskProxy* proxy) = 0;
};

class GenericNetworkTask : public NetworkTask {
public:
    void DispatchMainThreadStatus(TavexAssetraNetworkTaskProxy*) override {}
    // The worker step, on a thread of the operation queue.
    virtual ResultType DispatchPerform(TavexAssetraNetworkTaskProxy* proxy) = 0;
};

}  // namespace assetra::mui::cloud
