#pragma once
// The "file" file system: a local folder ("file:///home/u/Docs", or "file://" followed by the folder). Listing
// and dates go through ns::FileManager; every write goes through the file operations that tests can fail.

#include "platform/synckit/inet_file_sys.h"

namespace synckit {

class GsLocalFileSys : public GsInetFileSys {
public:
    std::unique_ptr<GsInetFileSys> Clone() const override { return std::make_unique<GsLocalFileSys>(); }
    bool GetBool(int property) const override;
    std::string GetStr(int property) const override;
    int GetDefaultPort() const override { return 0; }

    bool ConnectFS(const GsConnectInfo& info, ICopyProgress* progress, SibTermErr* error) override;

    bool ListDir(const std::string& path, std::vector<CFileInfo>* items, SibTermErr* error) override;
    bool GetInfo(const std::string& path, CFileInfo* info, bool* notFound, SibTermErr* error) override;
    bool SetFileModTime(const std::string& path, std::int64_t modTime, std::int64_t createTime,
                        SibTermErr* error) override;
    bool MoveFile(const std::string& from, const std::string& to, SibTermErr* error) override;
    bool MoveFolder(const std::string& from, const std::string& to, SibTermErr* error) override;
    bool DeleteFile(const std::string& path, SibTermErr* error) override;
    bool DeleteFileIf(const std::string& path, const CFileInfo& seen, SibTermErr* error) override;
    bool DeleteFolder(const std::string& path, SibTermErr* error) override;
    bool MakeFolder(const std::string& path, SibTermErr* error) override;
    bool DownloadFile(const std::string& path, const std::string& localPath, std::int64_t* bytes,
                      SibTermErr* error) override;
    bool UploadFile(GsFileToRead& source, const std::string& path, SibTermErr* error) override;
    bool GetFreeDiskSpace(const std::string& path, std::int64_t* freeForUser, std::int64_t* freeTotal,
                          std::int64_t* total, SibTermErr* error) override;

    std::optional<std::string> GetLocalPath(const std::string& path) const override;

private:
    // The local path of a side path, refusing any component that could leave the root.
    bool resolve(const std::string& path, std::string* local, SibTermErr* error) const;
};

// What a local item is now (the item itself, never what a link points at): false when there is nothing,
// or something other than a file or a folder.
bool GsStatLocal(const std::string& localPath, CFileInfo* info);
GsFileIdentity GsIdentityOfDescriptor(int fd);
// Whether a file found under a new name is the one seen under the old: only its change time may differ,
// which a rename sets on some file systems.
bool GsSameFileAfterRename(const CFileInfo& now, const CFileInfo& seen);

// Puts the finished temporary `temporary` in the place of `target`, but only while `target` is still what
// `seen` describes (nothing there when `seen` does not exist). The file found is swapped out in one step
// and removed only when it is the one seen; a file saved in the moment between is swapped back. Code 12
// when the target changed: the temporary is then left for the caller to discard.
bool GsReplaceLocalFile(const std::string& temporary, const std::string& target, const CFileInfo& seen,
                        SibTermErr* error);

// Copies a local file into an open descriptor in blocks, asking `progress` between blocks (code 10 when it
// says stop) and reporting the count to `bytes`. Code 5 for read or write failures.
bool GsCopyFileToDescriptor(const std::string& sourcePath, int fd, ICopyProgress* progress, std::int64_t* bytes,
                            SibTermErr* error);
// Gives a local item the modification and creation times (Unix seconds); false with code 5.
bool GsSetLocalTimes(const std::string& localPath, std::int64_t modTime, std::int64_t createTime, SibTermErr* error);

}  // namespace synckit
