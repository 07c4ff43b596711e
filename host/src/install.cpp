// The host's class factories, their registration, and the objects tests create directly.
#include <atomic>

#include "blocks.h"
#include "collections.h"
#ifndef VNHOST_NO_IMAGE_FILTER
#include "image_filter.h"
#endif
#include "platform/registry.h"
#include "tree_objects.h"

namespace vnhost::detail {
namespace {

using MakeFn = HRESULT (*)(IUnknown**);

// A class factory of one host class: not aggregatable, journals each creation and can be
// told to fail (FailCreate).
class HostClassFactory final : public IClassFactory {
public:
    // Makes the host's classes creatable through COM and offers direct ways to create some
    // objects. Install writes the registry entries and registers one HostClassFactory for each row
    // of kClasses; CreateInstance then asks for an injected failure, calls the row's make function
    // and records the outcome. Uninstall undoes both parts with the help of the stored cookies.
    // The Create functions at the end call MakeObject themselves, so they skip the factory's
    // failure rules and creation records.
    HostClassFactory(const char* progId, MakeFn make) : progId_(progId), make_(make) {}
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (riid != IID_IUnknown && riid != IID_IClassFactory) return E_NOINTERFACE;
        AddRef();
        *ppv = static_cast<IClassFactory*>(this);
        return S_OK;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        // The count is kept in a local because refs_ is gone after the delete.
        const ULONG n = --refs_;
        if (n == 0) delete this;
        return n;
    }
    HRESULT CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) override {
        if (!ppvObject) return E_POINTER;
        *ppvObject = nullptr;
        // Refused before the failure rules are consulted, so such a request is not recorded.
        if (pUnkOuter) return CLASS_E_NOAGGREGATION;
        return vnplat::ComBoundary([&]() -> HRESULT {
            HRESULT hr;
            // An injected failure is recorded as such, and the object is never made.
            if (CreateFails(progId_, &hr)) {
                RecordCreation(progId_, hr, true, nullptr);
                return hr;
            }
            CComPtr<IUnknown> object;
            hr = make_(&object);
            // The caller's reference comes from this query; the local one is dropped on return. If
            // the interface is missing, that drop releases the new object.
            if (SUCCEEDED(hr)) hr = object->QueryInterface(riid, ppvObject);
            // The object is passed on only after success, since after a failure it is about to be
            // released.
            RecordCreation(progId_, hr, false, SUCCEEDED(hr) ? object.p : nullptr);
            return hr;
        });
    }
    HRESULT LockServer(BOOL) override { return S_OK; }

private:
    // Private, so the factory cannot live on the stack or be deleted other than through Release.
    ~HostClassFactory() = default;
    std::string progId_;
    MakeFn make_;
    // Starts at one for the creator, which is the reference Install gives up after registering.
    std::atomic<ULONG> refs_{1};
};

// One row per class. The narrow name goes to the journal and the failure rules, the wide one to
// the registry.
struct HostClass {
    const char* progId;
    const OLECHAR* progIdW;
    const CLSID* clsid;
    MakeFn make;
};

// A host object of class T, as its factory hands it out.
template <class T> HRESULT Make(IUnknown** p) {
    CComPtr<IDispatch> object;
    const HRESULT hr = MakeObject<T>(&object);
    *p = object.Detach();
    return hr;
}

// Install and Uninstall both walk this table, so a class added here is registered and removed
// without further changes.
const HostClass kClasses[] = {
    {"KavEngine.VnDataObject", OLESTR("KavEngine.VnDataObject"), &CLSID_VnDataObject,
     Make<CDataObject>},
    {"KavEngine.VnAttribute", OLESTR("KavEngine.VnAttribute"), &CLSID_VnAttribute,
     Make<CAttributeSet>},
    {"KavEngine.VnRasterBlock", OLESTR("KavEngine.VnRasterBlock"), &CLSID_VnRasterBlock,
     Make<CRasterBlock>},
    {"KavEngine.VnBlockRefs", OLESTR("KavEngine.VnBlockRefs"), &CLSID_VnBlockRefs,
     Make<CBlockRefs>},
    {"KavEngine.VnLayers", OLESTR("KavEngine.VnLayers"), &CLSID_VnLayers, Make<CLayers>},
    {"KavEngine.VnPenTable", OLESTR("KavEngine.VnPenTable"), &CLSID_VnPenTable, Make<CPenTable>},
    {"KavEngine.VnDocument", OLESTR("KavEngine.VnDocument"), &CLSID_VnDocument, Make<CDocument>},
#ifndef VNHOST_NO_IMAGE_FILTER
    {"KavEngine.VnImageFilter", OLESTR("KavEngine.VnImageFilter"), &CLSID_VnImageFilter,
     MakeImageFilter},
#endif
};

std::vector<DWORD>& Cookies() {
    // Allocated once and not deleted, so the list is still there if Uninstall runs while static
    // objects are being destroyed.
    static std::vector<DWORD>* cookies = new std::vector<DWORD>();
    return *cookies;
}

void SetString(const vnplat::OleString& path, const vnplat::OleString& value) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                        &key, nullptr) != ERROR_SUCCESS)
        return;
    // The null name selects the key's default value. The size is in bytes and counts the
    // terminator: a text of 3 characters takes 4 * sizeof(OLECHAR).
    RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * sizeof(OLECHAR)));
    RegCloseKey(key);
}

vnplat::OleString GuidText(const GUID& g) {
    // A GUID in braces has 38 characters, and the terminator makes 39.
    OLECHAR buf[39];
    StringFromGUID2(g, buf, 39);
    return buf;
}

} // namespace

