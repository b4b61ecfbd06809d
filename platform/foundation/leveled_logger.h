#pragma once
// A leveled logger over the system log: each line carries a flag (1 errors, 4 steps, 8 details) and is
// written only when the logger's level holds that flag (0 nothing, 15 everything). Secrets never reach a
// line in the clear: callers mask the values they know to be secret with maskSecret, and every line is
// scrubbed once more of the values of the parameters that carry secrets ("access_token=...",
// "\"refresh_token\": \"...\"", "Bearer ...").

#include <atomic>
#include <string>
#include <string_view>
#include <utility>

#include "platform/foundation/format.h"
#include "platform/foundation/system_log.h"
#include "platform/foundation/value.h"

namespace ns {

enum LogFlag : int {
    LogFlagError = 1,
    LogFlagStep = 4,
    LogFlagDetail = 8,
    LogLevelAll = 15,
};

class LeveledLogger {
public:
    explicit LeveledLogger(std::string prefix) : prefix_(std::move(prefix)) {}

    int level() const { return level_.load(); }
    void setLevel(int level) { level_.store(level); }
    bool isEnabled(int flag) const { return (level() & flag) != 0; }

    template <typename... Args>
    void log(int flag, const std::string& fmt, const Args&... args) const {
        if (isEnabled(flag)) systemLog(prefix_ + scrubSecrets(format(fmt, args...)));
    }

    // A secret as it may be shown: its length only.
    static std::string maskSecret(std::string_view secret);
    // The text with the value of every secret-carrying parameter masked, in a URL or form ("name=value"),
    // in JSON ("\"name\": \"value\"") and after "Bearer ".
    static std::string scrubSecrets(std::string_view text);
    // Whether a parameter of this name carries a secret (tokens, codes, secrets, passwords).
    static bool isSecretParameterName(std::string_view name);
    // "name=value" pairs of the parameters in key order, secret values masked.
    static std::string describeParameters(const Dictionary& parameters);

private:
    std::string prefix_;
    std::atomic<int> level_{0};
};

}  // namespace ns
