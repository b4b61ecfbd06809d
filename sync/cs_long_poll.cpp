/*
 * Keeps a subscription to the account's change notifications, turns the events of each poll into
 * change records, and holds those until they are taken. Register obtains the id that PollOnce
 * insists on, and UnRegister gives it up. PollOnce runs the events of one answer through a
 * CsChangeRules and passes the result to cbOnPollChange, which queues it under m_lock for
 * TakeChanges. The id cache in g_TavexFileList is shared with other connections and has a lock of
 * its own. Asset metadata comes from a request or from an event, and both ways end in
 * ParseAssetInfo.
 */
#include "sync/cs_long_poll.h"

#include "platform/foundation/format.h"
#include "platform/synckit/inet_time.h"
#include "platform/synckit/json_reader.h"
#include "platform/synckit/kit_log.h"
#include "platform/synckit/url_escape.h"
#include "sync/cs_change_rules.h"
#include "sync/tavex_file_list.h"
#include "sync/tavex_fs.h"

namespace tse {

CsLongPoll::CsLongPoll(TavexFS* owner) : m_pFS(owner) {
    TAVEX_CHECK(owner != nullptr, "change listener without a file system");
    m_changes.reserve(10);
}

CsLongPoll::~CsLongPoll() {
    std::lock_guard lock(m_lock);
    m_changes.clear();
}

// The path is reported before m_lock is taken, so this non-recursive lock is not held across
// cbFileMonChange. It is taken anew for each change, so a TakeChanges on another thread may get
// the first part of a batch now and the rest later.
void CsLongPoll::cbOnPollChange(const std::vector<synckit::CFsItemChange>& changes) {
    for (const auto& change : changes) {
        cbFileMonChange(change.path);
        std::lock_guard lock(m_lock);
        m_bHasChanges = true;
        m_changes.push_back(change);
    }
}

std::vector<synckit::CFsItemChange> CsLongPoll::TakeChanges() {
    std::lock_guard lock(m_lock);
    std::vector<synckit::CFsItemChange> taken = std::move(m_changes);
    // A moved-from vector is valid but not guaranteed empty, hence the explicit clear. The flag
    // drops under the same lock, so HasChanges agrees with the queue.
    m_changes.clear();
    m_bHasChanges = false;
    return taken;
}

bool CsLongPoll::HasChanges() const {
    std::lock_guard lock(m_lock);
    return m_bHasChanges;
}

namespace {

// The subscription: quota, collections and assets, and the name and trashed metadata of assets.
constexpr const char* kSubscription =
    R"({"notification":{"type":"longpolling","verbose":true},"resources":[{"uri":"^/api/v\\d+/(profile/quota|(collections|assets)(/([\\w\\-]+(/(?=(metadata/trashed|metadata/name)).*)?)?)?)$"}]})";

// The registration id of the subscription's answer: from the JSON object, or, when the answer is not JSON,
// the text after the first "registration_id", its quote, colon and quote, up to the next quote.
std::string registrationIdOf(const std::string& body) {
    synckit::GsJsonReader reader;
    // A body that parses is not searched as text, so a JSON answer without the field gives an
    // empty id, which Register treats as a failure.
    if (reader.Parse(body, nullptr)) {
        std::string id;
        reader.GetStr("registration_id", &id);
        return id;
    }
    // The 18 is the 15 characters of the name plus the three that follow it. In
    // registration_id":"ab7" the id starts at offset 18 and the next quote is at 21, so 21 - 18 =
    // 3 characters are taken. Without a closing quote the rest of the body is the id.
    auto at = body.find("registration_id");
    if (at == std::string::npos || at + 18 > body.size()) return {};
    auto end = body.find('"', at + 18);
    return body.substr(at + 18, end == std::string::npos ? std::string::npos : end - at - 18);
}

}  // namespace

// Register calls this on each of its exits, with code 0 for success, so the in-progress flag does
// not stay set after it. Flag and result change under the list's lock, so a reader holding that
// lock sees them together.
void CsLongPoll::endPopulation(int code, const std::string& text) {
    std::lock_guard lock(g_TavexFileList.Lock());
    g_TavexFileList.populationInProgress = false;
    g_TavexFileList.populationErrorCode = code;
    g_TavexFileList.populationErrorText = text;
}

bool CsLongPoll::Register(synckit::SibTermErr* error) {
    // The earlier registration is forgotten first, so a failure before the new id is stored leaves
    // it empty and PollOnce refuses to run.
    m_nLastTimestamp = 0;
    m_sRegistrationId.clear();
    error->clear();
    synckit::SibHttpTxn txn;
    if (!m_sHeaders.empty()) txn.AddRequestHeaders(m_sHeaders);
    txn.SetRequestBody(kSubscription);
    if (!m_pFS->_TavexRequest(txn, "POST", "notification", nullptr, error, true)) {
        TAVEX_CHECK(error->code != 0, "subscription failed without an error code");
        error->text = "Error subscribing for notifications: " + error->text;
        endPopulation(error->code, error->text);
        return false;
    }
    const std::string id = registrationIdOf(txn.GetResponseText());
    if (id.empty()) {
        error->set(synckit::kSibErrInternal, "Registration ID not found in longpoll post response");
        endPopulation(error->code, error->text);
        return false;
    }
    // Stored before the population, so that if the listing fails UnRegister still has an id to
    // delete.
    m_sRegistrationId = id;
    std::string text;
    bool populated = g_TavexFileList.PopulateAccount(*m_pFS, this, error, &text);
    if (!populated) {
        error->text = "Couldn't populate account: " + text;
        // A failure without a code gets the internal one, because endPopulation records 0 for
        // success.
        if (error->code == 0) error->code = synckit::kSibErrInternal;
        endPopulation(error->code, error->text);
        return false;
    }
    endPopulation(0, "");
    return true;
}

bool CsLongPoll::UnRegister(synckit::SibTermErr* error) {
    if (m_sRegistrationId.empty()) return true;
    synckit::ICopyProgress* progress = m_pFS->GetProgress();
    // The error is an input here too: a caller that is stopping passes in the stop code. The
    // progress object is then told to ignore the stop, as the DELETE runs through it and could
    // otherwise be cut short. The code is read before the request, which may overwrite it.
    const bool stopping = error->code == synckit::kSibErrStopped;
    if (stopping && progress) progress->cbIgnoreStop(true);
    synckit::SibHttpTxn txn;
    bool ok = m_pFS->_TavexRequest(txn, "DELETE",
                                   "notification?registration_id=" + synckit::GsEscapeUrlComponent(m_sRegistrationId),
                                   progress, error, false);
    if (stopping && progress) progress->cbIgnoreStop(false);
    // Dropped even when the request failed, so a second call finds no id and returns true without
    // a request.
    m_nLastTimestamp = 0;
    m_sRegistrationId.clear();
    return ok;
}

bool CsLongPoll::PollOnce(synckit::SibTermErr* error) {
    TAVEX_CHECK(!m_sRegistrationId.empty(), "poll without a registration");
    error->clear();
    std::string target = "notification?registration_id=" + synckit::GsEscapeUrlComponent(m_sRegistrationId);
    if (!m_sLastUid.empty()) target += "&last_notification=" + synckit::GsEscapeUrlComponent(m_sLastUid);
    synckit::SibHttpTxn txn;
    if (!m_pFS->_TavexRequest(txn, "GET", target, m_pFS->GetProgress(), error, true)) {
        // These two statuses do not fail the poll. One channelLost record with an empty path is
        // queued instead and the error is cleared; other failures go back to the caller.
        if (txn.GetStatus() == 404 || txn.GetStatus() == 502) {
            cbOnPollChange({synckit::CFsItemChange{"", synckit::CFsItemChange::channelLost, 8}});
            error->clear();
            return true;
        }
        return false;
    }
    synckit::GsJsonReader reader;
    if (!reader.Parse(txn.GetResponseText(), nullptr)) {
        error->set(synckit::kSibErrInternal, "Error parsing notification response");
        return false;
    }
    // Taken before the events are looked at, so the next poll names this answer even if one of its
    // events fails.
    if (!reader.GetStr("uid", &m_sLastUid)) {
        error->set(synckit::kSibErrInternal, "couldn't get notification uid");
        return false;
    }
    const ns::Array* events = reader.GetArray("events");
    if (!events) {
        error->set(synckit::kSibErrInternal, "couldn't get notification response events array");
        return false;
    }
    if (events->empty()) {
        cbOnPollTimeout();
        return true;
    }
    // One object serves the whole answer, because its records gather from event to event and are
    // passed on only after the last one succeeded.
    CsChangeRules rules(*this);
    for (const auto& event : *events) {
        std::int64_t timestamp = 0;
        if (synckit::GsJsonReader::GetInt(event, "timestamp", &timestamp)) {
            // Ends as the timestamp of the last event that carries one, which need not be the
            // highest.
            m_nLastTimestamp = timestamp;
        } else {
            TavexTrace(__FILE__, __LINE__, "event without a timestamp");
        }
        if (!rules.Apply(event, error)) {
            TAVEX_CHECK(error->code != 0, "event failed without an error code");
            // The uid is taken and the cache may hold part of the poll: rather than lose the other
            // events' changes, the engine is told the channel was lost and the account is listed afresh.
            synckit::g_lf.Log(0, "LongPoll::Poll: event failed, relisting the account: " + error->text);
            g_TavexFileList.RemoveAllRefs();
            // The records gathered so far go away with the rules object; only this one reaches the
            // queue.
            cbOnPollChange({synckit::CFsItemChange{"", synckit::CFsItemChange::channelLost, 8}});
            return true;
        }
    }
    cbOnPollChange(rules.Records());
    return true;
}

bool CsLongPoll::GetAssetInfoAndParse(const std::string& uri, CFileInfoTavexEx* record, synckit::SibTermErr* error) {
    auto at = uri.find("/api/");
    // Keeps what follows the marker: /api/v1/assets/7 becomes v1/assets/7 and is requested as
    // v1/assets/7/metadata. Without the marker the first four characters are cut, so
    // api/v1/assets/7 gives the same result.
    std::string resource = (at == std::string::npos ? (uri.size() > 4 ? uri.substr(4) : std::string()) : uri.substr(at + 5));
    resource += "/metadata";
    synckit::SibHttpTxn txn;
    if (!m_pFS->TavexRequest(txn, "GET", resource, m_pFS->GetProgress(), error, true)) return false;
    synckit::GsJsonReader reader;
    std::string parseError;
    if (!reader.Parse(txn.GetResponseText(), &parseError)) {
        error->set(synckit::kSibErrRefused, "bad metadata answer: " + parseError);
        return false;
    }
    // Set before parsing, because ParseAssetInfo asks the record whether it is a folder to decide
    // if a size is required.
    record->attributes = resource.find("collections") != std::string::npos ? synckit::kAttrFolder : synckit::kAttrFile;
    return ParseAssetInfo(&reader.Root(), record, error);
}

bool CsLongPoll::GetAssetInfoFromNotification(const ns::Value* event, CFileInfoTavexEx* record, synckit::SibTermErr* error) {
    if (!event || event->isNull()) return error->set(synckit::kSibErrRefused, "GetAssetInfoFromNotification: null value"), false;
    std::string uri;
    if (!synckit::GsJsonReader::GetStr(*event, "data.uri", &uri) || uri.empty()) {
        return error->set(synckit::kSibErrRefused, "GetAssetInfoFromNotification: no URI"), false;
    }
    // The event brings its own metadata, so no request is made; the uri serves only to tell
    // folders from files.
    record->attributes = uri.find("collections") != std::string::npos ? synckit::kAttrFolder : synckit::kAttrFile;
    const ns::Value* metadata = synckit::GsJsonReader::Find(*event, "data.metadata");
    if (!metadata) return error->set(synckit::kSibErrRefused, "GetAssetInfoFromNotification: no metadata"), false;
    return ParseAssetInfo(metadata, record, error);
}

// Fields are written as they are read, so after a false return the record may be partly filled. A
// file must have a size, a folder need not, and both must have a name and two readable times.
bool CsLongPoll::ParseAssetInfo(const ns::Value* metadata, CFileInfoTavexEx* record, synckit::SibTermErr* error) {
    auto fail = [&](std::string text) {
        error->set(synckit::kSibErrRefused, std::move(text));
        return false;
    };
    if (!metadata || metadata->isNull()) return fail("ParseAssetInfo: null value");
    if (!synckit::GsJsonReader::GetStr(*metadata, "name", &record->name)) return fail("ParseAssetInfo: no name in metadata");
    if (!record->isFolder() && !synckit::GsJsonReader::GetInt(*metadata, "size", &record->size)) {
        return fail("ParseAssetInfo: no size");
    }
    std::string text;
    std::string timeError;
    // A missing time and an unreadable one fail alike; when it is missing, timeError is still
    // empty and the message ends after its colon.
    if (!synckit::GsJsonReader::GetStr(*metadata, "modified", &text) ||
        !synckit::GsInetTimeToUnixTime(text, &record->modTime, &timeError)) {
        return fail("ParseAssetInfo: bad mod time: " + timeError);
    }
    if (!synckit::GsJsonReader::GetStr(*metadata, "created", &text) ||
        !synckit::GsInetTimeToUnixTime(text, &record->createTime, &timeError)) {
        return fail("ParseAssetInfo: bad create time: " + timeError);
    }
    return true;
}

}  // namespace tse
