#pragma once
// What the shell needs of the accounts subsystem: its sign-in and its desktop-push request. The accounts
// subsystem installs its implementations in the slots when it starts; until then an empty slot signs
// no one in and sends nothing (and calls back never).

#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/error.h"

class IKPXAccountCommand {
public:
    virtual ~IKPXAccountCommand() = default;
    // When an account token can be made: state 1, the sign-in (with its screen when needed), then
    // `completion` on the main queue once the attempt has ended, either way. Without a token, nothing,
    // and `completion` is never called.
    virtual void signInWithCompletionBlock(std::function<void()> completion) = 0;
};

class KPXAccountCommand {
public:
    KPXAccountCommand() = delete;
    static void setImplementation(std::shared_ptr<IKPXAccountCommand> implementation);
    static void signInWithCompletionBlock(std::function<void()> completion);
};

class IKPXPushToDesktopCommand {
public:
    virtual ~IKPXPushToDesktopCommand() = default;
    // Uploads the file at `path` as `name` and asks the desktop product of `application` (1 the
    // vector-illustration product, else the image editor) to fetch it. `completion` runs on the main
    // queue: nil after success (or when no token could be had), else the error.
    virtual void pushToDesktop(const std::string& path, const std::string& name, const std::string& mimeType,
                               int application, std::function<void(const ns::ErrorPtr&)> completion) = 0;
};

class KPXPushToDesktopCommand {
public:
    KPXPushToDesktopCommand() = delete;
    static void setImplementation(std::shared_ptr<IKPXPushToDesktopCommand> implementation);
    static void pushToDesktop(const std::string& path, const std::string& name, const std::string& mimeType,
                              int application, std::function<void(const ns::ErrorPtr&)> completion);
};
