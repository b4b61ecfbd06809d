#pragma once
// Sign-in and desktop push for tests: installed for the life of the holder, they record every request
// and keep its completion for the test to call.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Classes/control/services/account_services.h"

class RecordingAccountCommand : public IKPXAccountCommand {
public:
    struct Installed {
        Installed() : command(std::make_shared<RecordingAccountCommand>()) { KPXAccountCommand::setImplementation(command); }
        ~Installed() { KPXAccountCommand::setImplementation(nullptr); }
        Installed(const Installed&) = delete;
        Installed& operator=(const Installed&) = delete;
        RecordingAccountCommand* operator->() const { return command.get(); }
        std::shared_ptr<RecordingAccountCommand> command;
    };

    void signInWithCompletionBlock(std::function<void()> completion) override {
        completions.push_back(std::move(completion));
    }

    std::vector<std::function<void()>> completions;
};

class RecordingPushToDesktopCommand : public IKPXPushToDesktopCommand {
public:
    struct Request {
        std::string path, name, mimeType;
        int application = 0;
        bool fileExisted = false;
        std::function<void(const ns::ErrorPtr&)> completion;
    };
    struct Installed {
        Installed() : command(std::make_shared<RecordingPushToDesktopCommand>()) {
            KPXPushToDesktopCommand::setImplementation(command);
        }
        ~Installed() { KPXPushToDesktopCommand::setImplementation(nullptr); }
        Installed(const Installed&) = delete;
        Installed& operator=(const Installed&) = delete;
        RecordingPushToDesktopCommand* operator->() const { return command.get(); }
        std::shared_ptr<RecordingPushToDesktopCommand> command;
    };

    void pushToDesktop(const std::string& path, const std::string& name, const std::string& mimeType, int application,
                       std::function<void(const ns::ErrorPtr&)> completion) override {
        requests.push_back({path, name, mimeType, application, std::filesystem::exists(path), std::move(completion)});
    }

    std::vector<Request> requests;
};

