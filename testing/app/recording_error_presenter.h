#pragma once
// An error presenter for tests: installed for the life of the holder, it keeps every error shown.

#include <memory>
#include <vector>

#include "framework/Classes/services/kpx_error_presenter.h"

class RecordingErrorPresenter : public IKPXErrorPresenter {
public:
    struct Installed {
        Installed() : presenter(std::make_shared<RecordingErrorPresenter>()) { KPXErrorPresenter::setInstance(presenter); }
        ~Installed() { KPXErrorPresenter::setInstance(nullptr); }
        Installed(const Installed&) = delete;
        Installed& operator=(const Installed&) = delete;
        RecordingErrorPresenter* operator->() const { return presenter.get(); }
        std::shared_ptr<RecordingErrorPresenter> presenter;
    };

    void presentError(const ns::ErrorPtr& error) override {
        if (error) errors.push_back(error);
    }

    std::vector<ns::ErrorPtr> errors;
};
