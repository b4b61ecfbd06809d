#pragma once
// The paint bucket: finds the closed area of a layer's drawing under a point and fills it with
// one new figure, cutting the covered part out of the figures already there.

namespace operators {

class RegionFill {
public:
    // Polled by the long step; a caller throws from checkProgress to abandon it.
    class Progress {
    public:
        virtual ~Progress() = default;
        virtual void checkProgress() {}
    };

    class Impl;
};

}  // namespace operators
