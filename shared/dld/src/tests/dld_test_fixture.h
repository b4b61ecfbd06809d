#pragma once
// Each language-pack test starts from nothing: a fresh shared instance in this test's data root, the
// user's language fixed to French (France), and a main bundle with English tables of its own.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/atomic_file.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/paths.h"
#include "platform/foundation/property_list.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/user_defaults.h"
#include "shared/dld/src/dld.h"

namespace dld_test {

inline const char* const kLocaleVariables[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};

// A pack as the server sends it: one table of the default context with the given entries.
inline std::string packText(const std::map<std::string, std::string>& entries,
                            const std::string& table = kDldDefaultContext) {
    ns::Dictionary values;
    for (const auto& [key, value] : entries) values[key] = value;
    auto bytes = ns::dataFromPropertyList(ns::Dictionary{{table, values}}, ns::PropertyListFormat::Xml);
    return std::string(bytes->begin(), bytes->end());
}

class DldTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : kLocaleVariables) {
            const char* value = std::getenv(name);
            saved_[name] = value ? std::optional<std::string>(value) : std::nullopt;
            unsetenv(name);
        }
        setenv("LC_ALL", "fr_FR.UTF-8", 1);
        ns::RunLoop::main().resetForTesting();
        ns::UserDefaults::resetStandardUserDefaults();
        Dld::resetSharedForTesting();
        dld = Dld::shared();

        bundleRoot = ns::paths::makeUniqueDirectory("bundle-");
        writeText(bundleRoot + "/en.lproj/Localizable.strings",
                  "\"$$$/Model/DocumentTitleFormat\" = \"Bundle %d\";\n\"$$$/Only/InBundle\" = \"From the bundle\";\n");
        writeText(bundleRoot + "/en.lproj/Errors.strings", "\"failed\" = \"Bundle failed\";\n");
        ns::Bundle::setMain(std::make_shared<ns::Bundle>(bundleRoot));
    }

    void TearDown() override {
        Dld::resetSharedForTesting();
        ns::Bundle::setMain(nullptr);
        ns::RunLoop::main().resetForTesting();
        ns::UserDefaults::resetStandardUserDefaults();
        for (const auto& [name, value] : saved_) {
            if (value) setenv(name.c_str(), value->c_str(), 1); else unsetenv(name.c_str());
        }
    }

    static void writeText(const std::string& path, const std::string& text) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }

    // Stores a pack for the locale in use, as a finished download leaves it.
    void storePack(const std::map<std::string, std::string>& entries) {
        writeText(dld->packPath(dld->effectiveLocale()), packText(entries));
    }

    std::optional<std::string> defaultTableValue(const std::string& key) const {
        auto pack = dld->dictionary();
        if (!pack) return std::nullopt;
        auto table = pack->find(kDldDefaultContext);
        if (table == pack->end()) return std::nullopt;
        const ns::Value* value = table->second.find(key);
        return value ? std::optional<std::string>(value->stringValue()) : std::nullopt;
    }

    std::shared_ptr<Dld> dld;
    std::string bundleRoot;

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

}  // namespace dld_test
