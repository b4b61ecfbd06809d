#pragma once
// The kit's virtual file system: what the job asks of each side. A file system is made for a URL scheme
// (FileSysLib clones a registered prototype), connected with a GsConnectInfo, and then asked about paths
// relative to its root: "" is the root, "/a/b" an item below it. Operations answer false and fill the error
// record; the base answers what a file system without that ability answers.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/synckit/connect_info.h"
#include "platform/synckit/copy_progress.h"
#include "platform/synckit/file_info.h"
#include "platform/synckit/sib_term_err.h"

namespace synckit {

// Property numbers of GetBool / GetStr that the kit itself reads.
inline constexpr int kFsPropDisplayName = 0;    // GetStr: the file system's name
inline constexpr int kFsPropSchemePrefix = 1;   // GetStr: "scheme://"
inline constexpr int kFsPropIllegalChars = 2;   // GetStr: characters a name may not hold
inline constexpr int kFsPropNoLogin = 20;       // GetBool: needs no user or password
inline constexpr int kFsPropFoldsCase = 28;     // GetBool: names that differ only in case are one name
inline constexpr int kFsPropSecureOption = 107; // GetBool: takes the secure flag
inline constexpr int kFsPropAlwaysSecure = 108; // GetBool: secure whatever the flag says
inline constexpr int kFsPropChangeMonitor = 110;  // GetBool: StartMonitoring / GetChangedItems work

class GsInetFileSys {
public:
    virtual ~GsInetFileSys() = default;

    virtual std::unique_ptr<GsInetFileSys> Clone() const = 0;
    virtual bool GetBool(int property) const = 0;
    virtual std::string GetStr(int property) const = 0;
    virtual int GetDefaultPort() const = 0;

    // Forgets the connection.
    virtual void Init();
    virtual void FsLog(int level, const std::string& line);
    virtual bool BreakURL(const std::string& url, GsUrlParts* parts, SibTermErr* error) const;
    virtual bool CanHandlePath(const std::string& url) const;

    virtual bool ConnectFS(const GsConnectInfo& info, ICopyProgress* progress, SibTermErr* error) = 0;
    virtual void Disconnect();
    virtual bool IsConnected() const { return connected_; }
    virtual void SetProgress(ICopyProgress* progress) { progress_ = progress; }
    ICopyProgress* GetProgress() const { return progress_; }
    virtual void SetRootDir(const std::string& root) { rootDir_ = root; }
    const std::string& GetRootDir() const { return rootDir_; }
    virtual std::string GetURL() const { return connectInfo_.url; }
    virtual std::string GetServer() const;
    virtual std::string GetSchemeName() const { return GetStr(kFsPropSchemePrefix); }
    const GsConnectInfo& GetConnectInfo() const { return connectInfo_; }

    // Metadata.
    virtual bool ListDir(const std::string& path, std::vector<CFileInfo>* items, SibTermErr* error) = 0;
    virtual bool GetInfo(const std::string& path, CFileInfo* info, bool* notFound, SibTermErr* error) = 0;
    virtual bool IsFile(const std::string& path, SibTermErr* error);
    virtual bool IsFolder(const std::string& path, SibTermErr* error);
    virtual bool GetFreeDiskSpace(const std::string& path, std::int64_t* freeForUser, std::int64_t* freeTotal,
                                  std::int64_t* total, SibTermErr* error);
    virtual bool GetFileModTime(const std::string& path, std::int64_t* modTime, std::int64_t* createTime,
                                SibTermErr* error);
    virtual bool SetFileModTime(const std::string& path, std::int64_t modTime, std::int64_t createTime,
                                SibTermErr* error);

    // Changes.
    virtual bool MoveFile(const std::string& from, const std::string& to, SibTermErr* error);
    virtual bool MoveFolder(const std::string& from, const std::string& to, SibTermErr* error);
    virtual bool DeleteFile(const std::string& path, SibTermErr* error) = 0;
    // Deletes the file only while it is still the one `seen` describes (what the job's analysis read);
    // otherwise nothing changes and the answer is false with code 12 (or the refusal the file system got).
    // The base compares size and modification time just before deleting.
    virtual bool DeleteFileIf(const std::string& path, const CFileInfo& seen, SibTermErr* error);
    virtual bool DeleteFolder(const std::string& path, SibTermErr* error);
    virtual bool MakeFolder(const std::string& path, SibTermErr* error);

    // Content. DownloadFile writes the item into a local file (the caller's temporary file) and gives it the
    // item's dates; UploadFile makes or replaces the item from a local file. Both stream, report bytes to the
    // progress object and stop (code 10) when it asks.
    virtual bool DownloadFile(const std::string& path, const std::string& localPath, std::int64_t* bytes,
                              SibTermErr* error) = 0;
    virtual bool UploadFile(GsFileToRead& source, const std::string& path, SibTermErr* error) = 0;

    // The local folder behind a path, for file systems on this machine; nothing for the others.
    virtual std::optional<std::string> GetLocalPath(const std::string& path) const { return std::nullopt; }
    // The path on the server, for logs and name checks.
    virtual std::string GetServerPath(const std::string& path) const { return path; }

    // Transfer-rate caps in KiB/s (0: none), handed on by the job before each transfer.
    virtual void SetBandwidthLimits(int downloadKiB, int uploadKiB) {
        downloadKiB_ = downloadKiB;
        uploadKiB_ = uploadKiB;
    }

    // Change monitoring; the base has none.
    virtual bool StartMonitoring(const std::string& path, SibTermErr* error);
    // Blocks until changes arrive or StopMonitoring (from another thread) frees it.
    virtual bool GetChangedItems(std::vector<CFsItemChange>* changes, SibTermErr* error);
    virtual bool StopMonitoring(SibTermErr* error);

protected:
    GsConnectInfo connectInfo_;
    ICopyProgress* progress_ = nullptr;
    std::string rootDir_;
    bool connected_ = false;
    int downloadKiB_ = 0;
    int uploadKiB_ = 0;
};

// The folder part ("/a" of "/a/b", "" of "/b") and the name part ("b") of a path.
std::string GsPathFolder(const std::string& path);
std::string GsPathName(const std::string& path);
// True when a name from a side may be used as one path component: not empty, ".", "..", and no "/", "\" or NUL.
bool GsIsSafeName(const std::string& name);
// A name as a file system that folds case compares it: two names are one when these are equal.
std::string GsFoldedName(const std::string& name);
// Whether what a side holds now is still the file the analysis read: the identity where both know one,
// else the size and the modification time.
bool GsSameFileState(const CFileInfo& now, const CFileInfo& seen);

}  // namespace synckit
