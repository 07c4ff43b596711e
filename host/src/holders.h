// Attributes and children, shared by the host objects that carry them. The methods here
// serve every interface of the object that declares them (GetAttribute of IVnNode and of
// IVnAttribute alike).
#pragma once

#include <utility>

#include "host_object.h"

namespace vnhost::detail {

// Gives host objects their attributes and children as template bases that implement the COM
// methods once for the interfaces passed in. The methods follow one pattern: a Call takes down the
// arguments, Fails may end the call with an injected failure, then the arguments are checked and
// Done records the result. AttributeHolder owns the attribute store; ChildHolder adds a list of
// children, each paired with a descriptor object. Children are found by ChildKey, and CreateChild
// and AddChild both end in Add.
struct AttributeEntry {
    vnplat::OleString name;
    CComVariant value;
    LONG type;
};

// Attributes in the order of their first put; names compare exactly.
class AttributeStore {
public:
    // The pointer leads into the vector, so a later Put or Clear can invalidate it.
    const AttributeEntry* Find(const vnplat::OleString& name) const;
    HRESULT Put(const vnplat::OleString& name, const VARIANT& value, LONG type);
    const std::vector<AttributeEntry>& Entries() const { return entries_; }
    void Clear() { entries_.clear(); }

private:
    std::vector<AttributeEntry> entries_;
};

// Each interface comes with IDispatch methods that answer E_NOTIMPL (IDispatchStubImpl).
template <class... Interfaces>
class AttributeHolder : public HostObject, public IDispatchStubImpl<Interfaces>... {
public:
    AttributeHolder(const char* kind, const char* interfaceName)
        : HostObject(kind, interfaceName) {}

    HRESULT GetAttribute(BSTR Name, LONG* Type, VARIANT* Value) {
        return vnplat::ComBoundary([&]() -> HRESULT {
            Call c(this, "GetAttribute");
            c.Arg(Name).Text(Type ? "out" : "null").Out();
            HRESULT hr;
            // The injected failure comes before the argument checks and before the outputs are
            // touched. Fails has already written the entry, so hr is returned without Done.
            if (c.Fails(&hr)) return hr;
            if (!Value) return c.Done(E_POINTER);
            // Value must be an initialised VARIANT, since its old content is released here. It
            // stays VT_EMPTY when the name is not found.
            VariantClear(Value);
            const AttributeEntry* e = attributes_.Find(Name ? Name : OLESTR(""));
            if (!e) return c.Done(E_INVALIDARG);
            hr = VariantCopy(Value, &e->value);
            // Type is optional and is written after the copy has succeeded, so a failure leaves it
            // as it was.
            if (SUCCEEDED(hr) && Type) *Type = e->type;
            return c.Done(hr);
        });
    }
    HRESULT PutAttribute(BSTR Name, VARIANT Value, LONG Type) {
        return vnplat::ComBoundary([&]() -> HRESULT {
            Call c(this, "PutAttribute");
            c.Arg(Name).Arg(Value).Arg(Type);
            HRESULT hr;
            if (c.Fails(&hr)) return hr;
            // Null and empty names are refused here, before the store sees them.
            if (!Name || !*Name) return c.Done(E_INVALIDARG);
            return c.Done(attributes_.Put(Name, Value, Type));
        });
    }
    HRESULT get__EnumAttributes(IUnknown** Enum) {
        return vnplat::ComBoundary([&]() -> HRESULT {
            Call c(this, "_EnumAttributes");
            c.Out();
            HRESULT hr;
            if (c.Fails(&hr)) return hr;
            if (!Enum) return c.Done(E_POINTER);
            *Enum = nullptr;
            std::vector<CComVariant> names;
            for (const AttributeEntry& e : attributes_.Entries())
                names.emplace_back(e.name.c_str());
            // These are bitwise copies that share the BSTRs of names without owning them, so names
            // has to outlive the enumerator's creation.
            std::vector<VARIANT> raw(names.begin(), names.end());
            IEnumVARIANT* e = nullptr;
            hr = vnplat::CreateVariantEnumerator(raw.data(), raw.size(), &e);
            // The reference from the creation passes straight to the caller.
            if (SUCCEEDED(hr)) *Enum = e;
            return c.Done(hr);
        });
    }
    HRESULT get_AttributeCount(LONG* Count) {
        return vnplat::ComBoundary([&]() -> HRESULT {
            Call c(this, "AttributeCount");
            c.Out();
            HRESULT hr;
            if (c.Fails(&hr)) return hr;
            if (!Count) return c.Done(E_POINTER);
            *Count = static_cast<LONG>(attributes_.Entries().size());
            return c.Done(S_OK);
        });
    }

