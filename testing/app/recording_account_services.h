#pragma once
// Sign-in and desktop push for tests: installed for the life of the holder, they record every request
// and let the test end it.

#include <filesystem>
#include <optional>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Classes/control/services/account_services.h"
#include "framework/Classes/control/kpx_account_command.h"
#include "framework/Classes/model/kpx_account_model.h"
#include "platform/foundation/run_loop.h"
#include "testing/thread_gate.h"

// An account service for tests of what comes after a sign-in: each blocking refresh that the account
// commands start is recorded and waits until the test ends it with finish(), which first sets the account's
// state as the real service's delegate calls would.
class RecordingAccountService : public IKPXAccountService {
public:
    class Token : public KPXAccountToken {
    public:
        std::optional<std::string> getToken() override { return std::nullopt; }
        bool refresh(bool) override {
            gate.wait();
            return false;
        }
        bool refreshAsyncShowUI(std::function<void(bool)>, bool) override { return false; }
        std::string baseURL() override { return {}; }
        std::string apiKey() override { return {}; }
        ThreadGate gate;
    };

    // A new service, put into an account model with attach() for the life of the holder.
    struct Installed {
        Installed() : service(std::make_shared<RecordingAccountService>()) {}
        ~Installed() {
            service->finishAll();
            if (account) account->setAccountService(nullptr);
        }
        Installed(const Installed&) = delete;
        Installed& operator=(const Installed&) = delete;
        void attach(std::shared_ptr<KPXAccountModel> model) {
            account = std::move(model);
            account->setAccountService(service);
        }
        // Ends the sign-in `index` with the account signed in or not.
        void finish(std::size_t index, bool signedIn) { service->finish(index, account, signedIn); }
        RecordingAccountService* operator->() const { return service.get(); }
        std::shared_ptr<KPXAccountModel> account;
        std::shared_ptr<RecordingAccountService> service;
    };

    // Sign-ins started so far (each asks for one token), ended or not.
    std::size_t signInCount() const { return tokens_.size(); }
    // Ends the sign-in `index` with the account signed in or not, and runs what the command queued after it.
    void finish(std::size_t index, const std::shared_ptr<KPXAccountModel>& account, bool signedIn) {
        account->setAuthenticationState(signedIn ? KPXAccountModel::kSignedIn : KPXAccountModel::kSignedOut);
        tokens_.at(index)->gate.open();
        KPXAccountCommand::operationQueue()->waitUntilAllOperationsAreFinished();
        ns::RunLoop::main().runUntilIdle();
    }

    // Lets every refresh still waiting end, as a test's end must.
    void finishAll() {
        for (const auto& token : tokens_) token->gate.open();
        KPXAccountCommand::operationQueue()->waitUntilAllOperationsAreFinished();
    }

    std::shared_ptr<KPXAccountToken> createAccountToken() override {
        tokens_.push_back(std::make_shared<Token>());
        return tokens_.back();
    }
    bool authenticateWithUI() override { return false; }
    bool authenticateWithoutUI() override { return false; }
    void cancelViewControllerAuthentication() override {}
    void logout() override {}
    void resetAccessTokenRefreshTokenDeviceToken(std::optional<std::string>, std::optional<std::string>,
                                                 std::optional<std::string>) override {}
    void getProfileWithCompletionBlock(KPXAccountRequest::CompletionBlock) override {}
    void getQuotaWithCompletionBlock(KPXAccountRequest::CompletionBlock) override {}
    std::string baseURL() const override { return {}; }
    std::shared_ptr<KPXAccountServiceDelegate> delegate() const override { return nullptr; }
    void setDelegate(std::weak_ptr<KPXAccountServiceDelegate>) override {}
    bool isAuthenticated() const override { return false; }
    std::optional<std::string> lastAccessToken() const override { return std::nullopt; }
    std::optional<std::string> lastRefreshToken() const override { return std::nullopt; }
    std::optional<std::string> lastDeviceToken() const override { return std::nullopt; }
    bool printQISMessagesToConsole() const override { return false; }
    void setPrintQISMessagesToConsole(bool) override {}

private:
    std::vector<std::shared_ptr<Token>> tokens_;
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

