// Deleting the collection in which the engine keeps its state on the server, so that the next job starts
// from a clean server state: the state folder's id is read from the sync directories, then the collection
// is deleted. Both requests run on the main run loop.

#include "platform/foundation/exception.h"
#include "platform/foundation/json.h"
#include "platform/net/url.h"
#include "platform/synckit/url_escape.h"
#include "sync/tavex_settings.h"
#include "sync/tse_sync_engine.h"

namespace tse {

// Deletes the engine's state collection on the server in two chained requests.
// deleteServerSyncCache asks for the sync directories, this delegate gathers the reply and takes
// the id from it, and deleteServerSyncCacheFolder sends the delete. One delegate serves both
// requests and tells them apart by comparing the connection with the two kept in the engine. It
// holds the engine weakly, so callbacks that arrive after the engine is gone do nothing. The
// engine must not be started while this runs, and both entry points check that.
class TSEServerCacheDelegate : public net::URLConnectionDelegate {
public:
    explicit TSEServerCacheDelegate(std::weak_ptr<TSESyncEngine> engine) : engine_(std::move(engine)) {}

    void connectionDidReceiveResponse(const net::URLConnectionPtr& connection,
                                      const net::HTTPURLResponsePtr& response) override {
        auto engine = engine_.lock();
        if (!engine) return;
        // A missing response counts as status 0 and so takes the failure branch.
        const int status = response ? response->statusCode() : 0;
        if (connection == engine->getGSDataDirConnection_) {
            // Begins a fresh reply, so that pieces left from an earlier request cannot be mixed
            // into this one. The status is kept because connectionDidFinishLoading is not given
            // the response.
            getBody_.clear();
            getStatus_ = status;
            if (status == 200) {
                engine->logDebug("GSData id retreived.");
            } else {
                engine->logDebug("ERROR: failed to retrieve GSData id: %d", status);
            }
        } else if (connection == engine->deleteGSDataDirConnection_) {
            if (status == 200) {
                engine->logDebug("GSData colletion deleted.");
                // Success is announced as soon as the status arrives; the body of the delete reply
                // is not used.
                ns::NotificationCenter::defaultCenter()->post(kTavexSyncEngineDeleteServerSyncCacheNotification);
            } else {
                engine->logDebug("ERROR: failed to delete the GSData collection: %d", status);
            }
        }
    }

    void connectionDidReceiveData(const net::URLConnectionPtr& connection, const ns::Data& data) override {
        auto engine = engine_.lock();
        // Only the directory reply is gathered. Data from the delete request, or from a connection
        // that has since been replaced, is ignored.
        if (!engine || connection != engine->getGSDataDirConnection_) return;
        engine->logDebug("Server response: %@", std::string(data.begin(), data.end()));
        getBody_.insert(getBody_.end(), data.begin(), data.end());
    }

    void connectionDidFinishLoading(const net::URLConnectionPtr& connection) override {
        auto engine = engine_.lock();
        if (!engine) return;
        if (connection == engine->getGSDataDirConnection_) {
            // The connection is released before the reply is examined, so each early return below
            // leaves the engine without a finished request.
            engine->getGSDataDirConnection_.reset();
            // The answer may come in several pieces: it is read once, whole.
            ns::Data body;
            // Swapping also empties getBody_, whichever way the method is left.
            body.swap(getBody_);
            if (getStatus_ != 200) return;
            auto json = ns::jsonFromData(std::string(body.begin(), body.end()));
            // Exactly one entry is accepted. A reply of [{"gsdata":"abc"}] leads to a delete of
            // collection abc, while an empty list, two entries or a non-string id ends the
            // sequence without a delete.
            if (!json || !json->isArray() || json->arrayValue().size() != 1) return;
            const ns::Value& only = json->arrayValue().front();
            if (!only.isDictionary()) return;
            auto gsdata = only.dictionaryValue().find("gsdata");
            if (gsdata == only.dictionaryValue().end() || !gsdata->second.isString()) return;
            // Starts the second request. It goes through the full checks again, as the engine's
            // state may have changed while the reply was on its way.
            engine->deleteServerSyncCacheFolder(gsdata->second.stringValue());
        } else if (connection == engine->deleteGSDataDirConnection_) {
            engine->deleteGSDataDirConnection_.reset();
        }
    }