HRESULT CreateDescriptor(IDispatch** descriptor) {
    return MakeObject<CDescriptor>(descriptor);
}

} // namespace vnhost::detail

namespace vnhost {
using namespace detail;

HRESULT Install() {
    for (const HostClass& c : kClasses) {
        // The two entries allow lookups in both directions, from name to CLSID and back.
        SetString(vnplat::OleString(c.progIdW) + OLESTR("\\CLSID"), GuidText(*c.clsid));
        SetString(OLESTR("CLSID\\") + GuidText(*c.clsid) + OLESTR("\\ProgID"), c.progIdW);
    }
    // Existing cookies mean the factories are registered. A repeated call just rewrites the
    // registry entries, which restores any that were removed.
    if (!Cookies().empty()) return S_OK;
    for (const HostClass& c : kClasses) {
        auto* factory = new (std::nothrow) HostClassFactory(c.progId, c.make);
        if (!factory) return E_OUTOFMEMORY;
        DWORD cookie = 0;
        const HRESULT hr = CoRegisterClassObject(*c.clsid, factory, CLSCTX_INPROC_SERVER,
                                                 REGCLS_MULTIPLEUSE, &cookie);
        // COM holds its own reference after a successful registration. After a failed one this
        // Release deletes the factory.
        factory->Release();
        if (FAILED(hr)) return hr;
        Cookies().push_back(cookie);
    }
    return S_OK;
}

void Uninstall() {
    // Revoking comes first, so the factories are withdrawn before their registry entries
    // disappear.
    for (DWORD cookie : Cookies())
        CoRevokeClassObject(cookie);
    // An empty list lets a later Install register the factories again.
    Cookies().clear();
    for (const HostClass& c : kClasses) {
        // The keys have subkeys, such as CLSID below the name, so the whole tree has to go.
        RegDeleteTreeW(HKEY_CLASSES_ROOT, c.progIdW);
        RegDeleteTreeW(HKEY_CLASSES_ROOT, (OLESTR("CLSID\\") + GuidText(*c.clsid)).c_str());
    }
}

// Adds the filter to the list under HKEY_LOCAL_MACHINE. It stores just the class name and the
// pattern, so creating the filter by that name still depends on Install.
HRESULT RegisterImageFilter() {
#ifdef VNHOST_NO_IMAGE_FILTER
    return E_NOTIMPL;
#else
    HKEY key = nullptr;
    const vnplat::OleString path = vnplat::OleString(kFilterListKey) + OLESTR("\\Images");
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                        &key, nullptr) != ERROR_SUCCESS)
        return E_FAIL;
    const auto put = [&](const OLECHAR* name, const vnplat::OleString& value) {
        return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                              static_cast<DWORD>((value.size() + 1) * sizeof(OLECHAR)));
    };
    // The first failure stops the chain, so "Extension" is not written when "ProgID" failed. The
    // key is closed either way.
    const bool ok = put(OLESTR("ProgID"), OLESTR("KavEngine.VnImageFilter")) == ERROR_SUCCESS &&
                    put(OLESTR("Extension"), OLESTR("*.png")) == ERROR_SUCCESS;
    RegCloseKey(key);
    return ok ? S_OK : E_FAIL;
#endif
}

HRESULT CreateDocument(IVnDocument** document) {
    if (!document) return E_POINTER;
    *document = nullptr;
    CComPtr<IDispatch> object;
    RETURN_IF_FAILED(MakeObject<CDocument>(&object));
    // The query adds the caller's reference before the local pointer drops its own, so the
    // document survives the return.
    return object->QueryInterface(IID_IVnDocument, reinterpret_cast<void**>(document));
}

HRESULT CreateDataObjectOnStream(IStream* stream, const OLECHAR* name, IVnDataObject** dataObject) {
    if (!dataObject) return E_POINTER;
    *dataObject = nullptr;
    CComPtr<IDispatch> object;
    CDataObject* self = nullptr;
    // self is a bare pointer to the same object, used to reach its fields, and is valid while
    // object holds it.
    RETURN_IF_FAILED(MakeObject<CDataObject>(&object, &self));
    // Stream and name are filled in before anyone else can see the object. A null name leaves the
    // field as it was constructed.
    self->stream = stream;
    if (name) self->name = name;
    return object->QueryInterface(IID_IVnDataObject, reinterpret_cast<void**>(dataObject));
}

#ifndef _WIN32
// Wraps the bytes in a memory stream and continues as for any other stream, with the name given to
// both.
HRESULT CreateDataObjectOnBytes(const void* data, std::size_t size, const OLECHAR* name,
                                IVnDataObject** dataObject) {
    if (!dataObject) return E_POINTER;
    *dataObject = nullptr;
    CComPtr<IStream> stream;
    RETURN_IF_FAILED(vnplat::CreateMemoryStream(data, size, &stream, name));
    return CreateDataObjectOnStream(stream, name, dataObject);
}
#endif

HRESULT CreateFilterList(IVnFilters** filters) {
    if (!filters) return E_POINTER;
    *filters = nullptr;
    CComPtr<IDispatch> object;
    CFilters* self = nullptr;
    RETURN_IF_FAILED(MakeObject<CFilters>(&object, &self));
    // The list is loaded before it is handed out. If that fails, the local pointer releases the
    // object and *filters stays null.
    RETURN_IF_FAILED(vnplat::ComBoundary([&] {
        self->Load();
        return S_OK;
    }));
    return object->QueryInterface(IID_IVnFilters, reinterpret_cast<void**>(filters));
}

} // namespace vnhost
