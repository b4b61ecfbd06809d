#include "app/Classes/control/commands/whats_new_commands.h"

#include "app/Classes/model/model.h"

namespace {

AppData* currentAppData() {
    auto model = Model::instance();
    return model ? model->appData().get() : nullptr;
}

}  // namespace

void UpsellDisplayedCommand::perform() {
    if (AppData* data = currentAppData()) data->setHasViewedUpsellPage(true);
}

void WhatsNewDisplayedCommand::perform() {
    AppData* data = currentAppData();
    if (!data) return;
    data->appVersionState().setWhatsNewDisplayed(true);
    data->saveVersionState();
    // Shown once: on disk at once, so that a kill does not show it again.
    if (const auto& settings = data->settings()) settings->synchronize();
}

void HideNewButtonCommand::performWithHideFlag(bool hide) {
    if (AppData* data = currentAppData()) data->setHideWhatsNewInformationButton(hide);
}
