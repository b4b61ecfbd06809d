#pragma once
// What the layers panel asks of the one who hosts it.

class LayersPanelDelegate {
public:
    virtual ~LayersPanelDelegate() = default;
    // The photo row wants a picture for the photo layer.
    virtual void handleChooseImageFromFilePickerAction() = 0;
};
