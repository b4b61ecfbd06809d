// A downloaded language pack, as the downloader hands it over: the body written to the temporary
// path, then taken in. A pack that is no dictionary is thrown away; one that is stores and loads,
// every text of it is found by its table and key, and reading the stored pack again gives the same
// pack.
#include <filesystem>
#include <fstream>

#include "fuzz/harness.h"
#include "platform/foundation/property_list.h"
#include "shared/dld/src/dld.h"

namespace fs = std::filesystem;

namespace {

std::shared_ptr<Dld> packs() {
    static const std::shared_ptr<Dld> dld = [] {
        auto shared = Dld::shared();
        shared->setDefaultStoragePath((fs::path(dorvo::fuzz::scratchFolder()) / "packs").string());
        fs::create_directories(shared->defaultStoragePath());
        shared->setLocale("en");
        shared->setDefaultContext(kDldDefaultContext);
        shared->setAutoLoadResources(true);
        shared->setAutoDownloadResources(false);
        return shared;
    }();
    return dld;
}

}  // namespace

DORVO_FUZZ_TARGET(language_pack) {
    const auto dld = packs();
    const std::string temporary = dld->temporaryPackPath("en");
    const std::string stored = dld->packPath("en");
    // Each input starts with no pack, stored or loaded.
    dld->deleteLanguagePack("en");
    std::error_code ignored;
    fs::remove(stored, ignored);
    {
        std::ofstream out(temporary, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }

    dld->downloadSuccess(temporary);
    DORVO_FUZZ_CHECK(!fs::exists(temporary), "the downloaded pack stays behind");
    const auto pack = dld->dictionary();
    DORVO_FUZZ_CHECK((pack != nullptr) == fs::exists(stored), "a pack is loaded without being stored, or not loaded");
    if (!pack) return 0;

    for (const auto& [table, entries] : *pack) {
        if (!entries.isDictionary()) continue;
        for (const auto& [key, text] : entries.dictionaryValue()) {
            if (!text.isString()) continue;
            DORVO_FUZZ_CHECK(dld->getResourceByTable(table, key) == text.stringValue(), "a text of the pack is not found");
            if (table == kDldDefaultContext)
                DORVO_FUZZ_CHECK(dld->getResource(key) == text.stringValue(), "a default text of the pack is not found");
        }
    }
    // Lookups by the short name of a table, as bundles ask ("Localizable" for "...||Localizable.strings").
    for (const auto& [table, entries] : *pack) {
        const auto bar = table.rfind('|');
        std::string name = table.substr(bar == std::string::npos ? 0 : bar + 1);
        if (name.size() > 8 && name.ends_with(".strings")) name.resize(name.size() - 8);
        dld->getResourceByTable(name, "key");
    }

    // Compared as written, so a stored NaN counts as itself.
    dld->loadResources(true);
    const auto reloaded = dld->dictionary();
    DORVO_FUZZ_CHECK(reloaded != nullptr, "the stored pack does not load");
    DORVO_FUZZ_CHECK(ns::dataFromPropertyList(ns::Value(*reloaded), ns::PropertyListFormat::Binary) ==
                         ns::dataFromPropertyList(ns::Value(*pack), ns::PropertyListFormat::Binary),
                     "the stored pack reads back different");
    return 0;
}
