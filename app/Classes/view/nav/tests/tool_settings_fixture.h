#pragma once
// A drawing-screen stand-in for the tool-settings controls: a headless host with its manual clock, one
// window, and an installed model whose four brush slots, paint bucket and eraser hold known settings.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/Classes/model/model.h"
#include "framework/Classes/uikit/colorPicker/kpx_color_space.h"
#include "platform/graphics/image.h"
#include "platform/host/headless_host.h"
#include "platform/uikit/orientation.h"

class ToolSettingsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ui::resetOrientationsForTesting();
        window = host.makeWindow({0, 0, 1024, 768});
        model = std::make_shared<Model>();
        auto data = std::make_shared<AppData>();
        data->setDefaultToolSettings();
        data->setEraserSize(50);
        model->setAppData(data);
        Model::setInstance(model);
    }
    void TearDown() override {
        Model::setInstance(nullptr);
        ui::resetOrientationsForTesting();
    }

    const AppDataPtr& appData() const { return model->appData(); }
    StrokeSettingsDataPtr brush() const { return appData()->activeBrushSettings(); }

    static KPXColorValuePtr rgb(float r, float g, float b) {
        const float c[3] = {r, g, b};
        return KPXColorValue::make(KPXColorSpace::defaultRGB(), c);
    }

    // The window as drawn now, one pixel per point.
    cg::ImagePtr snapshot() { return host.snapshot(window); }

    host::HeadlessHost host;
    std::shared_ptr<ui::Window> window;
    ModelPtr model;
};

// Sets one environment variable for a scope.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old, hadOld_ = true;
        setenv(name, value, 1);
    }
    ~ScopedEnvironment() {
        if (hadOld_) setenv(name_.c_str(), old_.c_str(), 1);
        else unsetenv(name_.c_str());
    }

private:
    std::string name_;
    std::string old_;
    bool hadOld_ = false;
};
