#pragma once
// Notifications: a name, the object that sent it and a user-info dictionary, broadcast through a
// notification centre to the observers whose filters match. Posting is synchronous: every observer
// has been called, on the posting thread, before post() returns.
//
// Observers register either a block (removed through the token the centre returns) or an object
// and a selector (held weakly; removed with removeObserver, and skipped once gone). A filter of a
// sender matches that very object by identity, never another one that later takes its address.
// A registration removed while a notification is being delivered is not called for it any more.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/foundation/object.h"
#include "platform/foundation/observer_token.h"

namespace ns {

class Notification : public Object {
public:
    Notification(std::string name, ObjectPtr object, Dictionary userInfo)
        : name_(std::move(name)), object_(std::move(object)), userInfo_(std::move(userInfo)) {}
    static std::shared_ptr<Notification> make(std::string name, ObjectPtr object = nullptr, Dictionary userInfo = {}) {
        return std::make_shared<Notification>(std::move(name), std::move(object), std::move(userInfo));
    }

    const std::string& name() const { return name_; }
    const ObjectPtr& object() const { return object_; }
    const Dictionary& userInfo() const { return userInfo_; }

private:
    std::string name_;
    ObjectPtr object_;
    Dictionary userInfo_;
};

using NotificationBlock = std::function<void(const Notification&)>;

class NotificationCenter : public Object {
public:
    // The process-wide default centre.
    static const std::shared_ptr<NotificationCenter>& defaultCenter();
    // A separate centre (the application keeps one for its views).
    static std::shared_ptr<NotificationCenter> make() { return std::make_shared<NotificationCenter>(); }

    // Calls `block` for every notification named `name` ("" for any name) sent by `object` (null for
    // any sender). The registration lasts until the token is removed or dropped.
    ObserverToken addObserver(const std::string& name, const ObjectPtr& object, NotificationBlock block);
    // Sends `selector` to `observer` with the notification (an ns::Notification object) as argument.
    void addObserver(const ObjectPtr& observer, const Selector& selector, const std::string& name,
                     const ObjectPtr& object);
    // Removes the observer's registrations: all of them, or those for a name ("" for any) and a
    // sender (null for any).
    void removeObserver(const ObjectPtr& observer);
    void removeObserver(const ObjectPtr& observer, const std::string& name, const ObjectPtr& object);

    void post(const std::shared_ptr<Notification>& notification);
    void post(const std::string& name, const ObjectPtr& object = nullptr, Dictionary userInfo = {});

private:
    struct Registration {
        std::string name;
        bool anyObject = true;
        std::weak_ptr<Object> object;
        NotificationBlock block;
        std::weak_ptr<Object> observer;  // the selector form
        Selector selector;
        std::atomic<bool> removed{false};
    };

    void add(std::shared_ptr<Registration> registration);
    void removeWhere(const std::function<bool(const Registration&)>& matches);

    std::mutex mutex_;
    std::vector<std::shared_ptr<Registration>> registrations_;
};

}  // namespace ns
