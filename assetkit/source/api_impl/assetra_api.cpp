/*
 * Hands each host setting to the shared session as a small lambda run by changeSession, where
 * exceptions end.
 */
#include "assetkit/source/api_impl/assetra_api.h"

#include "assetkit/source/core/session.h"

namespace {

// Acquire is called inside the try too, so failing to get the session is dropped just like a
// failing change. The functions return void, so the host sees no difference when a setting did not
// take.
template <class Change>
void changeSession(Change&& change) {
    try {
        change(assetra::mui::Session::Acquire());
    } catch (...) {
        // The host's set-up goes on whatever the kit thinks of it.
    }
}

}  // namespace

extern "C" {

void AssetraChangeHandler_TranslateZString(assetra::mui::TranslateZStringHandler handler) {
    changeSession([&](assetra::mui::Session& s) { s.GetLocalization().ChangeHandler_TranslateZString(std::move(handler)); });
}

void AssetraChangeQISInterface(TavexAssetraAccountTokenProviderPtr provider) {
    changeSession([&](assetra::mui::Session& s) { s.ChangeQISInterface(std::move(provider)); });
}

void AssetraChangeDownloadLocation(std::optional<std::string> folderURL) {
    changeSession([&](assetra::mui::Session& s) { s.ChangeDownloadLocation(std::move(folderURL)); });
}

void AssetraChangeValidInterfaceOrientations(AssetraInterfaceOrientation orientations) {
    changeSession([&](assetra::mui::Session& s) { s.ChangeValidInterfaceOrientations(orientations); });
}

}
