// The import filter's six settings and their exchange with the host as an attribute set.
#include <string>

#include "host_attributes.h"
#include "platform/boundary.h"
#include "platform/win32.h"
#include "vn_filter_dgn.h"

// Ties setting names to the filter's own members and moves their values to and from the host.
// RegisterSettings gives each name a setup type and the address of its member; the two exchange
// functions work on that table, one walking its entries, the other the names the host supplies.
// Both rely on ClassOf to choose how a member is read or written, so the registered type has to
// match the member's C++ type. A stored value lands directly in the filter's member. ClassIdText
// stands apart and turns a class ID into text.
void CVnFilterDGN::RegisterSettings() {
    RegisterSetting("2DDisplayList", SETUP_CHECKBOX, &displayList2D);
    RegisterSetting("AddExtension", SETUP_CHECKBOX, &addExtension);
    RegisterSetting("FontFileName", SETUP_TEXTEDIT, &fontFileName.m_str);
    RegisterSetting("LoadRaster", SETUP_CHECKBOX, &loadRaster);
    RegisterSetting("ReferenceFolders", SETUP_TEXTEDIT, &referenceFolders.m_str);
    RegisterSetting("UseMicrostationFonts", SETUP_CHECKBOX, &useMicrostationFonts);
}

namespace {

enum class ValueClass { Bool, Long, String, None };

// The class decides whether Member is cast to BOOL, LONG or BSTR. A type listed under the wrong
// class would make the code below misread the member's memory; an unlisted type is refused in both
// directions.
ValueClass ClassOf(ULONG type) {
    switch (type) {
    case SETUP_CHECKBOX:
    case SETUP_BOOL:
        return ValueClass::Bool;
    case SETUP_INTEDIT:
    case SETUP_COMBOBOX:
    case SETUP_LONG:
        return ValueClass::Long;
    case SETUP_TEXTEDIT:
    case SETUP_TEXTEDIT2:
    case SETUP_STRING:
        return ValueClass::String;
    default:
        return ValueClass::None;
    }
}

// The setting as the value it travels as, into an empty VARIANT; false for an unknown type
// or a failed copy.
bool SettingValue(const CSetupEntry& entry, VARIANT* value) {
    switch (ClassOf(entry.Type)) {
    case ValueClass::Bool:
        value->vt = VT_BOOL;
        // Only 1 goes out as true: a member holding 2 would travel as false. StoreSetting writes
        // nothing but 0 and 1.
        value->boolVal =
            *static_cast<const BOOL*>(entry.Member) == 1 ? VARIANT_TRUE : VARIANT_FALSE;
        return true;
    case ValueClass::Long:
        value->vt = VT_I4;
        value->lVal = *static_cast<const LONG*>(entry.Member);
        return true;
    case ValueClass::String: {
        const BSTR member = *static_cast<const BSTR*>(entry.Member);
        value->vt = VT_BSTR; // a null member travels as a null string
        // The VARIANT frees its string when it is cleared, so it gets its own copy. Copying by
        // length keeps embedded null characters.
        value->bstrVal = member ? SysAllocStringLen(member, SysStringLen(member)) : nullptr;
        // Null is a valid value for the member; a null copy of a non-null member means that the
        // allocation failed.
        return member == nullptr || value->bstrVal != nullptr;
    }
    case ValueClass::None:
        break;
    }
    return false;
}

// Stores a value of the setting's class: S_OK, E_FAIL for a refused value, E_OUTOFMEMORY.
HRESULT StoreSetting(const CSetupEntry& entry, const VARIANT& value) {
    switch (ClassOf(entry.Type)) {
    case ValueClass::Bool: {
        LONG n = 0;
        // Integers are taken as well as VT_BOOL, and any nonzero value is true: VARIANT_TRUE,
        // which is -1, and a VT_I4 of 5 both store 1.
        if (value.vt == VT_BOOL)
            n = value.boolVal;
        else if (value.vt == VT_I4)
            n = value.lVal;
        else if (value.vt == VT_I2)
            n = value.iVal;
        else if (value.vt == VT_UI1)
            n = value.bVal;
        else
            return E_FAIL;
        *static_cast<BOOL*>(entry.Member) = n != 0 ? 1 : 0;
        return S_OK;
    }
    case ValueClass::Long:
        // Narrower integers are widened. Any other type, VT_BOOL included, is refused and leaves
        // the member as it was.
        if (value.vt == VT_I4)
            *static_cast<LONG*>(entry.Member) = value.lVal;
        else if (value.vt == VT_I2)
            *static_cast<LONG*>(entry.Member) = value.iVal;
        else if (value.vt == VT_UI1)
            *static_cast<LONG*>(entry.Member) = value.bVal;
        else
            return E_FAIL;
        return S_OK;
    case ValueClass::String: {
        if (value.vt != VT_BSTR) return E_FAIL;
        // Up to the first null character; a null string stores null.
        BSTR fresh = value.bstrVal ? SysAllocString(value.bstrVal) : nullptr;
        if (value.bstrVal && !fresh) return E_OUTOFMEMORY;
        BSTR* member = static_cast<BSTR*>(entry.Member);
        // The old string is freed only now that the new one exists, so a failed allocation leaves
        // the setting unchanged. SysFreeString accepts null, so an unset member needs no test.
        SysFreeString(*member);
        *member = fresh;
        return S_OK;
    }
    case ValueClass::None:
        break;
    }
    return E_FAIL;
}

} // namespace

