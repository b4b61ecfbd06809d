/*
 * Delivers posted notifications to registered blocks and selectors. Both addObserver() forms build
 * a Registration that add() appends to one vector guarded by mutex_, and post() walks a copy of
 * that vector in the order of registration. Removal goes through removeWhere(), which erases
 * entries and flags them, so a delivery already working from a copy skips them. Observers are
 * called without mutex_ held, so they may post, add or remove in turn.
 */
#include "platform/foundation/notification_center.h"

#include <algorithm>

namespace ns {

const std::shared_ptr<NotificationCenter>& NotificationCenter::defaultCenter() {
    // Never destroyed: observers may still be removed while the process exits.
    static auto* center = new std::shared_ptr<NotificationCenter>(make());
    return *center;
}

void NotificationCenter::add(std::shared_ptr<Registration> registration) {
    std::lock_guard lock(mutex_);
    registrations_.push_back(std::move(registration));
}

ObserverToken NotificationCenter::addObserver(const std::string& name, const ObjectPtr& object,
                                              NotificationBlock block) {
    auto registration = std::make_shared<Registration>();
    registration->name = name;
    // Kept as a flag of its own, so that a registration whose sender has died does not turn into
    // one for any sender.
    registration->anyObject = object == nullptr;
    registration->object = object;
    registration->block = std::move(block);
    add(registration);
    // The token holds both weakly: it prolongs neither the centre's life nor the block's, and does
    // nothing once the registration is gone.
    std::weak_ptr<Object> weakCenter = weak_from_this();
    std::weak_ptr<Registration> weakRegistration = registration;
    return ObserverToken([weakCenter, weakRegistration] {
        auto registration = weakRegistration.lock();
        if (!registration) return;
        registration->removed = true;
        if (auto center = std::static_pointer_cast<NotificationCenter>(weakCenter.lock()))
            center->removeWhere([&](const Registration& r) { return &r == registration.get(); });
    });
}

void NotificationCenter::addObserver(const ObjectPtr& observer, const Selector& selector, const std::string& name,
                                     const ObjectPtr& object) {
    if (!observer) return;
    auto registration = std::make_shared<Registration>();
    registration->name = name;
    registration->anyObject = object == nullptr;
    registration->object = object;
    registration->observer = observer;
    registration->selector = selector;
    add(std::move(registration));
}

void NotificationCenter::removeObserver(const ObjectPtr& observer) {
    std::weak_ptr<Object> weakObserver = observer;
    // Block registrations have an empty observer, which would compare equal to a null argument's
    // empty weak pointer; the block test keeps them out.
    removeWhere([&](const Registration& r) { return !r.block && sameObject(r.observer, weakObserver); });
}

void NotificationCenter::removeObserver(const ObjectPtr& observer, const std::string& name, const ObjectPtr& object) {
    std::weak_ptr<Object> weakObserver = observer;
    std::weak_ptr<Object> weakObject = object;
    // Given a sender, this takes just the registrations made for that sender; one made for any
    // sender stays.
    removeWhere([&](const Registration& r) {
        return !r.block && sameObject(r.observer, weakObserver) && (name.empty() || r.name == name) &&
               (!object || (!r.anyObject && sameObject(r.object, weakObject)));
    });
}

void NotificationCenter::removeWhere(const std::function<bool(const Registration&)>& matches) {
    // Freeing a block can destroy captured objects whose own tokens call removeWhere() again,
    // which would deadlock on mutex_ if it were still held.
    std::vector<std::shared_ptr<Registration>> removed;  // released after the lock
    std::lock_guard lock(mutex_);
    for (auto it = registrations_.begin(); it != registrations_.end();) {
        if (matches(**it)) {
            (*it)->removed = true;
            removed.push_back(std::move(*it));
            it = registrations_.erase(it);
        } else {
            ++it;
        }
    }
}

void NotificationCenter::post(const std::string& name, const ObjectPtr& object, Dictionary userInfo) {
    post(Notification::make(name, object, std::move(userInfo)));
}

void NotificationCenter::post(const std::shared_ptr<Notification>& notification) {
    if (!notification) return;
    std::vector<std::shared_ptr<Registration>> snapshot;
    {
        std::lock_guard lock(mutex_);
        // Observers whose object is gone can never be called again: drop them on the way.
        std::erase_if(registrations_, [](const auto& r) {
            return !r->block && r->observer.expired();
        });
        // An observer added during delivery is not in this copy, so it first hears the next post.
        snapshot = registrations_;
    }
    std::weak_ptr<Object> sender = notification->object();
    for (const auto& registration : snapshot) {
        // Tested right before each call, so an observer can still remove a later one within the
        // same delivery.
        if (registration->removed) continue;
        if (!registration->name.empty() && registration->name != notification->name()) continue;
        if (!registration->anyObject && (!notification->object() || !sameObject(registration->object, sender)))
            continue;
        if (registration->block) {
            registration->block(*notification);
        } else if (auto observer = registration->observer.lock()) {
            // The locked pointer keeps the observer alive during the call; a selector it does not
            // answer is silently skipped.
            observer->performSelector(registration->selector, Variant(notification));
        }
    }
}

}  // namespace ns
