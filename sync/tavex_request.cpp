// The cloud file system's one request routine, its authorization and the mapping of failed answers to the
// adapter's error codes.

#include "platform/foundation/strings.h"
#include "platform/synckit/json_reader.h"
#include "platform/synckit/url_escape.h"
#include "sync/tavex_file_list.h"
#include "sync/tavex_fs.h"
#include "sync/tavex_settings.h"

namespace tse {

using synckit::SibHttpTxn;
using synckit::SibTermErr;

// Refuses locally, sending nothing, while the id cache is empty. The list's lock covers only that
// look, not the network exchange, so the list may change while the request is under way.
bool TavexFS::TavexRequest(SibHttpTxn& txn, const std::string& method, const std::string& path,
                           synckit::ICopyProgress* progress, SibTermErr* error, bool noResend) {
    {
        std::lock_guard lock(g_TavexFileList.Lock());
        if (g_TavexFileList.IsEmpty()) {
            error->set(synckit::kSibErrInternal, "ERROR: cache is empty");
            return false;
        }
    }
    return _TavexRequest(txn, method, path, progress, error, noResend);
}

// Without a password, account.user is itself the bearer token; with one, GetAuthHeader exchanges
// the pair and the header is kept in tokenHeader_. *fresh is false only when a kept header is
// reused, which is how _TavexRequest knows that a 401 may come from an old token.
bool TavexFS::authorization(std::string* header, bool* fresh, SibTermErr* error) {
    const auto& account = GetConnectInfo();
    if (account.password.empty()) {
        *header = "Authorization: Bearer " + account.user + "\r\n";
        *fresh = true;
        return true;
    }
    // One token per connection: the password goes out once, not with every request.
    std::lock_guard lock(tokenLock_);
    *fresh = tokenHeader_.empty();
    // tokenLock_ stays held through the exchange, so requests that start together wait for one
    // token instead of each fetching their own.
    if (*fresh) {
        std::string fields = "&username=" + synckit::GsEscapeUrlComponent(account.user) +
                             "&password=" + synckit::GsEscapeUrlComponent(account.password);
        if (!GetAuthHeader(account.loginOption, "password", fields, &tokenHeader_, error)) {
            tokenHeader_.clear();
            return false;
        }
    }
    *header = tokenHeader_;
    return true;
}

bool TavexFS::_TavexRequest(SibHttpTxn& txn, const std::string& method, const std::string& path,
                            synckit::ICopyProgress* progress, SibTermErr* error, bool noResend) {
    error->clear();
    // A path that already begins with "/api", in any case, gets no prefix; "files/info" becomes
    // "/api/files/info".
    const bool apiPath = path.size() >= 4 && ns::equalsCaseInsensitive(std::string_view(path).substr(0, 4), "/api");
    const std::string escaped = synckit::GsEscapeUrlPath(apiPath ? path : "/api/" + path);
    // Each attempt adds headers to txn, so a retry must start from this copy or it would carry the
    // old Authorization header as well.
    const SibHttpTxn asGiven = txn;
    for (int attempt = 0;; ++attempt) {
        std::string header;
        bool fresh = true;
        if (!authorization(&header, &fresh, error)) return false;
        txn = asGiven;
        txn.AddRequestHeaders(header + "Accept: */*\r\n");
        txn.SetNoResend(noResend);
        if (socket_.Send(txn, method, escaped, progress, error)) return true;
        // The attempt test limits the loop to two rounds. With a fresh token a 401 is final and
        // goes on to CheckError.
        if (txn.GetStatus() == 401 && !fresh && attempt == 0) {
            // The kept token expired: fetch a new one and try once more.
            std::lock_guard lock(tokenLock_);
            tokenHeader_.clear();
            continue;
        }
        CheckError(txn, error);
        return false;
    }
}

// Posts the token request and writes *header, CRLF included, only on success. extraFields must
// start with "&" and hold values that are already escaped, because it joins the form body as it
// stands.
bool TavexFS::GetAuthHeader(bool optionFlag, const std::string& grantType, const std::string& extraFields,
                            std::string* header, SibTermErr* error) {
    (void)optionFlag;
    const std::string host = CsGetZivServer();
    if (host.empty()) {
        error->set(synckit::kSibErrLocal, "The identity service is not configured");
        return false;
    }
    const std::string secret = CsGetClientSecret();
    if (secret.empty()) {
        error->set(synckit::kSibErrLocal, "No client secret is configured for the password grant");
        return false;
    }
    SibHttpTxn txn;
    txn.AddRequestHeaders("Content-Type: application/x-www-form-urlencoded\r\n");
    txn.SetRequestBody("grant_type=" + grantType + "&client_id=" + CsGetClientID() + "&client_secret=" +
                       synckit::GsEscapeUrlComponent(secret) + extraFields + "&scope=openid,skyvault");
    SibTermErr exchangeError;
    const bool sent =
        synckit::SibSocketProxyHttp::SendOneOff(CsBaseUrlForHost(host) + "/qis/token", txn, "POST", progress_, &exchangeError);
    synckit::GsJsonReader reader;
    std::string parseError;
    if (!reader.Parse(txn.GetResponseText(), &parseError)) {
        error->set(synckit::kSibErrRefused, "Couldn't parse auth response: " + parseError);
        return false;
    }
    if (!sent) {
        std::string text;
        reader.GetStr("error", &text);
        error->set(exchangeError.code, text);
        return false;
    }
    std::string token;
    if (!reader.GetStr("access_token", &token)) {
        error->set(synckit::kSibErrRefused, "access_token not present in auth response");
        return false;
    }
    *header = "Authorization: Bearer " + token + "\r\n";
    return true;
}

// Refines the error left by a failed send: the HTTP status sets the code, and the server's own
// words are appended to the text.
void TavexFS::CheckError(SibHttpTxn& txn, SibTermErr* error) {
    const std::string& body = txn.GetResponseText();
    bool apiError = false;
    if (!body.empty() && txn.GetReceivedHeader("content-type").value_or("").find("json") != std::string::npos) {
        synckit::GsJsonReader reader;
        std::string said;
        if (reader.Parse(body, nullptr) && reader.GetStr("error", &said)) {
            error->text += ": Sync API says: " + said;
            apiError = true;
        }
    }
    const int status = txn.GetStatus();
    if (status == 403 || status == 404) error->code = synckit::kSibErrRefused;
    if (status == 401) error->code = kTavexErrAuth;
    // The raw body is added only when no JSON "error" string was found, so the answer is not
    // quoted twice. A 403 whose body is exactly "exceeded quota" has just been given
    // kSibErrRefused; here it becomes kTavexErrQuota and the status 507.
    if (!apiError && status != 200 && !body.empty()) {
        error->text += ": " + body;
        if (status == 403 && body == "exceeded quota") {
            error->code = kTavexErrQuota;
            txn.SetStatus(507);
        }
    }
}

}  // namespace tse
