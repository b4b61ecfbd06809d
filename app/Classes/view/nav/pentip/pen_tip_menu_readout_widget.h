#pragma once
// The pen-tip menu's small readout: a rounded black label with the number being set, in a white and a grey
// ring. Display only; it keeps its own copy of the text.

#include <memory>
#include <string>

#include "platform/uikit/label.h"
#include "platform/uikit/view.h"

class PenTipMenuReadoutWidget : public ui::View {
public:
    // Sets its own 48 × 29 frame; use make, which builds the subviews.
    PenTipMenuReadoutWidget();
    static std::shared_ptr<PenTipMenuReadoutWidget> make();

    const std::string& readoutValue() const { return readoutValue_; }
    void setReadoutValue(std::string value);
    const std::shared_ptr<ui::Label>& label() const { return label_; }

private:
    void buildSubviews();

    std::string readoutValue_;
    std::shared_ptr<ui::Label> label_;
};
