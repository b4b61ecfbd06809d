/*
 * Exercises the SecItem calls end to end: their status codes and results, the store files they
 * write under KeychainStore::folder(), and their behaviour when a write is made to fail. Small
 * helpers build queries by layering entries over a class and service, and stored() reads an item
 * back as text for comparison. The tests share one folder, and several add the same service and
 * demand errSecSuccess, so each needs an empty store when it starts. Within a test the order of
 * steps matters, because later expectations rest on the items earlier steps left.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "platform/foundation/atomic_file.h"
#include "platform/foundation/file_operations.h"
#include "platform/security/keychain_store.h"
#include "platform/security/sec_item.h"

namespace fs = std::filesystem;
using namespace sec;

namespace {

const char* kGroup = "TEAM1.com.tavex.skyvault";

ns::Data bytes(const std::string& text) { return ns::Data(text.begin(), text.end()); }

// An empty group leaves the access group key out of the query altogether instead of setting it to
// an empty string.
ns::Dictionary query(const std::string& service, const std::string& group = {}) {
    ns::Dictionary q{{kSecClass, kSecClassGenericPassword}, {kSecAttrService, service}};
    if (!group.empty()) q[kSecAttrAccessGroup] = group;
    return q;
}

// On a key present in both, the entry from more wins. base is taken by value, so the caller's
// dictionary stays as it was.
ns::Dictionary withEntries(ns::Dictionary base, const ns::Dictionary& more) {
    for (auto& [key, value] : more) base[key] = value;
    return base;
}

// The stored data of a service, or the status when there is none.
std::string stored(const std::string& service, const std::string& group = {}) {
    // Asking for data and no attributes makes the result the bare data, not a dictionary. A
    // failure comes back as text such as "status " plus the number, so a comparison that fails
    // shows the reason.
    ns::Value result;
    OSStatus status = SecItemCopyMatching(withEntries(query(service, group), {{kSecReturnData, true}}), &result);
    if (status != errSecSuccess) return "status " + std::to_string(status);
    const ns::Data& data = result.dataValue();
    return std::string(data.begin(), data.end());
}

// Reads in binary mode so that no byte is translated. A file that cannot be opened gives an empty
// string.
std::string contentsOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(SecItemTest, AddSearchUpdateDeleteTable) {
    struct Step {
        const char* what;
        std::function<OSStatus()> run;
        // The calls are wrapped in functions so that they run one by one in the loop below, not
        // while the table is being built. Each row depends on the ones before it: the item added
        // without an account is the one later found under account "", and renaming "other" to ""
        // is refused because that item still exists.
        OSStatus expected;
    } steps[] = {
        {"search a missing item", [] { return SecItemCopyMatching(query("Token"), nullptr); }, errSecItemNotFound},
        {"add", [] { return SecItemAdd(withEntries(query("Token"), {{kSecValueData, bytes("first")}})); },
         errSecSuccess},
        {"add it again", [] { return SecItemAdd(withEntries(query("Token"), {{kSecValueData, bytes("again")}})); },
         errSecDuplicateItem},
        {"add another account of the service",
         [] { return SecItemAdd(withEntries(query("Token"), {{kSecAttrAccount, "other"}, {kSecValueData, bytes("o")}})); },
         errSecSuccess},
        {"update", [] { return SecItemUpdate(withEntries(query("Token"), {{kSecAttrAccount, ""}}), {{kSecValueData, bytes("second")}}); },
         errSecSuccess},
        {"update a missing item", [] { return SecItemUpdate(query("Nothing"), {{kSecValueData, bytes("x")}}); },
         errSecItemNotFound},
        {"update onto another item's name",
         [] { return SecItemUpdate(withEntries(query("Token"), {{kSecAttrAccount, "other"}}), {{kSecAttrAccount, ""}}); },
         errSecDuplicateItem},
        {"delete", [] { return SecItemDelete(withEntries(query("Token"), {{kSecAttrAccount, ""}})); }, errSecSuccess},
        {"delete again", [] { return SecItemDelete(withEntries(query("Token"), {{kSecAttrAccount, ""}})); },
         errSecItemNotFound},
        {"no class", [] { return SecItemAdd({{kSecAttrService, "Token"}}); }, errSecParam},
        {"another class", [] { return SecItemAdd({{kSecClass, "inet"}, {kSecAttrService, "Token"}}); }, errSecUnimplemented},
        {"a value that is no data", [] { return SecItemAdd(withEntries(query("Text"), {{kSecValueData, "plain"}})); },
         errSecParam},
        {"a bad match limit",
         [] { return SecItemCopyMatching(withEntries(query("Token"), {{kSecMatchLimit, "m_LimitTwo"}}), nullptr); },
         errSecParam},
    };
    // EXPECT lets the remaining steps run after a mismatch, so one broken step can also make later
    // rows fail; look at the first one reported.
    for (auto& step : steps) EXPECT_EQ(step.run(), step.expected) << step.what;
    // The item with account "" went from "first" to "second" and was deleted, and the refused
    // calls stored nothing. The query names no account, so it finds the one remaining item, "o".
    EXPECT_EQ(stored("Token"), "o") << "only the other account's item is left";
}

TEST(SecItemTest, SearchReturnsAttributesAndData) {
    ASSERT_EQ(SecItemAdd(withEntries(query("User ID"), {{kSecAttrAccount, ""},
                                                        {kSecAttrLabel, ""},
                                                        {kSecAttrDescription, ""},
                                                        {kSecValueData, bytes("u-42")}})),
              errSecSuccess);
    ns::Value result;
    // With both attributes and data requested, the result is one dictionary that holds the data
    // under kSecValueData beside the attributes.
    ASSERT_EQ(SecItemCopyMatching(withEntries(query("User ID"), {{kSecReturnAttributes, true}, {kSecReturnData, true},
                                                                {kSecMatchLimit, kSecMatchLimitOne}}),
                                  &result),
              errSecSuccess);
    EXPECT_EQ(result[kSecAttrService].stringValue(), "User ID");
    EXPECT_EQ(result[kSecAttrAccount].stringValue(), "");
    EXPECT_EQ(result[kSecValueData].dataValue(), bytes("u-42"));
    EXPECT_TRUE(result[kSecAttrCreationDate].isDate());

    // result still holds the previous answer, data included, so the check below also proves that a
    // search replaces the old content instead of merging into it.
    ASSERT_EQ(SecItemCopyMatching(withEntries(query("User ID"), {{kSecReturnAttributes, true}}), &result),
              errSecSuccess);
    EXPECT_FALSE(result.contains(kSecValueData));

    // An account of its own makes this a second item of the same service, and an item without data
    // is accepted. kSecMatchLimitAll then turns the result into an array, here with the accounts
    // "" and "b".
    ASSERT_EQ(SecItemAdd(withEntries(query("User ID"), {{kSecAttrAccount, "b"}})), errSecSuccess);
    ASSERT_EQ(SecItemCopyMatching(withEntries(query("User ID"), {{kSecReturnAttributes, true},
                                                                {kSecMatchLimit, kSecMatchLimitAll}}),
                                  &result),
              errSecSuccess);
    EXPECT_EQ(result.arrayValue().size(), 2u);
}

TEST(SecItemTest, ReturnedAttributesServeAsTheNextQuery) {
    ASSERT_EQ(SecItemAdd(withEntries(query("Profile Email", kGroup), {{kSecValueData, bytes("a@b.c")}})), errSecSuccess);
    ns::Value attributes;
    ASSERT_EQ(SecItemCopyMatching(withEntries(query("Profile Email", kGroup), {{kSecReturnAttributes, true}}), &attributes),
              errSecSuccess);
    ns::Value data;
    // The returned dictionary has to carry the class, since a call without one is refused with
    // errSecParam, and enough of the item's attributes to find it again in its group.
    ASSERT_EQ(SecItemCopyMatching(withEntries(attributes.dictionaryValue(), {{kSecReturnData, true}}), &data),
              errSecSuccess);
    EXPECT_EQ(data.dataValue(), bytes("a@b.c"));
    ns::Dictionary changes = attributes.dictionaryValue();
    // The class stays in the query while the other attributes go back as changes along with the
    // new data. The update must therefore accept attributes equal to the item's own without
    // reporting a duplicate.
    changes.erase(kSecClass);
    changes[kSecValueData] = bytes("d@e.f");
    EXPECT_EQ(SecItemUpdate(attributes.dictionaryValue(), changes), errSecSuccess);
    EXPECT_EQ(stored("Profile Email", kGroup), "d@e.f");
}

TEST(SecItemTest, AccessGroupsAreKeptApart) {
    ASSERT_EQ(SecItemAdd(withEntries(query("Key"), {{kSecValueData, bytes("private")}})), errSecSuccess);
    ASSERT_EQ(SecItemAdd(withEntries(query("Key", kGroup), {{kSecValueData, bytes("shared")}})), errSecSuccess);
    // A group name containing path separators must work like any other name and must not steer
    // where the store file is written.
    ASSERT_EQ(SecItemAdd(withEntries(query("Key", "../../escape"), {{kSecValueData, bytes("odd")}})), errSecSuccess);
    EXPECT_EQ(stored("Key"), "private");
    EXPECT_EQ(stored("Key", kGroup), "shared");
    EXPECT_EQ(stored("Key", "../../escape"), "odd");
    EXPECT_EQ(stored("Only", kGroup), "status " + std::to_string(errSecItemNotFound));

    ASSERT_EQ(SecItemDelete(query("Key", kGroup)), errSecSuccess);
    EXPECT_EQ(stored("Key"), "private");
    EXPECT_EQ(stored("Key", "../../escape"), "odd");
    // Naming a different group in the changes is an error, while the next update names the item's
    // present group and passes.
    EXPECT_EQ(SecItemUpdate(query("Key"), {{kSecAttrAccessGroup, kGroup}}), errSecParam) << "items stay in their group";
    EXPECT_EQ(SecItemUpdate(query("Key", "../../escape"), {{kSecAttrAccessGroup, "../../escape"}, {kSecValueData, bytes("odder")}}),
              errSecSuccess);
    EXPECT_EQ(stored("Key", "../../escape"), "odder");

    // Every store, whatever its group's name, is a file directly in the keychain folder.
    std::size_t stores = 0;
    // Three groups were written: none, kGroup and "../../escape". The delete above took the last
    // item of kGroup, yet its file still counts, so emptying a store does not remove it. Other
    // entries, such as the lock file, are skipped by their extension.
    for (auto& entry : fs::directory_iterator(KeychainStore::folder())) {
        if (entry.path().extension() == ".keychain") ++stores;
    }
    EXPECT_EQ(stores, 3u);
    EXPECT_FALSE(fs::exists(fs::path(KeychainStore::folder()).parent_path().parent_path().parent_path() / "escape.keychain"));
}

TEST(SecItemTest, StoreFilesArePrivate) {
    ASSERT_EQ(SecItemAdd(withEntries(query("Key", kGroup), {{kSecValueData, bytes("v")}})), errSecSuccess);
    // The update makes the store be written a second time, so the modes below are checked on a
    // rewritten file and not just on a newly created one.
    ASSERT_EQ(SecItemUpdate(query("Key", kGroup), {{kSecValueData, bytes("w")}}), errSecSuccess);
    struct stat info {};
    ASSERT_EQ(::stat(KeychainStore::folder().c_str(), &info), 0);
    // The mask 07777 keeps the permission bits together with setuid, setgid and sticky, so a stray
    // special bit fails the comparison as well.
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    // No filter on the extension here: whatever else lies in the folder must be readable and
    // writable by its owner alone too.
    for (auto& entry : fs::directory_iterator(KeychainStore::folder())) {
        ASSERT_EQ(::stat(entry.path().c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0600u) << entry.path();
    }
}

TEST(SecItemTest, AStoreThatCannotBeReadIsLeftAlone) {
    ASSERT_EQ(SecItemAdd(withEntries(query("Key"), {{kSecValueData, bytes("v")}})), errSecSuccess);
    // fileName("") is the store used by queries that name no group. The stream that overwrites it
    // is a temporary, so its text is flushed and the file closed before the search reads it.
    fs::path file = fs::path(KeychainStore::folder()) / KeychainStore::fileName("");
    { std::ofstream(file, std::ios::binary | std::ios::trunc) << "not a property list"; }
    EXPECT_EQ(SecItemCopyMatching(query("Key"), nullptr), errSecDecode);
    // Adding a different item must fail as well. Treating the unreadable file as an empty store
    // would replace it and lose whatever it held.
    EXPECT_EQ(SecItemAdd(withEntries(query("Other"), {{kSecValueData, bytes("x")}})), errSecDecode);
    EXPECT_EQ(contentsOf(file), "not a property list");
}

TEST(SecItemTest, ValuesNeverReachLogsOrErrorTexts) {
    const std::string secret = "s3cr3t-device-token-value";
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    ASSERT_EQ(SecItemAdd(withEntries(query("Last Device Token"), {{kSecValueData, bytes("old-value")}})), errSecSuccess);
    std::vector<OSStatus> statuses;
    // Writes that fail at each step of the atomic replace, then ones that succeed.
    for (int failing = 0; failing < 4; ++failing) {
        // The hook returns an errno for a step, or 0 to let it proceed. With failing at 2, the
        // step whose value is 2 reports a full disk and the others go through. The loop bound
        // relies on the steps having the values 0 to 3.
        ns::FileFaults::setHook([failing](ns::fileops::Op step) {
            return static_cast<int>(step) == failing ? ENOSPC : 0;
        });
        statuses.push_back(SecItemUpdate(query("Last Device Token"), {{kSecValueData, bytes(secret)}}));
        statuses.push_back(SecItemAdd(withEntries(query("Profile Email"), {{kSecValueData, bytes(secret)}})));
    }
    // The hook stays in force until cleared, and the writes that follow are meant to succeed.
    ns::FileFaults::clear();
    EXPECT_EQ(stored("Last Device Token"), "old-value") << "a failed write changed the item";
    statuses.push_back(SecItemUpdate(query("Last Device Token"), {{kSecValueData, bytes(secret)}}));
    statuses.push_back(SecItemAdd(withEntries(query("Last Device Token"), {{kSecValueData, bytes(secret)}})));
    std::string out = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();

    EXPECT_EQ(out.find(secret), std::string::npos);
    // Four rounds of two writes fill indices 0 to 7. Index 8 is the update without faults, and 9
    // the add that meets the existing item. A change to the number of rounds shifts all of these.
    for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(statuses[i], errSecIO) << i;
    EXPECT_EQ(statuses[8], errSecSuccess);
    EXPECT_EQ(statuses[9], errSecDuplicateItem);
    for (OSStatus status : statuses) EXPECT_EQ(SecCopyErrorMessageString(status).find(secret), std::string::npos);
    // Failed writes left no temporary file with the value behind.
    for (auto& entry : fs::directory_iterator(KeychainStore::folder())) {
        EXPECT_TRUE(entry.path().extension() == ".keychain" || entry.path().filename() == ".lock") << entry.path();
    }
}

}  // namespace
