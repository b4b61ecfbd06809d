#pragma once
// Context data as a hit carries it: flat dotted keys ("a.action") become a tree of nodes, serialised later as
// nested groups of the variable "c" ("&c.&a.&action=ShareTo&.a&.c").

#include <map>
#include <memory>
#include <string>

#include "platform/foundation/value.h"

class TVXContextData;
using TVXContextTree = std::map<std::string, std::shared_ptr<TVXContextData>>;

class TVXContextData {
public:
    // The node's own value (a text, number or array); a new node holds the empty text, which sends nothing.
    ns::Value value = ns::Value("");
    TVXContextTree subValues;

    // A debugging text: the value, then the children in braces, each on its own line.
    std::string description(int indent = 8) const;
};

// Removes every character that is neither a letter or digit (of any script) nor ".", trims "." from both
// ends and folds runs of "." into one: "my key!.x" gives "mykey.x", ".a..b." gives "a.b".
std::string TVXCleanContextDataKey(const std::string& key);
// A copy with cleaned keys; of keys that clean alike, the later one in key order wins.
ns::Dictionary TVXCleanContextDataDictionary(const ns::Dictionary& data);
// The tree of the cleaned keys split at ".": "a" = 1 and "a.b" = 2 give one node "a" holding 1 with a child
// "b" holding 2.
TVXContextTree TVXTranslateContextData(const ns::Dictionary& data);
