/*
 * Turns each theme call into one HTTP request: makeRequest builds a fresh request with the
 * completion, credentials and cancellation test, and the calling method picks the verb and the
 * path.
 */
#include "themes/client/tintra_service.h"

#include "platform/foundation/format.h"

TintraServerRequest TintraService::makeRequest(const TintraServerRequest::CompletionBlock& completion) const {
    TintraServerRequest request;
    request.setCompletionBlock(completion);
    request.setAppKey(appKey_);
    request.setToken(token_);
    request.setCancellation(isCancelled_);
    return request;
}

void TintraService::getThemesWithStartIndexMaxNumber(int startIndex, int maxNumber,
                                                     const TintraServerRequest::CompletionBlock& completion) const {
    // The path is joined to url_ without a separator, so the base must end in a slash. Start 20
    // and maximum 20 give "themes?filter=my_themes&startIndex=20&maxNumber=20".
    makeRequest(completion).sendGetRequestWithPath(
        url_ + ns::format("themes?filter=my_themes&startIndex=%d&maxNumber=%d", startIndex, maxNumber));
}

void TintraService::addTheme(const ns::Data& themeData, const TintraServerRequest::CompletionBlock& completion) const {
    makeRequest(completion).sendPostRequestWithPathData(url_ + "themes", themeData);
}

void TintraService::deleteTheme(int themeID, const TintraServerRequest::CompletionBlock& completion) const {
    makeRequest(completion).sendDeleteRequestWithPath(url_ + ns::format("themes/%d", themeID));
}
