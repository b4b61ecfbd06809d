#pragma once
// Decides, from the account's state, how a theme change or the colour picker asks for synchronisation:
// signed in and online, at once or throttled; otherwise no request, and the throttle is reset so that the
// first request after signing in synchronises at once.

class TintraSyncOperation {
public:
    TintraSyncOperation() = delete;
    static void performImmediately(bool immediately);
};
