// Attribute store and the tree printer.
#include "holders_print.h"

namespace vnhost::detail {

// Keeps attributes in a plain list searched by exact name, and prints objects as an indented tree.
// Printer::Object writes a title line and lets the object print itself one level deeper, which
// leads back here through PrintAttributes and PrintChild. The set printed_ is shared along that
// recursion and ends it when objects refer to each other.
const AttributeEntry* AttributeStore::Find(const vnplat::OleString& name) const {
    for (const AttributeEntry& e : entries_)
        if (e.name == name) return &e;
    return nullptr;
}

HRESULT AttributeStore::Put(const vnplat::OleString& name, const VARIANT& value, LONG type) {
    // Copying a by-reference VARIANT would keep a pointer into the caller's memory, which may be
    // gone when the attribute is read.
    if (value.vt & VT_BYREF) return E_INVALIDARG;
    CComVariant copy;
    // The copy comes before the search, so a failed copy leaves the store unchanged.
    const HRESULT hr = copy.Copy(&value);
    if (FAILED(hr)) return hr;
    for (AttributeEntry& e : entries_) {
        // An existing name is overwritten in place and keeps its position in the list.
        if (e.name == name) {
            e.value = copy;
            e.type = type;
            return S_OK;
        }
    }
    entries_.push_back({name, copy, type});
    return S_OK;
}

void Printer::Line(const std::string& text) {
    out_.append(static_cast<std::size_t>(depth_) * 2, ' ');
    out_ += text;
    out_ += '\n';
}

void Printer::Object(IUnknown* object, const std::string& prefix, const std::string& suffix) {
    HostObject* h = HostObjectOf(object);
    const std::string name = h ? h->Name() : FormatObject(object);
    // A foreign object has no lines to print, and past depth 64 the title alone is written to
    // bound the recursion.
    if (!h || depth_ > 64) {
        Line(prefix + name + suffix);
        return;
    }
    // The object is marked before its content is printed, so a child that leads back to it gets
    // the short line instead of endless recursion.
    if (!printed_.insert(h).second) {
        Line(prefix + name + suffix + " (shown above)");
        return;
    }
    Line(prefix + name + suffix);
    Indent();
    h->Print(*this);
    Outdent();
}

void PrintAttributes(Printer& out, const AttributeStore& attributes) {
    for (const AttributeEntry& e : attributes.Entries()) {
        const std::string head = "@" + FormatText(e.name) + " (" + std::to_string(e.type) + ") = ";
        // A null object pointer takes the other branch and prints as "DISPATCH null" or "UNKNOWN
        // null".
        if ((e.value.vt == VT_DISPATCH || e.value.vt == VT_UNKNOWN) && e.value.punkVal)
            out.Object(e.value.punkVal, head);
        else
            out.Line(head + FormatVariant(e.value));
    }
}

void PrintChild(Printer& out, const ChildEntry& child) {
    out.Object(child.child, "[" + child.indexText + "] ", child.isProtected ? " protected" : "");
    if (HostObject* d = HostObjectOf(child.descriptor)) {
        // A trial run on a separate printer tells whether the descriptor has any lines, without
        // marking it as shown in the real one.
        Printer inner;
        d->Print(inner);
        if (!inner.Text().empty()) {
            out.Indent();
            out.Object(child.descriptor, "placement ");
            out.Outdent();
        }
    }
}

} // namespace vnhost::detail