namespace vnfilter {

HRESULT SettingsToAttributeSet(const CSetupTable& table, IUnknown** settings) {
    CComPtr<IVnAttribute> set;
    RETURN_IF_FAILED(set.CoCreateInstance(OLESTR("KavEngine.VnAttribute"), nullptr, CLSCTX_ALL));
    bool failed = false;
    for (const auto& [key, entry] : table) {
        CComVariant value;
        if (!SettingValue(entry, &value)) {
            failed = true;
            continue;
        }
        const CComBSTR name(key.c_str());
        if (!name || FAILED(set->PutAttribute(name, value, kSettingAttribute))) failed = true;
    }
    // A set with a setting missing is not handed out: a caller that sees the failure does
    // not release it.
    if (failed) return E_FAIL;
    // The caller receives a reference of its own; the one held by set is released on return.
    return set->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(settings));
}

// The walk follows the host's names, so a setting the host leaves out keeps its value. A refused
// entry does not end the walk: the others are still stored, and the failure is reported
// afterwards.
HRESULT SettingsFromAttributeSet(const CSetupTable& table, IUnknown* settings) {
    CComQIPtr<IVnAttribute> set(settings);
    if (!set) return E_FAIL;
    LONG count = 0;
    if (FAILED(set->get_AttributeCount(&count))) count = 0;
    // Six registered settings and a set of four give S_FALSE when all four are accepted. A count
    // that cannot be read is 0 and so also counts as fewer.
    const bool fewer = count < static_cast<LONG>(table.size());

    CComPtr<IUnknown> names;
    if (FAILED(set->get__EnumAttributes(&names))) return E_FAIL;
    CComQIPtr<IEnumVARIANT> walk(names);
    if (!walk) return E_FAIL;

    HRESULT result = S_OK;
    for (;;) {
        CComVariant name;
        ULONG fetched = 0;
        if (walk->Next(1, &name, &fetched) != S_OK || fetched != 1) break;
        if (name.vt != VT_BSTR) {
            result = E_FAIL;
            continue;
        }
        CComVariant value;
        // The result needs no test: if no value is written, the variant stays VT_EMPTY, which
        // StoreSetting refuses for every class.
        set->GetAttribute(name.bstrVal, nullptr, &value);
        const auto found = table.find(vnplat::WideToAnsi(name.bstrVal ? name.bstrVal : OLESTR("")));
        const HRESULT hr = found == table.end() ? E_FAIL : StoreSetting(found->second, value);
        // A refused value does not replace an earlier E_OUTOFMEMORY.
        if (FAILED(hr) && result != E_OUTOFMEMORY) result = hr;
    }
    if (FAILED(result)) return result;
    return fewer ? S_FALSE : S_OK;
}

HRESULT ClassIdText(REFCLSID clsid, BSTR* text) {
    *text = nullptr;
    RPC_CSTR uuid = nullptr;
    CComBSTR out;
    if (UuidToStringA(&clsid, &uuid) == RPC_S_OK) {
        out = reinterpret_cast<const char*>(uuid);
        // The assignment has made a wide copy, so the RPC string can go; it must be released with
        // RpcStringFreeA, not with the BSTR functions.
        RpcStringFreeA(&uuid);
    } else {
        // Failed formatting gives an empty string, not null, so a null string below can only mean
        // a failed allocation.
        out = OLESTR("");
    }
    if (!out) return E_OUTOFMEMORY;
    *text = out.Detach();
    return S_OK;
}

} // namespace vnfilter
