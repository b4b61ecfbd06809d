/*
 * Operations look up the id of a path in `entries_`, send one request with it, and change the map
 * only after that request succeeded. ListDir and GetInfo answer from the map alone, so a change
 * made in the cloud by someone else shows only after a new connection. ConnectFS has to come
 * first, since it fills the map and sets the login that request() sends. Folders have to be known
 * before anything is created in them, because the parent's id is part of the request.
 */
#pragma once
// A small file system over the cloud-storage double's sync API (scheme "cloudtest"), for end-to-end jobs in
// the kit's tests: it reads the index once at connection, then keeps its own path-to-id map up to date.

#include <map>
#include <string>

#include "platform/synckit/http_socket.h"
#include "platform/synckit/inet_file_sys.h"
#include "platform/synckit/inet_time.h"
#include "platform/synckit/json_reader.h"
#include "platform/synckit/local_file_sys.h"
#include "platform/synckit/url_escape.h"

namespace synckit_test {

using namespace synckit;

class CloudDoubleFileSys : public GsInetFileSys {
public:
    // The clone starts unconnected, with no entries and no login, and needs its own ConnectFS.
    std::unique_ptr<GsInetFileSys> Clone() const override { return std::make_unique<CloudDoubleFileSys>(); }
    bool GetBool(int) const override { return false; }
    std::string GetStr(int property) const override { return property == kFsPropSchemePrefix ? "cloudtest://" : ""; }
    int GetDefaultPort() const override { return 80; }

    bool ConnectFS(const GsConnectInfo& info, ICopyProgress* progress, SibTermErr* error) override {
        SetProgress(progress);
        // Stored before the index is asked for, because request() takes the bearer token from it.
        connectInfo_ = info;
        GsUrlParts parts;
        if (!BreakURL(info.url, &parts, error)) return false;
        if (!socket_.ConnectHttp("http://" + parts.host + ":" + std::to_string(parts.port), progress, error)) return false;
        SibHttpTxn txn;
        if (!request(txn, "GET", "/api/sync/index", error)) return false;
        GsJsonReader reader;
        std::string parseError;
        if (!reader.Parse(txn.GetResponseText(), &parseError) || !reader.Root().isArray()) {
            return error->set(kSibErrRefused, "bad index: " + parseError), false;
        }
        entries_.clear();
        const ns::Value& root = reader.Root().arrayValue().at(0);
        std::string rootId;
        GsJsonReader::GetStr(root, "id", &rootId);
        // The root is kept under the empty path, so top-level items get paths such as "/a" and
        // find their parent's id here.
        entries_[""] = {lastPart(rootId), folderInfo("")};
        enter(root, "");
        connected_ = true;
        return true;
    }

    bool ListDir(const std::string& path, std::vector<CFileInfo>* items, SibTermErr* error) override {
        if (!entries_.count(path)) return error->set(3, "no folder " + path), false;
        items->clear();
        std::string prefix = path + "/";
        for (const auto& [key, entry] : entries_) {
            // Direct children only: for "/a" the prefix is "/a/", which admits "/a/b" but not
            // "/a/b/c", where another slash follows. For the root the prefix is "/", and the
            // root's own empty key does not match it.
            if (key.starts_with(prefix) && key.find('/', prefix.size()) == std::string::npos) items->push_back(entry.info);
        }
        return true;
    }

    // A missing path is an answer and not an error: the call returns true with `notFound` set.
    bool GetInfo(const std::string& path, CFileInfo* info, bool* notFound, SibTermErr*) override {
        auto found = entries_.find(path);
        *notFound = found == entries_.end();
        *info = *notFound ? CFileInfo{} : found->second.info;
        return true;
    }

    bool MakeFolder(const std::string& path, SibTermErr* error) override {
        SibHttpTxn txn;
        std::string target = "/api/sync/directories?name=" + GsEscapeUrlComponent(GsPathName(path)) +
                             "&directory=" + entries_.at(GsPathFolder(path)).id;
        // The map at() call above throws for a parent that is not in the map, so folders are made
        // from the top down.
        if (!request(txn, "POST", target, error)) return false;
        // The service chooses the id; it is the last part of the Location header.
        entries_[path] = {lastPart(txn.GetReceivedHeader("location").value_or("")), folderInfo(GsPathName(path))};
        return true;
    }

    bool DeleteFile(const std::string& path, SibTermErr* error) override { return remove(path, "files", error); }
    bool DeleteFolder(const std::string& path, SibTermErr* error) override { return remove(path, "directories", error); }

    bool MoveFile(const std::string& from, const std::string& to, SibTermErr* error) override {
        Entry entry = entries_.at(from);
        // The old folder is named in each move, the new folder and name only when they differ:
        // "/a/x" to "/b/x" sends a directory and no name, "/a/x" to "/a/y" a name and no
        // directory.
        std::string target = "/api/sync/files/" + entry.id + "?old_directory=" + entries_.at(GsPathFolder(from)).id;
        if (GsPathFolder(from) != GsPathFolder(to)) target += "&directory=" + entries_.at(GsPathFolder(to)).id;
        if (GsPathName(from) != GsPathName(to)) target += "&name=" + GsEscapeUrlComponent(GsPathName(to));
        SibHttpTxn txn;
        if (!request(txn, "PUT", target, error)) return false;
        entries_.erase(from);
        entry.info.name = GsPathName(to);
        // The entry keeps its id and dates, so later requests reach the same file under its new
        // path.
        entries_[to] = entry;
        return true;
    }

