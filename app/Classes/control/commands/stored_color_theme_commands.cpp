/*
 * Adds, deletes and applies five-colour themes. Adding and deleting change the model's themes in
 * memory first and then save the model; a synchronisation is requested only once that save has
 * worked, and a failed save is shown to the user. Applying a theme takes another path: it writes
 * the colours into the open page's palette and neither saves nor synchronises.
 */
#include "app/Classes/control/commands/stored_color_theme_commands.h"

#include <algorithm>

#include "app/Classes/control/commands/page_command_errors.h"
#include "app/Classes/control/services/analytic_service.h"
#include "app/Classes/model/color_themes.h"
#include "app/Classes/model/model.h"
#include "app/Classes/model/page_edit_state.h"
#include "app/Classes/model/page_instance.h"
#include "app/Classes/model/tintra_sync_operation.h"
#include "framework/Classes/control/kpx_any_command.h"
#include "framework/Classes/model/kpx_command_error.h"
#include "framework/Classes/model/kpx_errors.h"
#include "framework/Classes/services/kpx_localize_z_string.h"

namespace {

constexpr const char* kAddFailed = "$$$/AddColorThemeHandler/Failed=Could not add a theme.";
constexpr const char* kDeleteFailed = "$$$/DeleteColorThemesHandler/Failed=Could not delete a theme.";
constexpr const char* kDiskFull = "$$$/ColorThemesHandler/DiskFull=There is not enough space on the disk to save the themes.";
constexpr int kThemeColors = 5;

// Saves the model; a failure is presented (as a command failure with `message`) and answers false.
bool saveOrPresent(Model& model, const char* message) {
    ns::ErrorPtr error = model.save();
    if (!error) return true;
    // An error already in the command domain is presented as it is. Any other becomes the
    // underlying reason of a command failure that carries the caller's message, so the user reads
    // both what failed and why.
    if (error->domain() != kpx::kCommandErrorDomain)
        error = kpx::NSCommandFailed(kpx::LocalizeZString(message), page_commands::inWords(error, kDiskFull));
    KPXAnyCommand::presentError(error);
    return false;
}

// A theme the service knows waits there for its deletion; one it never saw goes at once.
void deleteTheme(ColorThemes& themes, const ColorThemePtr& theme) {
    if (theme->themeID() != 0) themes.scheduleRemoveTheme(theme);
    else themes.removeTheme(theme);
}

// Gives 0 when the model holds no themes object, so the analytics calls need no check of their
// own.
unsigned themeCount(const Model& model) {
    return model.colorThemes() ? static_cast<unsigned>(model.colorThemes()->numberOfThemes()) : 0u;
}

}  // namespace

std::shared_ptr<StoredColorThemeCommands> StoredColorThemeCommands::install() {
    auto commands = std::make_shared<StoredColorThemeCommands>();
    ColorThemeCommands::setImplementation(commands);
    return commands;
}

void StoredColorThemeCommands::addColorTheme(const std::vector<KPXColorValuePtr>& colors) {
    auto model = Model::instance();
    if (!model || !model->colorThemes()) return;
    // The size is tested first because the search runs to begin() + 5, which must lie within the
    // vector. Only the first five colours count: six colours with a null in the last place still
    // make a theme, while a null among the first five makes none.
    if (colors.size() < kThemeColors || std::any_of(colors.begin(), colors.begin() + kThemeColors, [](const auto& c) { return !c; }))
        return;
    ColorThemePtr theme = model->colorThemes()->addTheme();
    if (!theme) return;
    // The theme is already in the model's list here, so its colours must be set before the save
    // below writes the model.
    for (int i = 0; i < kThemeColors; ++i) theme->setThemeColor(i, colors[static_cast<std::size_t>(i)]);
    if (!saveOrPresent(*model, kAddFailed)) {
        // A theme that is not stored is not shown either: the themes stay as they were.
        model->colorThemes()->removeTheme(theme);
        return;
    }
    TintraSyncOperation::performImmediately(true);
    AnalyticService::trackThemesCreated(themeCount(*model), true);
}

void StoredColorThemeCommands::deleteColorTheme(int index) {
    auto model = Model::instance();
    if (!model || !model->colorThemes()) return;
    const auto& themes = model->colorThemes();
    // With three themes, indexes 0 to 2 pass, while -1 and 3 end the call before anything is
    // looked up, saved or synchronised.
    if (index < 0 || index >= themes->numberOfThemes()) return;
    ColorThemePtr theme = themes->getThemeAtIndex(index);
    if (!theme) return;
    deleteTheme(*themes, theme);
    if (!saveOrPresent(*model, kDeleteFailed)) return;
    TintraSyncOperation::performImmediately(true);
}

void StoredColorThemeCommands::deleteColorThemes(const std::vector<ColorThemePtr>& themes) {
    auto model = Model::instance();
    if (!model || !model->colorThemes()) return;
    // An empty list leaves nothing to save, so only the synchronisation is requested.
    if (!themes.empty()) {
        for (const auto& theme : themes) {
            if (theme) deleteTheme(*model->colorThemes(), theme);
        }
        // One save covers the whole batch, so a failure is presented once however many themes were
        // given.
        if (!saveOrPresent(*model, kDeleteFailed)) return;
    }
    TintraSyncOperation::performImmediately(true);
}

void StoredColorThemeCommands::setColorTheme(const std::vector<KPXColorValuePtr>& colors) {
    auto model = Model::instance();
    if (!model || colors.size() < kThemeColors) return;
    auto state = model->sketchEditingState();
    // The palette is left alone while an edit, such as a stroke, is in progress on the page.
    if (!state || state->editInProgress()) return;
    auto page = std::dynamic_pointer_cast<PageInstance>(state->page());
    if (!page || !page->palette()) return;
    for (int i = 0; i < kThemeColors; ++i) page->palette()->setColorAtIndex(colors[static_cast<std::size_t>(i)], i);
}

void StoredColorThemeCommands::syncColorThemes() {
    TintraSyncOperation::performImmediately(false);
    // The report needs a model for its count, whereas the synchronisation is requested even
    // without one.
    if (auto model = Model::instance()) AnalyticService::trackThemesCreated(themeCount(*model), false);
}
