#pragma once
// What the parts of an open page (contents, edit state) need of the page that owns them: its folder,
// its contents, and the notices about a replaced drawing. The page itself implements it; the parts
// hold it weakly.

#include <memory>
#include <string>

#include "app/Classes/model/page_contents_observer.h"
#include "platform/foundation/object.h"

class PageContents;

class IPageInstance : public ns::Object, public PageContentsObserver {
public:
    // The page folder (a device path).
    virtual std::string dirPath() const = 0;
    virtual std::shared_ptr<PageContents> contents() const = 0;
};
