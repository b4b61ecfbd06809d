#pragma once
// The choosers the cloud browser slides in over itself before a download (pages of a multi-page asset,
// layers of a layered one), and what they tell the browser when the user is done.

class TavexAssetraRenditionSelectorSupport {
public:
    virtual ~TavexAssetraRenditionSelectorSupport() = default;
    virtual void Show() = 0;
    virtual void Dismiss() = 0;
};

class TavexAssetraRenditionSelectorDelegate {
public:
    virtual ~TavexAssetraRenditionSelectorDelegate() = default;
    virtual void renditionSelectorSucceeded(TavexAssetraRenditionSelectorSupport& chooser) = 0;
    virtual void renditionSelectorWasCancelled(TavexAssetraRenditionSelectorSupport& chooser) = 0;
};
