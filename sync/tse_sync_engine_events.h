#pragma once
// The events of the engine as a whole: an error of a job, a job's progress and the bridge's list of paths
// the cloud changed.

#include <optional>
#include <string>
#include <vector>

#include "sync/tse_sync_event.h"

namespace tse {

class TSESyncEngineErrorEvent : public TSESyncEvent {
public:
    // No message: the error has no description of its own.
    TSESyncEngineErrorEvent(int code, const std::optional<std::string>& message);

    const ns::ErrorPtr& error() const { return error_; }
    std::string description() const override;

private:
    const ns::ErrorPtr error_;
};

class TSESyncEngineProgressEvent : public TSESyncEvent {
public:
    // A percentage above 100 is logged as invalid and kept as 0.
    TSESyncEngineProgressEvent(unsigned percentComplete, std::string debugInfo);

    unsigned percentComplete() const { return percentComplete_; }
    const std::string& debugInfo() const { return debugInfo_; }
    std::string description() const override;

private:
    const unsigned percentComplete_;
    const std::string debugInfo_;
};

class TSESyncEngineBridgeItemListEvent : public TSESyncEvent {
public:
    explicit TSESyncEngineBridgeItemListEvent(std::vector<std::string> files) : files_(std::move(files)) {}

    const std::vector<std::string>& files() const { return files_; }
    std::string description() const override;

private:
    const std::vector<std::string> files_;
};

}  // namespace tse
