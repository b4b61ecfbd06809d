#pragma once
// A browsing screen's root view: it tells its delegate every time it lays out, so the screen can fit its
// grid to a new size.

#include <memory>

#include "platform/uikit/view.h"

class TavexAssetraContentViewDelegate {
public:
    virtual ~TavexAssetraContentViewDelegate() = default;
    virtual void viewIsLayingOut() = 0;
};

class TavexAssetraContentView : public ui::View {
public:
    using ui::View::View;
    void setDelegate(std::weak_ptr<TavexAssetraContentViewDelegate> d) { delegate_ = std::move(d); }
    void layoutSubviews() override {
        ui::View::layoutSubviews();
        if (auto d = delegate_.lock()) d->viewIsLayingOut();
    }

private:
    std::weak_ptr<TavexAssetraContentViewDelegate> delegate_;
};
