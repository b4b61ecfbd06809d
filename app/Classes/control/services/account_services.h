#pragma once
// What the shell needs of the desktop push: the request itself is installed in the slot when its owner
// starts; until then an empty slot sends nothing (and calls back never). Sign-in is the framework's
// KPXAccountCommand.

#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/error.h"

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
