#pragma once
// The stored hits: one SQLite table, HITS (ID, URL, TIMESTAMP), in "TVXMobileDataCache.sqlite", with its five
// statements prepared once. Not thread-safe: the worker calls it only from its database queue.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

class TVXHitDatabase {
public:
    struct Hit {
        std::int64_t id = 0;
        std::string url;
        std::int64_t timestamp = 0;
    };

    // Opens (or creates) the file and prepares the statements; failures are logged, and a database that could
    // not be opened or created stores nothing.
    explicit TVXHitDatabase(const std::string& path);
    ~TVXHitDatabase();
    TVXHitDatabase(const TVXHitDatabase&) = delete;
    TVXHitDatabase& operator=(const TVXHitDatabase&) = delete;

    // False (logged) when the hit could not be stored.
    bool insert(const std::string& url, std::int64_t timestamp);
    void remove(std::int64_t id);
    std::optional<Hit> oldest();
    unsigned count();
    void removeAll();

private:
    sqlite3* db_ = nullptr;
    sqlite3_stmt* insert_ = nullptr;
    sqlite3_stmt* remove_ = nullptr;
    sqlite3_stmt* oldest_ = nullptr;
    sqlite3_stmt* count_ = nullptr;
    sqlite3_stmt* removeAll_ = nullptr;
};
