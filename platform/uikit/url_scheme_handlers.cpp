/*
 * Finds out whether the desktop has a program for a URL scheme. Callers ask urlSchemeIsHandled,
 * which passes the question to the installed query; desktopHandlesURLScheme can be that query, and
 * it checks the scheme, runs xdg-mime through programOutput and looks for a name in the answer.
 * The query is one unlocked process-wide value.
 */
#include "platform/uikit/url_scheme_handlers.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>

extern char** environ;

namespace ui {

namespace {

URLSchemeQuery& schemeQuery() {
    static URLSchemeQuery query;
    return query;
}

}  // namespace

void setURLSchemeQuery(URLSchemeQuery query) { schemeQuery() = std::move(query); }

bool urlSchemeIsHandled(const std::string& scheme) {
    const URLSchemeQuery& query = schemeQuery();
    return query && query(scheme);
}

std::optional<std::string> urlScheme(const std::string& url) {
    const auto colon = url.find(':');
    if (colon == std::string::npos || colon == 0) return std::nullopt;
    std::string scheme = url.substr(0, colon);
    // The cast matters: the cctype functions are undefined for negative char values.
    if (!std::isalpha(static_cast<unsigned char>(scheme[0]))) return std::nullopt;
    for (char& c : scheme) {
        const auto u = static_cast<unsigned char>(c);
        if (!std::isalnum(u) && c != '+' && c != '-' && c != '.') return std::nullopt;
        c = static_cast<char>(std::tolower(u));
    }
    return scheme;
}

std::optional<std::string> programOutput(const std::vector<std::string>& argv) {
    if (argv.empty() || argv[0].empty()) return std::nullopt;
    int fds[2];
    if (pipe(fds) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output becomes the pipe's write end, after which it needs neither
    // original descriptor.
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its write end before reading, or read would never report end of file.
    close(fds[1]);
    std::string out;
    if (spawned == 0) {
        char buffer[512];
        for (;;) {
            const ssize_t n = read(fds[0], buffer, sizeof buffer);
            if (n > 0) out.append(buffer, static_cast<std::size_t>(n));
            else if (n == 0 || errno != EINTR) break;
        }
    }
    close(fds[0]);
    if (spawned != 0) return std::nullopt;
    int status = 0;
    // Waiting also reaps the child, and a signal must not cut it short.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return out;
}

bool desktopHandlesURLScheme(const std::string& scheme) {
    const auto checked = urlScheme(scheme + ":");
    // Comparing with the parsed form refuses upper case and embedded colons: "a:b" parses to "a",
    // which differs.
    if (!checked || *checked != scheme) return false;
    const auto answer = programOutput({"xdg-mime", "query", "default", "x-scheme-handler/" + scheme});
    if (!answer) return false;
    // A successful run that printed just whitespace names no program.
    return answer->find_first_not_of(" \t\r\n") != std::string::npos;
}

}  // namespace ui