    bool DownloadFile(const std::string& path, const std::string& localPath, std::int64_t* bytes,
                      SibTermErr* error) override {
        auto found = entries_.find(path);
        if (found == entries_.end()) return error->set(3, "no file " + path), false;
        SibHttpTxn txn;
        txn.SetResponseFile(localPath);
        bool ok = request(txn, "GET", "/api/sync/files/" + found->second.id, error);
        // Set on failure too, so the caller can count what arrived before a broken transfer.
        if (bytes) *bytes = txn.GetBytesReceived();
        // The local copy takes the cloud's dates from the map; after a failed request they are not
        // touched.
        return ok && GsSetLocalTimes(localPath, found->second.info.modTime, found->second.info.createTime, error);
    }

    bool UploadFile(GsFileToRead& source, const std::string& path, SibTermErr* error) override {
        struct stat status {};
        // Size and date are taken once, before the transfer, and serve both the request and the
        // new map entry.
        if (::stat(source.path.c_str(), &status) != 0) return error->set(kSibErrLocal, "cannot read " + source.path), false;
        std::string modified = escapedTime(status.st_mtime);
        SibHttpTxn txn;
        txn.AddRequestHeaders("Content-type: application/octet-stream\r\n");
        txn.SetRequestBodyFile(source.path);
        auto found = entries_.find(path);
        std::string id;
        // A known path replaces the content under its existing id; an unknown one is created in
        // its parent folder and gets its id from the Location header.
        if (found != entries_.end()) {
            if (!request(txn, "PUT", "/api/sync/files/" + found->second.id + "?created=" + modified + "&modified=" + modified, error)) {
                return false;
            }
            id = found->second.id;
        } else {
            std::string target = "/api/sync/files?name=" + GsEscapeUrlComponent(GsPathName(path)) + "&directory=" +
                                 entries_.at(GsPathFolder(path)).id + "&created=" + modified + "&modified=" + modified;
            if (!request(txn, "POST", target, error)) return false;
            id = lastPart(txn.GetReceivedHeader("location").value_or(""));
        }
        CFileInfo info;
        info.name = GsPathName(path);
        info.attributes = kAttrFile;
        info.size = status.st_size;
        info.modTime = info.createTime = status.st_mtime;
        entries_[path] = {id, info};
        return true;
    }

private:
    // The id is kept without its path; the kind, files or directories, is put in when a request is
    // built.
    struct Entry {
        std::string id;
        CFileInfo info;
    };

    // Text without a slash comes back whole, since npos + 1 is 0; "/api/sync/files/7" gives "7".
    static std::string lastPart(const std::string& text) { return text.substr(text.rfind('/') + 1); }
    static CFileInfo folderInfo(const std::string& name) {
        CFileInfo info;
        info.name = name;
        info.attributes = kAttrFolder;
        return info;
    }
    static std::string escapedTime(std::int64_t unix) {
        std::time_t when = unix;
        std::tm parts{};
        gmtime_r(&when, &parts);
        char text[40];
        std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S+00:00", &parts);
        std::string escaped;
        // Colons are escaped here in addition to what GsEscapeUrlComponent does: 1700000000
        // becomes "2023-11-14T22%3A13%3A20%2B00%3A00". The offset can be fixed text because
        // gmtime_r gives UTC.
        for (char c : GsEscapeUrlComponent(text)) escaped += c == ':' ? std::string("%3A") : std::string(1, c);
        return escaped;
    }

    void enter(const ns::Value& folder, const std::string& path) {
        const ns::Array* children = GsJsonReader::GetArray(folder, "children");
        if (!children) return;
        for (const auto& child : *children) {
            std::string id, name, modified;
            GsJsonReader::GetStr(child, "id", &id);
            GsJsonReader::GetStr(child, "name", &name);
            GsJsonReader::GetStr(child, "modified", &modified);
            CFileInfo info;
            info.name = name;
            // The index marks folders only by their id, which contains "/directories/".
            bool isFolder = id.find("/directories/") != std::string::npos;
            info.attributes = isFolder ? kAttrFolder : kAttrFile;
            GsJsonReader::GetInt(child, "size", &info.size);
            GsInetTimeToUnixTime(modified, &info.modTime, nullptr);
            info.createTime = info.modTime;
            std::string childPath = path + "/" + name;
            entries_[childPath] = {lastPart(id), info};
            // Goes down with the child's full path, which becomes the start of the keys beneath
            // it.
            if (isFolder) enter(child, childPath);
        }
    }

    bool remove(const std::string& path, const std::string& kind, SibTermErr* error) {
        auto found = entries_.find(path);
        // A path not in the map counts as deleted already, and no request is sent.
        if (found == entries_.end()) return true;
        SibHttpTxn txn;
        if (!request(txn, "DELETE", "/api/sync/" + kind + "/" + found->second.id, error)) return false;
        // Only this path's entry goes, so a folder's contents have to be removed before the
        // folder.
        entries_.erase(path);
        return true;
    }

    bool request(SibHttpTxn& txn, const std::string& method, const std::string& target, SibTermErr* error) {
        txn.AddRequestHeaders("Authorization: Bearer " + connectInfo_.user + "\r\nAccept: */*\r\n");
        txn.SetNoResend(true);
        // Set before each request, so a changed limit holds from the next one on.
        socket_.SetRateLimits(downloadKiB_, uploadKiB_);
        return socket_.Send(txn, method, GsEscapeUrlPath(target), progress_, error);
    }

    SibSocketProxyHttp socket_;
    // Keyed by full path with a leading slash and none at the end; the root's key is empty.
    std::map<std::string, Entry> entries_;
};

}  // namespace synckit_test
