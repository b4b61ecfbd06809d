// The cloud file system's content operations: a download into a local file, and an upload that creates or
// replaces a cloud file, guarded by the last known modification time, with a probe for an upload whose
// connection dropped after the whole body went out.

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>

#include "platform/foundation/bundle.h"
#include "platform/foundation/file_operations.h"
#include "platform/foundation/format.h"
#include "platform/foundation/strings.h"
#include "platform/synckit/inet_time.h"
#include "platform/synckit/json_reader.h"
#include "platform/synckit/kit_log.h"
#include "platform/synckit/kit_temporary.h"
#include "platform/synckit/local_file_sys.h"
#include "platform/synckit/url_escape.h"
#include "sync/tavex_file_list.h"
#include "sync/tavex_fs.h"
#include "sync/tavex_settings.h"
#include "sync/tavex_transfer_texts.h"

namespace tse {

using synckit::SibHttpTxn;
using synckit::SibTermErr;
using synckit::kSibErrInternal;
using synckit::kSibErrLocal;
using synckit::kSibErrRefused;

namespace {

// With the usual pause of 500 ms, 100 passes wait about 50 seconds in total, plus the time the
// searches take.
constexpr int kProbePasses = 100;
// Atomic because an upload may read it on one thread while another sets it.
std::atomic<int> g_probePauseMs{500};
// 8 GiB, or 8589934592 bytes. The cast comes before the shift because 8 << 30 does not fit into a
// 32-bit int.
constexpr std::int64_t kDefaultMaxDownloadBytes = std::int64_t(8) << 30;

// Downloads whose size the cache does not know are capped by "DorvoSyncMaxDownloadBytes".
std::int64_t maxDownloadBytes() {
    // A missing, non-integer, zero or negative setting falls back to the default, so the cap can't
    // be switched off by configuration.
    const ns::Value value = ns::Bundle::main()->objectForInfoDictionaryKey("DorvoSyncMaxDownloadBytes");
    return value.isInteger() && value.integerValue() > 0 ? value.integerValue() : kDefaultMaxDownloadBytes;
}


}  // namespace

void TavexFS::SetProbePauseForTesting(int milliseconds) { g_probePauseMs = milliseconds; }

// Formats a Unix time in UTC, so 0 becomes "1970-01-01T00:00:00+00:00". `tm_year` counts from 1900
// and `tm_mon` from 0, hence the two additions. On failure `text` is left as it was.
bool UnixTimeToInetTime(std::int64_t unixTime, std::string* text, std::string* error) {
    std::time_t when = static_cast<std::time_t>(unixTime);
    std::tm parts{};
    if (!gmtime_r(&when, &parts)) return *error = "bad nulll time", false;
    if (parts.tm_wday >= 7) return *error = "DOW out of range", false;
    if (parts.tm_mon >= 12) return *error = "month out of range", false;
    *text = ns::format("%d-%02d-%02dT%02d:%02d:%02d+00:00", parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
                       parts.tm_hour, parts.tm_min, parts.tm_sec);
    return true;
}

// Makes the time fit for a query value. Colons that the general escaping leaves in place are
// replaced afterwards, so "12:30:00" ends up as "12%3A30%3A00".
bool TavexQueryTime(std::int64_t unixTime, std::string* text, std::string* error) {
    std::string plain;
    if (!UnixTimeToInetTime(unixTime, &plain, error)) return false;
    std::string escaped = synckit::GsEscapeUrlComponent(plain);
    text->clear();
    for (char c : escaped) *text += c == ':' ? std::string("%3A") : std::string(1, c);
    return true;
}

// Allows 120 seconds per GiB, at most 690 and never less than the socket's default. 2 GiB give 240
// seconds and 5 GiB give 600; 6 GiB would give 720 and are held at 690. The limit is applied in 64
// bits, before the value is narrowed to int.
int TavexUploadTimeout(std::int64_t bytes) {
    const auto seconds = static_cast<std::int64_t>(static_cast<double>(bytes) / double(1 << 30) * 120.0);
    const int capped = static_cast<int>(std::min<std::int64_t>(seconds, 690));
    return capped > synckit::kDefaultSocketTimeout ? capped : synckit::kDefaultSocketTimeout;
}

bool TavexFS::DownloadFile(const std::string& path, const std::string& localPath, std::int64_t* bytes,
                           SibTermErr* error) {
    std::string id;
    std::int64_t knownSize = -1;
    {
        // The lock covers only the lookup and is released before the transfer, so a long download
        // does not block other users of the cache. A size of -1 stands for "not known" from here
        // on.
        std::lock_guard lock(g_TavexFileList.Lock());
        if (!TavexIdForPath(GetServerPath(path), &id)) {
            error->set(kSibErrInternal, "error getting id");
            return false;
        }
        if (const CFileInfoTavexEx* record = g_TavexFileList.Find(id)) knownSize = record->size;
    }
    // The answer goes to a kit temporary beside the target that replaces it only when it has exactly the
    // length the cache knows: a cut, short or overlong answer is not the file, and leaves the target as it was.
    std::string partial;
    // The temporary has to be in the target's own folder, because a rename replaces a file in one
    // step only within the same file system.
    const int fd = synckit::GsMakeKitTemporary(ns::fileops::folderOf(localPath), &partial, error);
    if (fd < 0) {
        error->text = "Error downloading " + path + ": " + error->text;
        return false;
    }
    ns::fileops::close(fd);
    SibHttpTxn txn;
    txn.SetResponseFile(partial);
    // A known size is also the limit for the answer, so an overlong one need not be taken in full.
    // An empty file falls under the general cap, and the length check below then refuses anything
    // but 0 bytes.
    txn.SetMaxResponseBytes(knownSize > 0 ? knownSize : maxDownloadBytes());
    bool ok = TavexRequest(txn, "GET", "sync/files/" + id, progress_, error, true);
    if (bytes) *bytes = txn.GetBytesReceived();
    const std::string tid = txn.GetReceivedHeader("x-driftcell-tid").value_or("");
    if (ok && knownSize >= 0 && txn.GetBytesReceived() != knownSize) {
        error->set(kSibErrRefused, ns::format("answer of %lld bytes for a file of %lld bytes",
                                              static_cast<long long>(txn.GetBytesReceived()), static_cast<long long>(knownSize)));
        ok = false;
    }
    if (ok) {
        std::lock_guard lock(g_TavexFileList.Lock());
        // Looked up again because the cache may have changed during the transfer. The times are
        // set on the temporary before the rename, so the target never appears under its name with
        // the time of the download.
        const CFileInfoTavexEx* record = g_TavexFileList.Find(id);
        if (!record) {
            error->set(kSibErrRefused, "couldn't get info for id " + id);
            ok = false;
        } else {
            ok = synckit::GsSetLocalTimes(partial, record->modTime, record->createTime, error);
        }
    }
    if (ok && ns::fileops::rename(partial.c_str(), localPath.c_str()) != 0) {
        error->set(kSibErrLocal, "cannot replace " + localPath);
        ok = false;
    }
    // Every failure after the temporary was made comes through here, a failed rename included, so
    // no partial file is left behind. An early return added above would have to remove it too.
    if (!ok) {
        ns::fileops::unlink(partial.c_str());
        error->text = "Error downloading " + path + ": " + error->text;
        synckit::g_lf.Log(1, ns::format("TavexFS::DownloadFile: error downloading '%s' (%s) tid=%s", path, id, tid));
    }
    return ok;
}

// Called after a 412 with `error` already filled. It asks for the file's present size and time
// with an error object of its own, so a failed query does not cover up the refusal.
void TavexFS::refusedAsChanged(const std::string& id, const std::string& path, SibTermErr* error) {
    SibHttpTxn txn;
    synckit::GsJsonReader reader;
    std::int64_t size = -1;
    std::string modified;
    std::int64_t modTime = 0;
    SibTermErr refreshError;
    if (!TavexRequest(txn, "GET", "v1/assets/" + id + "/metadata", progress_, &refreshError, true) ||
        !reader.Parse(txn.GetResponseText(), nullptr) || !reader.GetInt("size", &size) || !reader.GetStr("modified", &modified) ||
        !synckit::GsInetTimeToUnixTime(modified, &modTime, nullptr)) {
        return;  // the refusal stands as it is; the next job's listing finds the newer version
    }
    {
        std::lock_guard lock(g_TavexFileList.Lock());
        CFileInfoTavexEx* record = g_TavexFileList.Find(id);
        if (!record) return;
        // UploadFile builds its condition from this `modTime`. Once it is refreshed, another
        // upload of the same file would pass the condition, so the caller has to compare the
        // versions again before it retries.
        record->size = size;
        record->modTime = modTime;
    }
    error->set(synckit::kSibErrChangedMeanwhile, error->text + " (" + path + " changed in the cloud since the job looked at it)");
}

// Creates or replaces, depending on whether the cache knows an id for the path. The sequence is:
// resolve ids, build the target and its condition, send, settle a dropped connection through the
// probe, and only then write the new record into the cache.
bool TavexFS::UploadFile(synckit::GsFileToRead& source, const std::string& path, SibTermErr* error) {
    const std::string server = GetServerPath(path);
    const bool internal = IsInternalPath(path);
    std::string mimeType;
    std::string mimeError;
    if (!CsSibConvertExtensionToMimeType(server, &mimeType, &mimeError)) mimeType = "application/octet-stream";
    SibHttpTxn txn;
    txn.AddRequestHeaders("Content-type: " + mimeType + "\r\n");
    if (internal) txn.AddRequestHeaders(kTavexNoEventsHeader);

    std::string id;
    std::string parentId;
    std::int64_t cachedModTime = 0;
    {
        std::lock_guard lock(g_TavexFileList.Lock());
        // As in GetInfo, 0 is a failed lookup, while an empty id is the normal case of a file that
        // is not in the cloud yet.
        if (g_TavexFileList.GetIdFromPath(server, &id) == 0) {
            error->set(kSibErrInternal, "error checking id");
            return false;
        }
        if (const CFileInfoTavexEx* record = id.empty() ? nullptr : g_TavexFileList.Find(id)) cachedModTime = record->modTime;
        if (!TavexIdForPath(synckit::GsPathFolder(server), &parentId)) {
            error->set(kSibErrInternal, "error getting parent id");
            return false;
        }
    }
    const bool replace = !id.empty();
    if (replace) {
        // The service folds case: a file whose name differs from this one only in case is another file,
        // never one to be replaced by it.
        std::string cachedName;
        {
            std::lock_guard lock(g_TavexFileList.Lock());
            if (const CFileInfoTavexEx* record = g_TavexFileList.Find(id)) cachedName = record->name;
        }
        // An id whose record is missing leaves `cachedName` empty and is refused here as well, so
        // nothing is replaced on the strength of a time that is not known.
        if (cachedName != synckit::GsPathName(server)) {
            error->set(kSibErrRefused, "Error uploading " + path + ": the cloud holds \"" + cachedName +
                                           "\", a name that differs only in case");
            return false;
        }
    }
    std::string target;
    if (replace) {
        target = "sync/files/" + id;
        if (!internal) {
            std::string since;
            std::string timeError;
            // The condition allows one second more than the cached time: with 1700000000 cached,
            // the header names 1700000001. Files of the state folder are replaced without a
            // condition.
            if (!synckit::GsUnixTimeToHttpTime(cachedModTime + 1, &since, &timeError)) {
                error->set(kSibErrLocal, "error converting to http time: " + timeError);
                return false;
            }
            txn.AddRequestHeaders("If-Unmodified-Since: " + since + "\r\n");
        }
    } else {
        // A new file has no earlier version to guard, so no condition is sent. If the name is
        // taken after all, the service answers 403, which is handled below as a terminal error.
        target = "sync/files?name=" + synckit::GsEscapeUrlComponent(synckit::GsPathName(server)) + "&directory=" + parentId;
    }

    struct stat status {};
    // Size and modification time are read once, before the upload, and serve both the request and
    // the cache record. The modification time also stands in for the creation time.
    if (::stat(source.path.c_str(), &status) != 0) {
        error->set(kSibErrLocal, "Error opening " + path + " for upload: cannot read " + source.path);
        return false;
    }
    const std::int64_t modTime = status.st_mtime;
    const std::int64_t createTime = status.st_mtime;
    std::string created;
    std::string modified;
    std::string timeError;
    if (!TavexQueryTime(createTime, &created, &timeError) || !TavexQueryTime(modTime, &modified, &timeError)) {
        error->set(kSibErrRefused, timeError);
        return false;
    }
    // The target for a new file already has a query, so the times are joined to it with "&"; the
    // target for a replacement has none and needs "?".
    target += (replace ? "?created=" : "&created=") + created + "&modified=" + modified;
    // The setting counts in KiB, so 64 becomes 65536 bytes. Zero or less keeps the block size that
    // the source came with.
    if (const int block = CsGetReadBlockSize(); block > 0) source.blockSize = std::int64_t(block) * 1024;
    source.size = status.st_size;
    txn.SetRequestBodyFile(source.path);

    const int timeout = TavexUploadTimeout(source.size);
    if (timeout > synckit::kDefaultSocketTimeout) {
        // The timeout belongs to the connection's socket, not to this request. It has to be put
        // back right after the request, whether that succeeded or not, or later calls and the
        // probe would wait just as long on a dead connection.
        socket_.SetTimeout(timeout);
        FsLog(2, ns::format("Dynamic Timeout: increased to %d", timeout));
    }
    // The last argument is `noResend`: only files of the state folder may be sent again by the
    // request routine. For other files, a dropped upload may already have been completed, and that
    // is for the probe to find out.
    bool ok = TavexRequest(txn, replace ? "PUT" : "POST", target, progress_, error, !internal);
    if (timeout > synckit::kDefaultSocketTimeout) socket_.SetTimeout(synckit::kDefaultSocketTimeout);
    source.bytesRead = txn.GetBytesSent();
    const std::string tid = txn.GetReceivedHeader("x-driftcell-tid").value_or("");
    if (!internal && !tid.empty()) g_TavexFileList.AddTransaction(tid, id);

    std::string newId;
    if (ok) {
        const auto location = txn.GetReceivedHeader("location");
        if (!location && !replace) {
            // Without a location the new file has no id to be cached under; the next listing finds it.
            error->set(kSibErrRefused, "Error uploading " + path + ": the service named no location for the new file");
            return false;
        }
        newId = location ? TavexLastPart(*location) : id;
        // Replacing keeps the id. Another id would mean that the cache and the cloud no longer
        // speak of the same file.
        TAVEX_CHECK(!replace || newId == id, "replaced file " + id + " came back as " + newId);
    } else {
        synckit::g_lf.Log(1, ns::format("TavexFS::UploadFile: Error uploading '%s' (%s) tid=%s, err: %s", server, id, tid,
                                         error->text));
        error->text = "Error uploading " + path + ": " + error->text;
        if (replace && !internal && txn.GetStatus() == 412) {
            refusedAsChanged(id, path, error);
            return false;
        }
        // A new file is sent only when the cache knows nothing under its name. If the service says
        // the name exists, the cache no longer matches the account, so its references are dropped
        // and the error is marked as terminal.
        const bool terminal = (!replace && txn.GetStatus() == 403 && txn.GetResponseText() == "name already exists in directory") ||
                              (internal && txn.GetStatus() == 412);
        if (terminal) {
            if (progress_) progress_->cbFsLog(0, error->text);
            error->code = kSibErrInternal;
            error->text = "Terminal " + error->text;
            g_TavexFileList.RemoveAllRefs();
            return false;
        }
        // Only an upload that went out whole and got no status at all may have completed unseen.
        // If 999 of 1000 bytes were sent, or any status came back, the error stands and no probe
        // is made.
        const bool dropped = error->code == synckit::kSibErrLostConnection && txn.GetStatus() == 0 &&
                             txn.GetBytesSent() >= source.size;
        if (!dropped || !probeDroppedUpload(server, parentId, replace ? id : std::string(), &newId, error)) return false;
    }
    if (!TavexIsSafeId(newId)) {
        error->set(kSibErrInternal, "Error uploading " + path + ": unusable id for the uploaded file");
        return false;
    }
    // Reached after a direct success and after a successful probe alike. The record is built from
    // the local file's values, so the next job sees the upload without another listing.
    CFileInfoTavexEx record;
    record.name = synckit::GsPathName(server);
    record.attributes = synckit::kAttrFile;
    record.size = source.size;
    record.addOwnChange(kOwnChangeCreated);
    record.modTime = modTime;
    record.createTime = createTime;
    std::lock_guard lock(g_TavexFileList.Lock());
    // The parent is resolved again because the lock was not held during the upload and the cache
    // may have changed. A failure from here on concerns the cache only; the file is already in the
    // cloud.
    if (!TavexIdForPath(synckit::GsPathFolder(server), &parentId)) {
        error->set(kSibErrInternal, "error getting new parent id");
        return false;
    }
    record.parents.insert(record.parents.begin(), parentId);
    g_TavexFileList.SetAt(newId, record);
    CFileInfoTavexEx* parent = g_TavexFileList.Find(parentId);
    if (!parent) {
        error->set(kTavexErrNotCached, "error getting info for parent folder id " + parentId);
        return false;
    }
    if (!parent->hasChild(newId)) parent->children.push_back(newId);
    return true;
}

// Asks the service whether an upload whose connection dropped completed after all. A hit counts only when
// the found file has the expected name and sits in the expected folder: another file of that name elsewhere
// is not the upload.
bool TavexFS::probeDroppedUpload(const std::string& server, const std::string& parentId, const std::string& ownId,
                                 std::string* newId, SibTermErr* error) {
    const std::string name = synckit::GsPathName(server);
    const std::string query = "{\"type\":\"application/vnd.tavex.driftcell.protoresource\",\"name\":\"" +
                              synckit::GsEscapeUrlComponent(name) + "\"}";
    // The probe collects its own error, so that `error` keeps the text of the dropped upload and
    // the probe's reason can be added to it.
    SibTermErr probeError;
    std::string seenId;
    bool seen = false;
    bool completed = false;
    int pass = 1;
    for (; pass <= kProbePasses; ++pass) {
        if (progress_) {
            progress_->cbFsLog(1, ns::format("UploadFile: retry #%d on timeout for %s", pass, server));
            if (progress_->cbShouldStop(&probeError, nullptr)) break;
        }
        SibHttpTxn txn;
        if (!TavexRequest(txn, "POST", "search?q=" + synckit::GsEscapeUrlComponent(query) + "&metadata=true", progress_,
                          &probeError, false)) {
            probeError.set(kSibErrInternal, "Proto search error: " + probeError.text);
            break;
        }
        synckit::GsJsonReader reader;
        if (!reader.Parse(txn.GetResponseText(), nullptr) || !reader.Root().isArray()) {
            probeError.set(kSibErrInternal, "Invalid proto response body");
            break;
        }
        const ns::Array& entries = reader.Root().arrayValue();
        // The search lists uploads still being processed. An entry seen in an earlier pass and
        // gone now is taken as finished; an empty answer before any entry was seen proves nothing
        // and counts as a failure.
        if (entries.empty()) {
            if (seen) {
                completed = true;
            } else {
                probeError.set(kSibErrInternal, "No entries in proto response");
            }
            break;
        }
        std::string entryId;
        std::int64_t code = 0;
        if (!synckit::GsJsonReader::GetStr(entries.front(), "id", &entryId) ||
            !synckit::GsJsonReader::GetInt(entries.front(), "status.code", &code)) {
            probeError.set(kSibErrInternal, "No id or code in proto response");
            break;
        }
        // 202 means accepted but still in progress, so the loop goes on. Any other code ends the
        // probe at once with the service's message.
        if (code != 202) {
            std::string message;
            synckit::GsJsonReader::GetStr(entries.front(), "status.message", &message);
            error->code = kSibErrRefused;
            error->text += ns::format("Retry complete, error: %s", message);
            return false;
        }
        seen = true;
        seenId = entryId;
        std::this_thread::sleep_for(std::chrono::milliseconds(g_probePauseMs.load()));
    }
    // That the entry has gone does not yet show which file it was, so name and folder are checked
    // before the upload counts as done.
    if (completed && !seenId.empty() && !isUploadAt(seenId, name, parentId, &probeError)) completed = false;
    if (!completed) {
        if (progress_) progress_->cbFsLog(1, ns::format("UploadFile: retry #%d error: %s", pass, probeError.text));
        if (probeError.text.empty()) probeError.text = "the upload was not found";
        error->code = kSibErrInternal;
        error->text += ns::format("; Retry #%d err: %s", pass, probeError.text);
        return false;
    }
    *newId = TavexLastPart(seenId);
    // For a replacement the probe must arrive at the file's own id; `ownId` is empty for a new
    // file, where there is nothing to compare.
    TAVEX_CHECK(ownId.empty() || ns::equalsCaseInsensitive(ownId, *newId), "probe found another id than the replaced file's");
    // The error of the dropped connection is still set and has to go, since the upload is now
    // reported as a success.
    error->clear();
    if (progress_) progress_->cbFsLog(1, ns::format("UploadFile: retry #%d success for %s", pass, server));
    return true;
}

// The entry's metadata names the expected name, and its root context the expected parent folder.
bool TavexFS::isUploadAt(const std::string& entryId, const std::string& name, const std::string& parentId,
                         SibTermErr* error) {
    auto at = entryId.find("/api/");
    const std::string resource = at == std::string::npos ? entryId : entryId.substr(at + 5);
    SibHttpTxn metadata;
    synckit::GsJsonReader reader;
    std::string foundName;
    if (!TavexRequest(metadata, "GET", resource + "/metadata", progress_, error, true) ||
        !reader.Parse(metadata.GetResponseText(), nullptr) || !reader.GetStr("name", &foundName) || foundName != name) {
        error->set(kSibErrInternal, "the probed file is not the upload: its name differs");
        return false;
    }
    SibHttpTxn context;
    synckit::GsJsonReader contextReader;
    const ns::Array* parents = nullptr;
    // A failed request, unreadable JSON and an empty list all count as "folder unknown". When in
    // doubt the upload is reported as failed rather than tied to the wrong file.
    if (!TavexRequest(context, "GET", resource + "/metadata/rootcontext", progress_, error, true) ||
        !contextReader.Parse(context.GetResponseText(), nullptr) || !(parents = contextReader.GetArray("value")) ||
        parents->empty()) {
        error->set(kSibErrInternal, "the probed file's folder is unknown");
        return false;
    }
    std::string folder;
    // The last entry of the list is taken as the folder that holds the file. If it has no id,
    // `folder` stays empty and the comparison below decides.
    synckit::GsJsonReader::GetStr(parents->back(), "id", &folder);
    if (TavexLastPart(folder) != parentId) {
        error->set(kSibErrInternal, "the probed file is not the upload: it is in another folder");
        return false;
    }
    return true;
}

}  // namespace tse
