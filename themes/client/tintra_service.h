#pragma once
// The client of the colour-theme service's REST interface, version 2: the signed-in user's own themes page
// by page, adding one and deleting one. Every call is one synchronous exchange whose completion has run
// when the call returns; it belongs on the theme sync engine's queue thread.

#include <functional>
#include <string>

#include "themes/client/tintra_server_request.h"

class TintraService {
public:
    // url: the service's base URL, ending in "/api/v2/".
    TintraService(std::string url, std::string appKey, std::string token)
        : url_(std::move(url)), appKey_(std::move(appKey)), token_(std::move(token)) {}

    // The page's parsed JSON reply.
    void getThemesWithStartIndexMaxNumber(int startIndex, int maxNumber,
                                          const TintraServerRequest::CompletionBlock& completion) const;
    // The JSON body is sent unchanged; the result is the reply's header fields.
    void addTheme(const ns::Data& themeData, const TintraServerRequest::CompletionBlock& completion) const;
    void deleteTheme(int themeID, const TintraServerRequest::CompletionBlock& completion) const;

    const std::string& url() const { return url_; }
    // What every later request asks while it waits on the service: true ends it at once as cancelled.
    void setCancellation(std::function<bool()> isCancelled) { isCancelled_ = std::move(isCancelled); }

private:
    TintraServerRequest makeRequest(const TintraServerRequest::CompletionBlock& completion) const;

    std::string url_;
    std::string appKey_;
    std::string token_;
    std::function<bool()> isCancelled_;
};
