#pragma once
// One complete synchronisation of the user's colour themes with the colour-theme service, run on the theme
// sync engine's serial queue: deletes on the service the themes deleted on the device, sends the themes made
// on the device, then reads back the user's whole list page by page and parses it into records that the
// engine puts in place of the device's themes. Every request blocks the queue's thread; the delegate hears
// each added id on the main thread (the operation waits for it) and the end on the main thread (no wait).
// The first failure ends each step; a cancelled operation always ends with code 2.

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/error.h"
#include "platform/foundation/operation_queue.h"
#include "platform/foundation/value.h"
#include "themes/client/tintra_color.h"
#include "themes/client/tintra_service.h"

class TintraSyncThemesOperation;

class TintraSyncThemesDelegate {
public:
    virtual ~TintraSyncThemesDelegate() = default;
    // {"themeGuid": the local theme's guid, "themeIDString": the new id on the service}.
    virtual void addedThemeID(const ns::Dictionary& notice) = 0;
    virtual void syncThemesDidFinish(TintraSyncThemesOperation& operation) = 0;
};

// One theme as the service holds it, parsed.
struct TintraThemeRecord {
    int themeID = 0;
    ns::Date creationDate;
    std::vector<TintraColorPtr> colorValues;
    std::string name;
};

// A theme made on the device, to send: its guid and the JSON body of the add.
struct TintraThemeToAdd {
    std::string guid;
    ns::Data themeData;
};

class TintraSyncThemesOperation : public ns::Operation {
public:
    static constexpr const char* kErrorDomain = "TintraSyncThemesOperation";
    static constexpr int kPageSize = 20;
    // More themes than this on the service end the fetch as an error, so that no replacement drops the rest.
    static constexpr int kMaximumThemes = 10000;

    TintraSyncThemesOperation(const std::string& token, const std::string& appKey, const std::string& server,
                              std::weak_ptr<TintraSyncThemesDelegate> delegate);

    void main() override;

    bool readOnlyOperation() const { return readOnlyOperation_; }
    void setReadOnlyOperation(bool readOnly) { readOnlyOperation_ = readOnly; }
    const std::deque<TintraThemeToAdd>& addThemesList() const { return addThemesList_; }
    void setAddThemesList(std::deque<TintraThemeToAdd> list) { addThemesList_ = std::move(list); }
    const std::deque<int>& pendingDeleteIDs() const { return pendingDeleteIDs_; }
    void setPendingDeleteIDs(std::deque<int> ids) { pendingDeleteIDs_ = std::move(ids); }
    const ns::ErrorPtr& error() const { return error_; }
    // The parsed records, once the operation has ended without a fetch error.
    const std::vector<TintraThemeRecord>& themesList() const { return themesList_; }
    // The pause between two adds (1 s unless replaced); called on the queue's thread.
    void setPauseBetweenAdds(std::function<void()> pause) { pauseBetweenAdds_ = std::move(pause); }

    // The steps of main, in order.
    void startDeleteTintraThemes();
    void deleteTintraTheme(int themeID);
    void startAddTintraThemes();
    void addTintraTheme(const TintraThemeToAdd& entry);
    void startGetTintraThemes();
    // Takes one page reply into the fetched themes; returns "totalCount", or 0 with `error` set.
    int nextGetThemes(const ns::Value& reply);
    void parseColorThemes();
    void endSync();

    // The theme id a "Location" header names: its last path segment, when that is a whole number.
    static std::optional<int> themeIDFromLocation(const std::string& location);

private:
    static ns::ErrorPtr operationError(long code, const std::string& description = {});
    bool parseSwatches(const ns::Value& swatches, std::vector<TintraColorPtr>& colors) const;

    std::weak_ptr<TintraSyncThemesDelegate> delegate_;
    TintraService tintraService_;
    int startIndex_ = 0;
    bool readOnlyOperation_ = false;
    std::deque<TintraThemeToAdd> addThemesList_;
    std::deque<int> pendingDeleteIDs_;
    ns::ErrorPtr error_;
    std::vector<ns::Value> fetchedThemes_;
    std::vector<TintraThemeRecord> themesList_;
    std::function<void()> pauseBetweenAdds_;
};
