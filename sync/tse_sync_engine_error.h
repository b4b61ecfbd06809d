#pragma once
// Turns the engine's free-text failure reports (a job's return-code text, an item's message) into the
// facade's error codes, and answers what the facade does with a code: skip it, stop, or fail the job.
//
// The rules are tried in a fixed order and the first that matches decides: a report of a user stop wins
// over everything, an expired token over a failed connection, a full disk over the local file system's
// own complaints. A text no rule knows gives 1; 2 is never given.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/error.h"
#include "platform/foundation/regular_expression.h"

namespace tse {

class TSESyncEngineBridgeItemEvent;

class TSESyncEngineError {
public:
    // The process's one instance; its expressions are compiled on the first call.
    static TSESyncEngineError& get();

    int codeFromMessage(const std::string& message) const;
    // The server did not give or did not accept the access token (7, 8).
    static bool errorRequiresStopping(int code);
    // No connection, quota exceeded, disk full (14, 30, 35).
    static bool errorRequiresFailing(int code);
    // None, a failed delete of the engine's own state folder (33), or any report of a user stop.
    bool errorCanBeSkipped(const ns::ErrorPtr& error) const;
    // With an item: a failed delete (33) or open (24) of a device file that is gone by now.
    bool errorCanBeSkipped(const ns::ErrorPtr& error, const std::shared_ptr<TSESyncEngineBridgeItemEvent>& item) const;

    // A case-insensitive expression that matches anywhere in a text.
    class Rule {
    public:
        Rule(const char* name, const std::string& pattern, int code);
        bool matches(const std::string& text) const;
        const char* name() const { return name_; }
        int code() const { return code_; }

    private:
        const char* name_;
        ns::RegularExpression expression_;
        int code_;
    };

private:
    TSESyncEngineError();
    void buildExpressions();

    std::vector<Rule> rules_;
    std::optional<Rule> stateFolder_, userStop_;
};

}  // namespace tse
