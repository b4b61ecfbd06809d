#include "platform/synckit/inet_file_sys.h"

#include "platform/foundation/strings.h"
#include "platform/synckit/kit_log.h"

namespace synckit {

namespace {
bool notSupported(SibTermErr* error, const char* what) {
    if (error) error->set(kSibErrLocal, std::string(what) + " is not supported by this file system");
    return false;
}
}  // namespace

std::string GsPathFolder(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string GsPathName(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool GsIsSafeName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    return name.find_first_of(std::string_view("/\\\0", 3)) == std::string::npos;
}

std::string GsFoldedName(const std::string& name) { return ns::lowercased(ns::uppercased(name)); }

bool GsSameFileState(const CFileInfo& now, const CFileInfo& seen) {
    if (now.exists() != seen.exists()) return false;
    if (!now.exists()) return true;
    if (now.isFolder() || seen.isFolder()) return now.isFolder() == seen.isFolder();
    if (now.identity.known() && seen.identity.known()) return now.identity == seen.identity && now.size == seen.size;
    return now.size == seen.size && now.modTime == seen.modTime;
}

void GsInetFileSys::Init() {
    connected_ = false;
    rootDir_.clear();
}

void GsInetFileSys::FsLog(int level, const std::string& line) {
    if (progress_ && progress_->cbFsWillLog(level)) progress_->cbFsLog(level, line);
    g_lf.Log(level, line);
}

bool GsInetFileSys::BreakURL(const std::string& url, GsUrlParts* parts, SibTermErr* error) const {
    std::string prefix = GetStr(kFsPropSchemePrefix);
    std::string scheme = prefix.substr(0, prefix.find(':'));
    return GsBreakURL(url, scheme, GetDefaultPort(), parts, error);
}

bool GsInetFileSys::CanHandlePath(const std::string& url) const { return BreakURL(url, nullptr, nullptr); }

void GsInetFileSys::Disconnect() {
    if (IsConnected()) Init();
}

std::string GsInetFileSys::GetServer() const {
    GsUrlParts parts;
    if (!BreakURL(connectInfo_.url, &parts, nullptr)) return GetSchemeName();
    return GetSchemeName() + parts.host;
}

bool GsInetFileSys::IsFile(const std::string& path, SibTermErr* error) {
    CFileInfo info;
    bool notFound = false;
    return GetInfo(path, &info, &notFound, error) && !notFound && !info.isFolder();
}

bool GsInetFileSys::IsFolder(const std::string& path, SibTermErr* error) {
    CFileInfo info;
    bool notFound = false;
    return GetInfo(path, &info, &notFound, error) && !notFound && info.isFolder();
}

bool GsInetFileSys::GetFreeDiskSpace(const std::string&, std::int64_t*, std::int64_t*, std::int64_t*, SibTermErr* error) {
    return notSupported(error, "Free space");
}

bool GsInetFileSys::GetFileModTime(const std::string& path, std::int64_t* modTime, std::int64_t* createTime,
                                   SibTermErr* error) {
    CFileInfo info;
    bool notFound = false;
    if (!GetInfo(path, &info, &notFound, error)) return false;
    if (notFound) {
        if (error) error->set(kSibErrLocal, "no such item: " + path);
        return false;
    }
    if (modTime) *modTime = info.modTime;
    if (createTime) *createTime = info.createTime;
    return true;
}

bool GsInetFileSys::SetFileModTime(const std::string&, std::int64_t, std::int64_t, SibTermErr* error) {
    return notSupported(error, "Setting times");
}

bool GsInetFileSys::MoveFile(const std::string&, const std::string&, SibTermErr* error) {
    return notSupported(error, "Moving");
}

bool GsInetFileSys::MoveFolder(const std::string&, const std::string&, SibTermErr* error) {
    return notSupported(error, "Moving");
}

bool GsInetFileSys::DeleteFileIf(const std::string& path, const CFileInfo& seen, SibTermErr* error) {
    CFileInfo now;
    bool notFound = false;
    if (!GetInfo(path, &now, &notFound, error)) return false;
    if (notFound) now = CFileInfo{};
    if (!GsSameFileState(now, seen)) {
        if (error) error->set(kSibErrChangedMeanwhile, path + " changed since the analysis; not deleted");
        return false;
    }
    return DeleteFile(path, error);
}

bool GsInetFileSys::DeleteFolder(const std::string&, SibTermErr* error) { return notSupported(error, "Deleting folders"); }

bool GsInetFileSys::MakeFolder(const std::string&, SibTermErr* error) { return notSupported(error, "Making folders"); }

bool GsInetFileSys::StartMonitoring(const std::string&, SibTermErr* error) { return notSupported(error, "Monitoring"); }

bool GsInetFileSys::GetChangedItems(std::vector<CFsItemChange>*, SibTermErr* error) {
    return notSupported(error, "Monitoring");
}

bool GsInetFileSys::StopMonitoring(SibTermErr*) { return true; }

}  // namespace synckit
