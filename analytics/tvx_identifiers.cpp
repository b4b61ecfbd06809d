/*
 * Builds the texts that describe the app and the device from the bundle's information, the system
 * facts and the main screen. Each getter hands its computation to a TVXKeptValue, which runs it
 * once and then returns the kept text. Some texts are composed from others: the user agent
 * contains the page name, which contains the name and version.
 */
#include "analytics/tvx_identifiers.h"

#include <cmath>

#include "analytics/tvx_kept_value.h"
#include "analytics/tvx_system_facts.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/format.h"
#include "platform/uikit/screen.h"

namespace {

// A kept value holds its own non-recursive mutex while it computes, so a computation may call
// other getters but must never lead back to its own.
TVXKeptValue applicationName, applicationVersion, applicationShortVersion, defaultPageName, applicationID,
    defaultUserAgent, platform, resolution, carrier, operatingSystem, timestampString;

std::string infoString(const char* key) { return ns::Bundle::main()->objectForInfoDictionaryKey(key).stringValue(); }

std::string replacingAll(std::string text, char from, char to) {
    for (char& c : text) {
        if (c == from) c = to;
    }
    return text;
}

}  // namespace

std::string TVXGetApplicationName() {
    return applicationName.get([] { return infoString("CFBundleName"); });
}

std::string TVXGetApplicationVersion() {
    return applicationVersion.get([] { return infoString("CFBundleVersion"); });
}

std::string TVXGetApplicationShortVersion() {
    return applicationShortVersion.get([] { return infoString("CFBundleShortVersionString"); });
}

std::string TVXGetDefaultPageName() {
    return defaultPageName.get([] { return TVXGetApplicationName() + "/" + TVXGetApplicationVersion(); });
}

std::string TVXGetApplicationID() {
    return applicationID.get([] {
        return TVXGetApplicationName() + " " + TVXGetApplicationShortVersion() + " (" + TVXGetApplicationVersion() + ")";
    });
}

std::string TVXGetDefaultUserAgent() {
    return defaultUserAgent.get([] {
        TVXSystemFacts facts = TVXCurrentSystemFacts();
        return ns::format("Mozilla/5.0 (%@; U; CPU iPhone OS %@ like Mac OS X; %@) %@", facts.deviceModelName,
                          replacingAll(facts.systemVersion, '.', '_'), replacingAll(facts.localeIdentifier, '_', '-'),
                          TVXGetDefaultPageName());
    });
}

std::string TVXGetPlatform() {
    return platform.get([] { return TVXCurrentSystemFacts().machine; });
}

std::string TVXGetResolution() {
    return resolution.get([] {
        // Bounds are multiplied by the scale to get pixels: 1024 by 768 at scale 2 gives
        // 2048x1536. Without a main screen the text is 0x0, and that is kept too.
        double width = 0, height = 0;
        if (auto screen = ui::Screen::mainScreen()) {
            width = screen->bounds().size.width * screen->scale();
            height = screen->bounds().size.height * screen->scale();
        }
        return ns::format("%.0fx%.0f", width, height);
    });
}

std::string TVXGetCarrier() {
    return carrier.get([] { return std::string("Unknown"); });
}

std::string TVXGetOperatingSystem() {
    return operatingSystem.get([] { return "iOS " + TVXCurrentSystemFacts().systemVersion; });
}

std::string TVXGetTimestampString() {
    return timestampString.get([] {
        // East is negative: 19800 seconds (GMT+5:30) give -330, and -18000 give 300. A later
        // change of zone does not alter the kept text.
        long minutesWest = TVXCurrentSystemFacts().secondsFromGMT / -60;  // C division drops the remainder
        return ns::format("00/00/0000 00:00:00 0 %ld", minutesWest);
    });
}

void TVXResetIdentifiersForTesting() {
    // Composed values hold copies of their parts, so they must be forgotten along with them. A new
    // kept value has to join this list; the analytics id is not in it and has its own call.
    for (TVXKeptValue* value : {&applicationName, &applicationVersion, &applicationShortVersion, &defaultPageName,
                                &applicationID, &defaultUserAgent, &platform, &resolution, &carrier, &operatingSystem,
                                &timestampString}) {
        value->forget();
    }
    TVXForgetAIDForTesting();
}
