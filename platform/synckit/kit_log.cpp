#include "platform/synckit/kit_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <ctime>

#include "platform/foundation/regular_expression.h"

namespace synckit {

CLogFile g_lf;
int g_nLogLevel = 3;

namespace {

std::string utcStamp() {
    std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
    return text;
}

}  // namespace

std::string GsRedactSecrets(const std::string& text) {
    using Expression = ns::RegularExpression;
    static const Expression kPatterns[] = {
        Expression(R"re(((?:Proxy-)?Authorization\s*:\s*)[^\r\n]*)re", Expression::CaseInsensitive),
        Expression(R"re((Bearer\s+)[^\s"',;&]+)re", Expression::CaseInsensitive),
        Expression(R"re(((?:password|passwd|pwd|access_token|refresh_token|token|client_secret)"?\s*[=:]\s*"?)[^\s"&,;}]+)re",
                   Expression::CaseInsensitive),
    };
    std::string result = text;
    for (const auto& pattern : kPatterns) result = pattern.replacingMatches(result, "$1<hidden>");
    return result;
}

void CLogFile::SetFolder(const std::string& folder) {
    std::lock_guard lock(mutex_);
    folder_ = folder;
}

void CLogFile::SetLogPrefix(const std::string& prefix) {
    std::lock_guard lock(mutex_);
    prefix_ = prefix;
}

std::string CLogFile::Path() const {
    std::lock_guard lock(mutex_);
    return folder_.empty() ? std::string() : folder_ + "/" + kKitLogFileName;
}

void CLogFile::Log(int level, const std::string& line) {
    if (level > g_nLogLevel) return;
    std::string text = GsRedactSecrets(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    std::lock_guard lock(mutex_);
    if (folder_.empty()) return;
    std::string entry = utcStamp() + " " + (prefix_.empty() ? std::string() : prefix_ + ": ") + text + "\n";
    int fd = ::open((folder_ + "/" + kKitLogFileName).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return;
    std::size_t done = 0;
    while (done < entry.size()) {
        ssize_t written = ::write(fd, entry.data() + done, entry.size() - done);
        if (written <= 0) break;
        done += static_cast<std::size_t>(written);
    }
    ::close(fd);
}

}  // namespace synckit
