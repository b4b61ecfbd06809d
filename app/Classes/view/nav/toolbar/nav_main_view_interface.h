#pragma once
// The toolbar's interface files, built in code: the pad's single column and the phone's two columns, both
// laid out for a toolbar on the left edge (the toolbar mirrors what it needs when it wakes on the right).

#include <memory>

class NavMainView;

class NavMainViewInterface {
public:
    static std::shared_ptr<NavMainView> buildPad();
    static std::shared_ptr<NavMainView> buildPhone();
};
