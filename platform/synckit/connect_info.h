#pragma once
// How a file system reaches its side: the side's URL and login, and the parser that breaks such a URL into
// scheme, host, port and root path.

#include <string>

#include "platform/synckit/sib_term_err.h"

namespace synckit {

struct GsConnectInfo {
    std::string url;
    std::string user;      // for token-based services: the access token
    std::string password;  // never logged
    bool longPoll = false;  // the connection made to watch for changes
    bool secure = false;
    bool loginOption = false;

    void SetSecure(bool value) { secure = value; }
    void SetPwd(std::string value) { password = std::move(value); }
};

struct GsUrlParts {
    std::string scheme;    // lower case
    std::string host;      // without brackets for IPv6 literals
    int port = 0;          // the default port when the URL names none
    std::string rootPath;  // "" or "/..." after the authority; for "file" the local folder
};

// "scheme://host[:port][/path]". For the "file" scheme everything after "file://" is the local folder. False
// with code 5 when the URL has no scheme, another scheme than `expectedScheme` (when given), an empty host
// for a network scheme, or a bad port.
bool GsBreakURL(const std::string& url, const std::string& expectedScheme, int defaultPort, GsUrlParts* parts,
                SibTermErr* error);

// True for 127.0.0.0/8, ::1 and "localhost": hosts reached without leaving the machine.
bool GsIsLoopbackHost(const std::string& host);

}  // namespace synckit
