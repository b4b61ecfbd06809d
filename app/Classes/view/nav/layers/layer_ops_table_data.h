#pragma once
// One row of the layer operations menu: its icon, its already localised text and the menu operation it runs.

#include <string>

class LayerOperationsMenuViewController;

class LayerOpsTableData {
public:
    using Operation = void (LayerOperationsMenuViewController::*)();

    LayerOpsTableData(std::string iconImageName, std::string operationFriendlyName, Operation operationSelector)
        : iconImageName_(std::move(iconImageName)),
          operationFriendlyName_(std::move(operationFriendlyName)),
          operationSelector_(operationSelector) {}

    const std::string& iconImageName() const { return iconImageName_; }
    const std::string& operationFriendlyName() const { return operationFriendlyName_; }
    Operation operationSelector() const { return operationSelector_; }

private:
    std::string iconImageName_;
    std::string operationFriendlyName_;
    Operation operationSelector_;
};
