#pragma once
// The colour classes under the names earlier versions of the application archived them with. Entries
// of class "ColorSpace" and "ColorValue" decode as KPXColorSpace and KPXColorValue, with those classes'
// own decoding (the colour themes of old stores hold such archives).

#include <string>
#include <vector>

#include "platform/foundation/keyed_archive.h"
#include "platform/foundation/object.h"

class ColorSpace : public ns::Object, public ns::Coding {
public:
    static std::string classForKeyedUnarchiver() { return "KPXColorSpace"; }
    std::vector<std::string> classHierarchyForArchiver() const override { return {"ColorSpace", "NSObject"}; }
    void encodeWithCoder(ns::KeyedArchiver&) const override {}
};

class ColorValue : public ns::Object, public ns::Coding {
public:
    static std::string classForKeyedUnarchiver() { return "KPXColorValue"; }
    std::vector<std::string> classHierarchyForArchiver() const override { return {"ColorValue", "NSObject"}; }
    void encodeWithCoder(ns::KeyedArchiver&) const override {}
};

// Makes both old names (and the framework's colour classes they stand for) decodable. Done when this
// file's code is loaded; the model store calls it before it reads archives, and repeating it is safe.
void registerArchivedColorNames();
