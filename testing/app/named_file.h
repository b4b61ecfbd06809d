#pragma once
// A file of the organizer known only by its name, for documents whose name is all a test needs.

#include <string>
#include <utility>

#include "framework/Classes/model/kpx_file.h"

class NamedFile : public KPXFile {
public:
    explicit NamedFile(std::string name) : name_(std::move(name)) {}
    std::string name() const override { return name_; }

private:
    std::string name_;
};
