#pragma once
// Saves the open page a few seconds after its edits settle, through the same save that runs when the
// application stops being active, so that a crash, a kill or a power cut costs at most those seconds.
// A tablet is suspended whenever the user leaves the application and saves then; a desktop has no
// such moment while the user draws. The save adds no undo step and is not started while a stroke, an
// edit or a view change is under way: it waits for the next quiet moment instead.

#include <memory>
#include <vector>

#include "platform/foundation/object.h"
#include "platform/foundation/observer_token.h"

class BackgroundSaveScheduler : public ns::Object {
public:
    static constexpr double kSettleDelay = 3.0;  // seconds after the last edit

    // Observes the open page's edits on the model from now on; the returned object keeps observing
    // while it lives.
    static std::shared_ptr<BackgroundSaveScheduler> install();

    // An edit happened: the save is due kSettleDelay seconds from now.
    void editsChanged();
    // The edits have settled: saves the open page (and the tool state) unless it is busy.
    void settled();

private:
    std::vector<ns::ObserverToken> observations_;
};