    // Releases whichever connection failed, and drops the partial reply in the case of the first.
    // A failed directory request means the delete is not sent.
    void connectionDidFailWithError(const net::URLConnectionPtr& connection, const ns::ErrorPtr& error) override {
        auto engine = engine_.lock();
        if (!engine) return;
        if (connection == engine->getGSDataDirConnection_) {
            engine->getGSDataDirConnection_.reset();
            getBody_.clear();
        } else if (connection == engine->deleteGSDataDirConnection_) {
            engine->deleteGSDataDirConnection_.reset();
        }
        engine->logDebug("ERROR: Unable to make connection: %@", error ? error->localizedDescription() : std::string());
    }

private:
    std::weak_ptr<TSESyncEngine> engine_;
    ns::Data getBody_;
    int getStatus_ = 0;
};

// Builds a request against the configured server, or gives nothing if the address cannot be
// parsed. Both callers check the token beforehand, so the empty fallback is not reached from them.
std::optional<net::URLRequest> TSESyncEngine::serverRequest(const std::string& method, const std::string& path) {
    auto url = net::URL::URLWithString(CsBaseUrlForHost(serverEndpoint()) + path);
    if (!url) return std::nullopt;
    net::URLRequest request(*url);
    request.setHTTPMethod(method);
    // The token goes as it is: escaping it would change a token holding "+", "/" or "=".
    request.setValueForHTTPHeaderField("Bearer " + accessToken_.value_or(""), "Authorization");
    // Limits the size of a reply, which is gathered in memory before it is parsed.
    request.setMaximumResponseBodySize(kServerCacheReplyMaximumBytes);
    return request;
}

// Only begins the sequence: the return says nothing about the outcome, which comes later through
// the delegate. A repeated call replaces the stored connection, and callbacks of the earlier one
// then match nothing and are ignored.
void TSESyncEngine::deleteServerSyncCache() {
    requireInitialized();
    requireNotStarted();
    if (!accessToken_) ns::raise(kIllegalOperationError, "Access token is not set.");
    // Created on first use and then kept for both requests. shared_from_this needs an engine that
    // is already owned by a shared_ptr.
    if (!serverCacheDelegate_) {
        serverCacheDelegate_ =
            std::make_shared<TSEServerCacheDelegate>(std::static_pointer_cast<TSESyncEngine>(shared_from_this()));
    }
    auto request = serverRequest("GET", "/api/v1/sync/directories?recursive=true");
    if (request) getGSDataDirConnection_ = net::URLConnection::connectionWithRequest(*request, serverCacheDelegate_);
    if (!getGSDataDirConnection_) logDebug("ERROR: Failed to make the connection to get the server cache id.");
}

// Normally reached from the delegate with the id it has read. It can also be called directly with
// a known id, so it makes its own checks and creates the delegate if there is none.
void TSESyncEngine::deleteServerSyncCacheFolder(const OptionalString& collectionId) {
    requireInitialized();
    requireNotStarted();
    if (!accessToken_) ns::raise(kIllegalOperationError, "Access token is not set.");
    // A missing id is logged and not raised, and no request is sent. Without an id the path would
    // name no particular collection.
    if (!collectionId) {
        ns::NSLog("ERROR: deleteServerSyncCacheFolder missing required arguments.");
        return;
    }
    if (!serverCacheDelegate_) {
        serverCacheDelegate_ =
            std::make_shared<TSEServerCacheDelegate>(std::static_pointer_cast<TSESyncEngine>(shared_from_this()));
    }
    // The id comes from the server's answer: escaped, it can only name one collection.
    auto request = serverRequest("DELETE", "/api/collections/" + synckit::GsEscapeUrlComponent(*collectionId));
    // The connection is stored so that the delegate can recognise the callbacks of the delete
    // request.
    if (request) deleteGSDataDirConnection_ = net::URLConnection::connectionWithRequest(*request, serverCacheDelegate_);
    if (!deleteGSDataDirConnection_) logDebug("ERROR: Failed to make the connection to delete the server cache.");
}

}  // namespace tse
