// The tree printer: indented lines, each object printed once.
#pragma once

#include <set>
#include <string>

#include "host_object.h"

namespace vnhost::detail {

class Printer {
public:
    explicit Printer(bool everyPrimitive = true) : everyPrimitive_(everyPrimitive) {}
    void Line(const std::string& text);
    // A title line ("prefix Name suffix"), then the object's own lines one level deeper.
    void Object(IUnknown* object, const std::string& prefix, const std::string& suffix = "");
    void Indent() { ++depth_; }
    void Outdent() { --depth_; }
    std::string Text() const { return out_; }
    // Whether blocks list every drawing call, or only their counts per method.
    bool EveryPrimitive() const { return everyPrimitive_; }

private:
    std::string out_;
    int depth_ = 0;
    bool everyPrimitive_;
    std::set<const HostObject*> printed_;
};

} // namespace vnhost::detail
