/*
 * Connects the kit to the account and makes ordinary connections wait for the shared id cache. A
 * long-poll connection marks a population as running before it connects; other connections poll
 * that flag, then need a filled cache before they go on to the account. If the long-poll
 * connection fails, it clears the flag and leaves its error in the cache object, where the waiting
 * connections pick it up. The population fields are read and written under the cache's lock.
 */
#include "sync/tavex_fs.h"

#include <chrono>
#include <thread>

#include "platform/foundation/format.h"
#include "platform/synckit/file_sys_lib.h"
#include "platform/synckit/kit_log.h"
#include "sync/tavex_file_list.h"
#include "sync/tavex_settings.h"

namespace tse {

using synckit::SibTermErr;

namespace {
// At 300 ms a pass, the waiting message logged every 100 passes appears about every 30 seconds.
constexpr int kPopulationWaitMs = 300;
}

TavexFS::TavexFS() : m_poll(std::make_unique<CsLongPoll>(this)) { Init(); }

TavexFS::~TavexFS() { Init(); }

// The clone starts unconnected: neither the connection details nor the token header are carried
// over.
std::unique_ptr<synckit::GsInetFileSys> TavexFS::Clone() const { return std::make_unique<TavexFS>(); }

bool TavexFS::GetBool(int property) const {
    switch (property) {
        case 28: case 30: case 32: case 39: case 100: case 104: case 107: case 108: case 110: case 112: case 116:
        case 117: case 118: case 119: case 130: case 132: return true;
        default: return false;
    }
}

std::string TavexFS::GetStr(int property) const {
    switch (property) {
        case 0: return "Tavex Cloud";
        case 1: return "tsvf://";
        case 2: return "*<>:|\\/";
        case 4: return IsConnected() ? "Tavex Cloud" : "Disconnected";
        case 133: return "Username";
        case 134: return "Password";
        default: return {};
    }
}

void TavexFS::Init() {
    m_bConnected = false;
    synckit::GsInetFileSys::Init();
}

bool TavexFS::ListServers(const synckit::GsConnectInfo&, std::vector<TavexServerEntry>* servers,
                          synckit::ICopyProgress*, std::string*) const {
    servers->push_back(TavexServerEntry{CsGetCloudServer(), {}, 0});
    return true;
}

void TavexFS::Disconnect() {
    // Comes before the connected test, so a long-poll socket is aborted even when the connection
    // was never completed.
    if (connectInfo_.longPoll) socket_.Abort();
    if (IsConnected()) Init();
}

bool TavexFS::IsInternalPath(const std::string& path) const {
    const std::string serverPath = GetServerPath(path);
    std::string_view server(serverPath);
    while (!server.empty() && server.front() == '/') server.remove_prefix(1);
    // "/_gsdata_/x" counts as internal. A path shorter than eight characters simply compares
    // unequal, since substr shortens the count to what is there.
    return server.substr(0, 8) == "_gsdata_";
}

// On success a long-poll connection leaves the population flag set, because filling the cache is a
// separate step after connecting. Until that flag is cleared, ordinary connections stay in the
// loop below.
bool TavexFS::ConnectFS(const synckit::GsConnectInfo& info, synckit::ICopyProgress* progress, SibTermErr* error) {
    SetProgress(progress);
    connectInfo_ = info;
    {
        std::lock_guard tokenLock(tokenLock_);
        tokenHeader_.clear();
    }
    if (info.longPoll) {
        FsLog(2, "TavexFS::ConnectFS: connecting longpoll");
        // One lock spans the checks and the flag, so no other connection can see the flag set
        // together with an error left from an earlier run.
        std::lock_guard lock(g_TavexFileList.Lock());
        TAVEX_CHECK(g_TavexFileList.IsEmpty(), "long-poll connection made while the cache is filled");
        TAVEX_CHECK(!g_TavexFileList.populationInProgress, "long-poll connection made while a population runs");
        g_TavexFileList.populationInProgress = true;
        g_TavexFileList.populationErrorCode = 0;
        g_TavexFileList.populationErrorText.clear();
    } else {
        for (int passes = 0;;) {
            {
                std::lock_guard lock(g_TavexFileList.Lock());
                // The lock is released before each sleep; holding it would keep the population
                // from entering items, and the wait would never end.
                if (!g_TavexFileList.populationInProgress) break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(kPopulationWaitMs));
            ++passes;
            if (progress && progress->cbShouldStop(error, nullptr)) return false;
            if (passes % 100 == 0) FsLog(2, ns::format("TavexFS::ConnectFS: still waiting for cache (%d)", passes));
        }
        std::lock_guard lock(g_TavexFileList.Lock());
        // The population has ended but left nothing, so its recorded error becomes this
        // connection's error.
        if (g_TavexFileList.IsEmpty()) {
            if (g_TavexFileList.populationErrorCode != 0) {
                error->set(g_TavexFileList.populationErrorCode, "Cache is empty: " + g_TavexFileList.populationErrorText);
            } else {
                TavexTrace(__FILE__, __LINE__, "empty cache without a population error");
                error->set(synckit::kSibErrInternal, "Cache is empty and no error set");
            }
            return false;
        }
    }
    if (!connectAccount(info, progress, error)) {
        // A long-poll connection that fails ends the population it began, so that no other connection
        // waits for it forever; they fail with its error instead.
        if (info.longPoll) {
            std::lock_guard lock(g_TavexFileList.Lock());
            g_TavexFileList.populationInProgress = false;
            g_TavexFileList.populationErrorCode = error->code;
            g_TavexFileList.populationErrorText = error->text;
        }
        return false;
    }
    return true;
}

bool TavexFS::connectAccount(const synckit::GsConnectInfo& info, synckit::ICopyProgress* progress, SibTermErr* error) {
    synckit::GsUrlParts parts;
    if (!BreakURL(info.url, &parts, error)) return false;
    if (!parts.rootPath.empty()) {
        error->set(synckit::kSibErrLocal, "Root directory is not root of Hub account; URI path must be empty");
        return false;
    }
    if (info.user.empty()) {
        error->set(synckit::kSibErrLocal, "Empty UserID");
        return false;
    }
    // A host containing a colon is an IPv6 address and needs brackets to keep it apart from the
    // port: "::1" with the non-default port 8443 becomes "[::1]:8443". The default port is left
    // out.
    std::string host = parts.host.find(':') != std::string::npos ? "[" + parts.host + "]" : parts.host;
    if (parts.port != GetDefaultPort()) host += ":" + std::to_string(parts.port);
    accountUrl_ = CsBaseUrlForHost(host);
    socket_.SetTimeout(synckit::kDefaultSocketTimeout);
    FsLog(3, ns::format("send/receive timeout: %d seconds", synckit::kDefaultSocketTimeout));
    FsLog(3, "using multipart uploads: 0");
    if (!socket_.ConnectHttp(accountUrl_, progress, error)) return false;
    SetRootDir(parts.rootPath);
    // Both flags are set only after the socket has connected, so each earlier return leaves them
    // as they were.
    m_bConnected = true;
    connected_ = true;
    return true;
}

void RegisterTavexFS() { synckit::FileSysLib::Register(std::make_unique<TavexFS>()); }

}  // namespace tse