    AttributeStore& Attributes() { return attributes_; }
    const AttributeStore& Attributes() const { return attributes_; }
    void Print(Printer& out) const;

protected:
    AttributeStore attributes_;
};

// One child with its placement. The key serves the lookup, while indexText keeps the index as it
// was given: a child added with VT_I2 7 prints as "I2 7" but is also found with VT_I4 7. The two
// smart pointers keep child and descriptor alive as long as the entry.
struct ChildEntry {
    ChildKey key;
    std::string indexText;
    CComPtr<IDispatch> child;
    bool isProtected;
    CComPtr<IDispatch> descriptor;
};

// Creates the object of a child type (contents, node, vector or raster block).
HRESULT CreateTreeObject(LONG type, IDispatch** object);
// Lets the template below make descriptors without seeing their class.
HRESULT CreateDescriptor(IDispatch** descriptor);

// Adds an ordered list of children to the attributes. A child's position in the list is what
// GetChild reports as ParentIndex, and printing follows the same order.
template <class... Interfaces> class ChildHolder : public AttributeHolder<Interfaces...> {
public:
    using AttributeHolder<Interfaces...>::AttributeHolder;

    HRESULT GetChild(VARIANT Index, VARIANT* Descriptor, LONG* ParentIndex, IDispatch** Child) {
        return vnplat::ComBoundary([&]() -> HRESULT {
            Call c(this, "GetChild");
            c.Arg(Index).Text(Descriptor ? "out" : "null").Text(ParentIndex ? "out" : "null").Out();
            HRESULT hr;
            if (c.Fails(&hr)) return hr;
            if (!Child) return c.Done(E_POINTER);
            *Child = nullptr;
            ChildKey key;
            if (!ReadChildKey(Index, &key)) return c.Done(E_INVALIDARG);
            // The first match wins. Add does not look for duplicates, so a later child with an
            // equal key stays behind the earlier one.
            for (std::size_t i = 0; i < children_.size(); ++i) {
                const ChildEntry& e = children_[i];
                if (!(e.key == key)) continue;
                // The caller gets the stored descriptor itself, not a copy, so changes made
                // through it show in the tree.
                if (Descriptor) {
                    VariantClear(Descriptor);
                    Descriptor->vt = VT_DISPATCH;
                    e.descriptor.CopyTo(&Descriptor->pdispVal);
                }
                // The position counts from 0 over all children, whatever their keys: the third
                // child added reports 2.
                if (ParentIndex) *ParentIndex = static_cast<LONG>(i);
                e.child.CopyTo(Child);
                return c.Done(S_OK, *Child);
            }
            // A missing child is a success code with a null *Child, so callers must test the
            // pointer and not just the HRESULT.
            return c.Done(S_FALSE);
        });
    }

    HRESULT CreateChild(VARIANT Index, VARIANT Type, VARIANT_BOOL Protected, VARIANT* Descriptor,
                        IDispatch** Child) {
        return vnplat::ComBoundary([&]() -> HRESULT {
            Call c(this, "CreateChild");
            c.Arg(Index).Arg(Type).Bool(Protected).Text(Descriptor ? "out" : "null").Out();
            HRESULT hr;
            if (c.Fails(&hr)) return hr;
            if (Child) *Child = nullptr;
            ChildKey key;
            CComVariant type;
            // Type may be any VARIANT that converts to a LONG, such as the VT_I2 the image filter
            // passes.
            if (!ReadChildKey(Index, &key) || FAILED(VariantChangeType(&type, &Type, 0, VT_I4)))
                return c.Done(E_INVALIDARG);
            CComPtr<IDispatch> object;
            // The object is made before the list is touched, so an unknown type adds no entry.
            hr = CreateTreeObject(type.lVal, &object);
            if (FAILED(hr)) return c.Done(hr);
            hr = Add(key, Index, object, Protected != VARIANT_FALSE, Descriptor);
            if (SUCCEEDED(hr) && Child) object.CopyTo(Child);
            // The hook runs last, when the child is in the list and the caller's pointer is set.
            if (SUCCEEDED(hr)) OnChildAdded(object);
            return c.Done(hr, object);
        });
    }

    HRESULT AddChild(VARIANT Index, IDispatch* Child, VARIANT_BOOL Protected, VARIANT* Descriptor) {
        return vnplat::ComBoundary([&]() -> HRESULT {
            Call c(this, "AddChild");
            c.Arg(Index).Object(Child).Bool(Protected).Text(Descriptor ? "out" : "null");
            HRESULT hr;
            if (c.Fails(&hr)) return hr;
            // Cleared ahead of the checks, so a refused call leaves it empty.
            if (Descriptor) VariantClear(Descriptor);
            if (!Child) return c.Done(E_POINTER);
            ChildKey key;
            if (!ReadChildKey(Index, &key)) return c.Done(E_INVALIDARG);
            // A child holding its own parent would keep both alive for good. HostObject pointers
            // are compared because one object can have several interface pointers.
            if (HostObjectOf(Child) == this) return c.Done(E_INVALIDARG);
            return c.Done(Add(key, Index, Child, Protected != VARIANT_FALSE, Descriptor));
        });
    }

    const std::vector<ChildEntry>& ChildEntries() const { return children_; }
    void Print(Printer& out) const;

protected:
    // Called by CreateChild after a successful Add; AddChild does not call it. A derived class can
    // override it to react to the new child.
    virtual void OnChildAdded(IDispatch*) {}
    void DropChildren() { children_.clear(); }

    HRESULT Add(const ChildKey& key, const VARIANT& index, IDispatch* object, bool isProtected,
                VARIANT* Descriptor) {
        CComPtr<IDispatch> descriptor;
        // Made first, so a failure here leaves the list as it was.
        const HRESULT hr = CreateDescriptor(&descriptor);
        if (FAILED(hr)) return hr;
        // The entry takes its own references to the object and the descriptor; the local pointers
        // drop theirs on return.
        children_.push_back({key, FormatVariant(index), object, isProtected, descriptor});
        if (Descriptor) {
            Descriptor->vt = VT_DISPATCH;
            descriptor.CopyTo(&Descriptor->pdispVal);
        }
        return S_OK;
    }

    std::vector<ChildEntry> children_;
};

} // namespace vnhost::detail
