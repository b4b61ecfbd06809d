#pragma once
// The kit's file system for the maker's cloud storage ("tsvf://" followed by the host). Items are addressed
// by id on the service, so every operation first turns the kit's path into an id through the process-wide
// id cache g_TavexFileList, then asks the sync API under "/api/" and keeps the cache up to date itself.
//
// The connection's user is the access token (bearer mode); with a password as well, a token is fetched
// from the identity service with the password grant, kept for the connection and fetched again after a 401.
//
// Error codes: 2 authentication, 3 not in the cache, 4 lost connection or time-out, 5 bad configuration or
// local file error, 7 refused or unreadable answer, 8 quota exceeded, 10 stopped, 11 cache inconsistency,
// 12 the file changed in the cloud since the job looked (a condition refused).

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/synckit/http_socket.h"
#include "platform/synckit/http_txn.h"
#include "platform/synckit/inet_file_sys.h"
#include "sync/cs_long_poll.h"

namespace tse {

inline constexpr int kTavexErrAuth = 2;
inline constexpr int kTavexErrNotCached = 3;
inline constexpr int kTavexErrQuota = 8;

inline constexpr const char* kTavexNoEventsHeader = "X-Driftcell-No-Events: true\r\n";

// One server the file system offers for an account.
struct TavexServerEntry {
    std::string host;
    std::string user;
    int port = 0;
};

class TavexFS : public synckit::GsInetFileSys {
public:
    TavexFS();
    ~TavexFS() override;

    std::unique_ptr<synckit::GsInetFileSys> Clone() const override;
    bool GetBool(int property) const override;
    std::string GetStr(int property) const override;
    int GetDefaultPort() const override { return 443; }
    void Init() override;
    bool ListServers(const synckit::GsConnectInfo& info, std::vector<TavexServerEntry>* servers,
                     synckit::ICopyProgress* progress, std::string* error) const;

    bool ConnectFS(const synckit::GsConnectInfo& info, synckit::ICopyProgress* progress,
                   synckit::SibTermErr* error) override;
    void Disconnect() override;

    // Metadata and changes.
    bool GetInfo(const std::string& path, synckit::CFileInfo* info, bool* notFound, synckit::SibTermErr* error) override;
    bool ListDir(const std::string& path, std::vector<synckit::CFileInfo>* items, synckit::SibTermErr* error) override;
    bool MoveFile(const std::string& from, const std::string& to, synckit::SibTermErr* error) override;
    bool MoveFolder(const std::string& from, const std::string& to, synckit::SibTermErr* error) override;
    bool DeleteFile(const std::string& path, synckit::SibTermErr* error) override;
    // The delete carries "If-Unmodified-Since" with the seen modification time (plus the second the service's
    // times may run ahead): a file changed in the cloud since is refused, its record refreshed, code 12.
    bool DeleteFileIf(const std::string& path, const synckit::CFileInfo& seen, synckit::SibTermErr* error) override;
    bool DeleteFolder(const std::string& path, synckit::SibTermErr* error) override;
    bool MakeFolder(const std::string& path, synckit::SibTermErr* error) override;
    bool GetFileModTime(const std::string& path, std::int64_t* modTime, std::int64_t* createTime,
                        synckit::SibTermErr* error) override;
    bool GetFreeDiskSpace(const std::string& path, std::int64_t* freeForUser, std::int64_t* freeTotal,
                          std::int64_t* total, synckit::SibTermErr* error) override;
    virtual bool GetFreeDiskSpaceCached(const std::string& path, std::int64_t* freeForUser, std::int64_t* freeTotal,
                                        std::int64_t* total, synckit::SibTermErr* error);
    virtual bool GetFreeDiskSpaceDirect(const std::string& path, std::int64_t* freeForUser, std::int64_t* freeTotal,
                                        std::int64_t* total, synckit::SibTermErr* error);

    // Content.
    bool DownloadFile(const std::string& path, const std::string& localPath, std::int64_t* bytes,
                      synckit::SibTermErr* error) override;
    bool UploadFile(synckit::GsFileToRead& source, const std::string& path, synckit::SibTermErr* error) override;

    // Change monitoring on the long-poll connection.
    bool StartMonitoring(const std::string& path, synckit::SibTermErr* error) override;
    bool GetChangedItems(std::vector<synckit::CFsItemChange>* changes, synckit::SibTermErr* error) override;
    bool StopMonitoring(synckit::SibTermErr* error) override;

    // The request routine: refuses while the id cache is empty, then runs _TavexRequest.
    bool TavexRequest(synckit::SibHttpTxn& txn, const std::string& method, const std::string& path,
                      synckit::ICopyProgress* progress, synckit::SibTermErr* error, bool noResend);
    // Without the cache check (the change monitor's registration and polls).
    bool _TavexRequest(synckit::SibHttpTxn& txn, const std::string& method, const std::string& path,
                       synckit::ICopyProgress* progress, synckit::SibTermErr* error, bool noResend);
    // A token from the identity service; `header` receives "Authorization: Bearer <token>\r\n".
    bool GetAuthHeader(bool optionFlag, const std::string& grantType, const std::string& extraFields,
                       std::string* header, synckit::SibTermErr* error);
    // Turns a failed exchange into the adapter's code and text.
    static void CheckError(synckit::SibHttpTxn& txn, synckit::SibTermErr* error);

    // The pause between passes of a dropped upload's probe (500 ms).
    static void SetProbePauseForTesting(int milliseconds);

    bool IsCacheConnected() const { return m_bConnected; }
    // An item of the kit's own state folder "_gsdata_" at the root.
    bool IsInternalPath(const std::string& path) const;
    CsLongPoll& Poll() { return *m_poll; }
    synckit::SibSocketProxyHttp& Socket() { return socket_; }

private:
    bool connectAccount(const synckit::GsConnectInfo& info, synckit::ICopyProgress* progress, synckit::SibTermErr* error);
    bool authorization(std::string* header, bool* fresh, synckit::SibTermErr* error);
    bool MoveObject(bool isFile, const std::string& from, const std::string& to, synckit::SibTermErr* error);
    bool sendMove(bool isFile, const std::string& from, const std::string& to, synckit::SibTermErr* error);
    bool probeDroppedUpload(const std::string& server, const std::string& parentId, const std::string& ownId,
                            std::string* newId, synckit::SibTermErr* error);
    bool isUploadAt(const std::string& entryId, const std::string& name, const std::string& parentId,
                    synckit::SibTermErr* error);
    void recordTransaction(const synckit::SibHttpTxn& txn, const std::string& itemId);
    bool deleteFile(const std::string& path, const std::int64_t* unmodifiedSince, synckit::SibTermErr* error);
    // After a refused condition (412): the cached record takes the file's size and time from the service,
    // so that the job sees the newer version; the answer becomes code 12.
    void refusedAsChanged(const std::string& id, const std::string& path, synckit::SibTermErr* error);

    std::unique_ptr<CsLongPoll> m_poll;
    bool m_bConnected = false;
    synckit::SibSocketProxyHttp socket_;
    std::string accountUrl_;  // "https://host[:port]"
    std::mutex tokenLock_;
    std::string tokenHeader_;  // the password grant's token of this connection
};

// Registers the prototype with the kit's file-system registry.
void RegisterTavexFS();

}  // namespace tse
