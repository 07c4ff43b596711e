// Tree printing of attributes and children.
#pragma once

#include "holders.h"
#include "printer.h"

namespace vnhost::detail {

// Defines the Print methods of the holder templates apart from their classes, so that only code
// printing trees needs Printer complete; attributes come before children.
void PrintAttributes(Printer& out, const AttributeStore& attributes);
void PrintChild(Printer& out, const ChildEntry& child);

template <class... I> void AttributeHolder<I...>::Print(Printer& out) const {
    PrintAttributes(out, attributes_);
}

template <class... I> void ChildHolder<I...>::Print(Printer& out) const {
    // The base depends on the template arguments, so its member is reached through this.
    PrintAttributes(out, this->attributes_);
    for (const ChildEntry& e : children_)
        PrintChild(out, e);
}

} // namespace vnhost::detail
