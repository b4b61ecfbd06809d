#pragma once
// How screens change the synchronisation settings of the framework's file system. Synchronisation is never
// switched on in this system, so asking for it changes nothing.

#include <functional>

class KPXSyncCommand {
public:
    KPXSyncCommand() = delete;

    // The organizer stops offering the first-save workflow: the framework model's organizer data gets
    // firstSaveWorkflowEnabled NO. Nothing happens without a model.
    static void disableFirstSaveWorkflow();
    // Answers YES whatever is asked; the file system's switch is not touched.
    static bool turnSynchronizationOn(bool on);
    // Synchronise over Wi-Fi only (YES) or over mobile networks as well: the organizer's file system gets
    // the choice. Nothing happens without a file system.
    static void wifiSynchronizationOnly(bool wifiOnly);

    // While a screen needs the machine's whole attention (the drawing screen is up), the organizer's file
    // system keeps its transfers to the user-defaults integer "prefSyncBandwidthLimit" (100 when it is 0 or
    // missing) in both directions; the end lifts both limits. Nothing happens without a file system.
    static void beginPerformanceCritical();
    static void endPerformanceCritical();
    // Tells tests of every request to turn synchronisation on or off (empty: nobody is told).
    static void setSynchronizationRequestObserverForTesting(std::function<void(bool on)> observer);
};
