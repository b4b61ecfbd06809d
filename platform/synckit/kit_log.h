#pragma once
// The kit log: one file in the job's profile folder, each line with the date and the job's name in front,
// lines above the current level left out. Secrets (Authorization lines, bearer tokens, passwords, access
// tokens) are blotted out before anything is written.

#include <mutex>
#include <string>

namespace synckit {

inline constexpr const char* kKitLogFileName = "synckit.log";

class CLogFile {
public:
    // The folder the log file goes into; "" stops logging.
    void SetFolder(const std::string& folder);
    void SetLogPrefix(const std::string& prefix);
    std::string Path() const;

    // Writes the line when `level` is at most the process-wide log level. A missing final newline is added.
    void Log(int level, const std::string& line);

private:
    mutable std::mutex mutex_;
    std::string folder_;
    std::string prefix_;
};

// The kit's log and its level (0 errors only ... higher: more detail).
extern CLogFile g_lf;
extern int g_nLogLevel;

// `text` with every secret replaced by "<hidden>".
std::string GsRedactSecrets(const std::string& text);

}  // namespace synckit
