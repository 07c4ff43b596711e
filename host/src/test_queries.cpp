// Typed views of host objects for tests.
#include "blocks.h"
#include "collections.h"
#include "tree_objects.h"

namespace vnhost {
using namespace detail;

namespace {
// Lets tests read the state of host objects through plain COM pointers. HostObjectOf gives the
// host object behind a pointer, and dynamic casts then find the concrete class; the private
// helpers do this for attributes, children and drawing stores, and the public queries build on
// them. An object of an unsuitable kind gives null, false or an empty result, not an error. Some
// queries return copies, while others return references or pointers that borrow from the object
// and take no COM reference, so the object must outlive their use.
const AttributeStore* StoreOf(IUnknown* object) {
    HostObject* h = HostObjectOf(object);
    if (auto* p = dynamic_cast<AttributeHolder<IVnAttribute>*>(h)) return &p->Attributes();
    if (auto* p = dynamic_cast<CDocument*>(h)) return &p->Attributes();
    if (auto* p = dynamic_cast<CContents*>(h)) return &p->Attributes();
    if (auto* p = dynamic_cast<CNode*>(h)) return &p->Attributes();
    if (auto* p = dynamic_cast<CVectorBlock*>(h)) return &p->Attributes();
    if (auto* p = dynamic_cast<CVectorBlock3D*>(h)) return &p->Attributes();
    if (auto* p = dynamic_cast<CRasterBlock*>(h)) return &p->Attributes();
    if (auto* p = dynamic_cast<CDescriptor*>(h)) return &p->Attributes();
    return nullptr;
}

const std::vector<ChildEntry>* ChildrenOf(IUnknown* object) {
    HostObject* h = HostObjectOf(object);
    if (auto* p = dynamic_cast<CDocument*>(h)) return &p->ChildEntries();
    if (auto* p = dynamic_cast<CContents*>(h)) return &p->ChildEntries();
    if (auto* p = dynamic_cast<CNode*>(h)) return &p->ChildEntries();
    return nullptr;
}

// Scans in stored order and returns the first match. The pointer is borrowed from the parent's
// entry, so a caller that keeps it must add a reference.
IDispatch* FindChild(IUnknown* parent, const ChildKey& key) {
    if (const auto* children = ChildrenOf(parent))
        for (const ChildEntry& e : *children)
            if (e.key == key) return e.child;
    return nullptr;
}
} // namespace

namespace {
// Covers the two vector block classes only; raster blocks keep their calls in another form, which
// DrawingOf handles itself.
const DrawingStore* StoreOfBlock(IUnknown* block) {
    HostObject* h = HostObjectOf(block);
    if (auto* p = dynamic_cast<CVectorBlock*>(h)) return &p->Drawing();
    if (auto* p = dynamic_cast<CVectorBlock3D*>(h)) return &p->Drawing();
    return nullptr;
}
} // namespace

// Returns a copy, which stays valid when the block changes or goes away, unlike the reference from
// DrawingOf.
std::vector<Primitive> Primitives(IUnknown* block) {
    return DrawingOf(block);
}

const std::vector<Primitive>& DrawingOf(IUnknown* block) {
    // Static, so the reference returned for an object that is no block stays valid after the call.
    static const std::vector<Primitive> none;
    if (const DrawingStore* store = StoreOfBlock(block)) return store->AsPrimitives();
    if (auto* p = dynamic_cast<CRasterBlock*>(HostObjectOf(block))) return p->Drawing().Items();
    return none;
}

DrawingCalls DrawingCallsOf(IUnknown* block) {
    return DrawingCalls(StoreOfBlock(block));
}

// False means either that EndObject has not succeeded or that the object is no block.
bool Ended(IUnknown* block) {
    HostObject* h = HostObjectOf(block);
    if (auto* p = dynamic_cast<CVectorBlock*>(h)) return p->ended;
    if (auto* p = dynamic_cast<CVectorBlock3D*>(h)) return p->ended;
    if (auto* p = dynamic_cast<CRasterBlock*>(h)) return p->ended;
    return false;
}

bool Attribute(IUnknown* object, const vnplat::OleString& name, VARIANT* value, LONG* type) {
    const AttributeStore* store = StoreOf(object);
    const AttributeEntry* e = store ? store->Find(name) : nullptr;
    if (!e) return false;
    // VariantCopy clears the target first, so the caller must pass an initialized VARIANT. If the
    // copy fails, type is left untouched. Both outputs are optional, so passing null for both just
    // tests whether the name exists.
    if (value && FAILED(VariantCopy(value, &e->value))) return false;
    if (type) *type = e->type;
    return true;
}

std::vector<vnplat::OleString> AttributeNames(IUnknown* object) {
    std::vector<vnplat::OleString> names;
    if (const AttributeStore* store = StoreOf(object))
        for (const AttributeEntry& e : store->Entries())
            names.push_back(e.name);
    return names;
}

std::vector<ChildInfo> Children(IUnknown* parent) {
    std::vector<ChildInfo> out;
    if (const auto* children = ChildrenOf(parent))
        for (const ChildEntry& e : *children)
            out.push_back({e.indexText, e.child, e.isProtected, e.descriptor});
    return out;
}

IDispatch* Child(IUnknown* parent, const vnplat::OleString& name) {
    ChildKey key;
    // Marks the key as a name; the overload below leaves this flag at its default and sets the
    // number instead.
    key.isName = true;
    key.name = name;
    return FindChild(parent, key);
}

IDispatch* Child(IUnknown* parent, LONG number) {
    ChildKey key;
    key.number = number;
    return FindChild(parent, key);
}

bool DescriptorPlacement(IUnknown* descriptor, Placement* out) {
    auto* d = dynamic_cast<CDescriptor*>(HostObjectOf(descriptor));
    if (!d || !out) return false;
    *out = d->Place();
    return true;
}

bool RasterStorage(IUnknown* raster, RasterImage* out) {
    auto* r = dynamic_cast<CRasterBlock*>(HostObjectOf(raster));
    // A raster block without storage gives false, so out is written only when CreateRasterStorage
    // has succeeded before.
    if (!r || !out || !r->hasStorage) return false;
    *out = r->Image();
    return true;
}

std::vector<LayerInfo> Layers(IUnknown* layers) {
    auto* l = dynamic_cast<CLayers*>(HostObjectOf(layers));
    // An object of another class gives the same empty list as a table without layers.
    return l ? l->layers : std::vector<LayerInfo>();
}

std::vector<PenInfo> Pens(IUnknown* penTable) {
    auto* p = dynamic_cast<CPenTable*>(HostObjectOf(penTable));
    return p ? p->pens : std::vector<PenInfo>();
}

std::vector<IDispatch*> BlockRefs(IUnknown* blockRefs) {
    std::vector<IDispatch*> out;
    if (auto* b = dynamic_cast<CBlockRefs*>(HostObjectOf(blockRefs)))
        for (const auto& p : b->blocks)
            out.push_back(p);
    return out;
}

} // namespace vnhost
