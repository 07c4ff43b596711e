// Text of journal arguments and results.
#include <charconv>
#include <cmath>

#include "host_object.h"
#include "platform/codepage.h"

namespace vnhost::detail {

// Turns HRESULTs, numbers, strings, object pointers and VARIANTs into the text used for arguments
// and results. FormatVariant is the central switch: it picks a type word from vt and leaves the
// value to the narrower formatters. ReadChildKey goes the other way and reduces an index VARIANT
// to a key that can be compared. The functions share no mutable state, so they can be called in
// any order.
std::string FormatHr(HRESULT hr) {
    struct Name {
        HRESULT hr;
        const char* text;
    };
    static const Name names[] = {
        {S_OK, "S_OK"},
        {S_FALSE, "S_FALSE"},
        {E_FAIL, "E_FAIL"},
        {E_POINTER, "E_POINTER"},
        {E_OUTOFMEMORY, "E_OUTOFMEMORY"},
        {E_INVALIDARG, "E_INVALIDARG"},
        {E_ABORT, "E_ABORT"},
        {E_NOTIMPL, "E_NOTIMPL"},
        {E_NOINTERFACE, "E_NOINTERFACE"},
        {E_UNEXPECTED, "E_UNEXPECTED"},
        {E_ACCESSDENIED, "E_ACCESSDENIED"},
        {CLASS_E_NOAGGREGATION, "CLASS_E_NOAGGREGATION"},
        {CLASS_E_CLASSNOTAVAILABLE, "CLASS_E_CLASSNOTAVAILABLE"},
        {REGDB_E_CLASSNOTREG, "REGDB_E_CLASSNOTREG"},
        {CO_E_DLLNOTFOUND, "CO_E_DLLNOTFOUND"},
        {CO_E_ERRORINDLL, "CO_E_ERRORINDLL"},
        {DISP_E_TYPEMISMATCH, "DISP_E_TYPEMISMATCH"},
        {STG_E_FILENOTFOUND, "STG_E_FILENOTFOUND"},
        {STG_E_ACCESSDENIED, "STG_E_ACCESSDENIED"},
        {STG_E_WRITEFAULT, "STG_E_WRITEFAULT"},
        {STG_E_READFAULT, "STG_E_READFAULT"},
        {STG_E_MEDIUMFULL, "STG_E_MEDIUMFULL"},
        {CO_E_CLASSSTRING, "CO_E_CLASSSTRING"},
    };
    // A code missing from the table falls through to hex, so 0x80070006 becomes "0x80070006": ten
    // characters and a terminator, within the 16 of buf.
    for (const Name& n : names)
        if (n.hr == hr) return n.text;
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08X", static_cast<unsigned>(hr));
    return buf;
}

std::string FormatDouble(double d) {
    // NaN is caught first because to_chars may add a sign or a payload to it, and the text should
    // have one spelling.
    if (std::isnan(d)) return "nan";
    char buf[32];
    // Without a format argument to_chars writes the shortest text that reads back as the same
    // double, independent of locale: 1.0 gives "1". It adds no terminator, hence the string built
    // up to r.ptr.
    auto r = std::to_chars(buf, buf + sizeof buf, d);
    return std::string(buf, r.ptr);
}

std::string FormatFloat(float f) {
    if (std::isnan(f)) return "nan";
    char buf[32];
    // The float overload gives the shortest text for float precision, so 0.1f stays "0.1".
    auto r = std::to_chars(buf, buf + sizeof buf, f);
    return std::string(buf, r.ptr);
}

std::string FormatBstr(BSTR s) {
    // A null BSTR prints without quotes and so differs from an empty one, which prints as a pair
    // of quotes.
    if (!s) return "null";
    return FormatText(vnplat::OleString(s, SysStringLen(s)));
}

std::string FormatText(const vnplat::OleString& s) {
    std::string t = "\"";
    for (char c : vnplat::WideToUtf8(s.data(), s.size())) {
        // Bytes of multi-byte UTF-8 characters are 0x80 or above, so they cannot match these
        // tests. The text a"b comes out as "a\"b".
        if (c == '"' || c == '\\') {
            t += '\\';
            t += c;
        } else if (c == '\n') {
            t += "\\n";
        } else {
            t += c;
        }
    }
    return t + "\"";
}

std::string FormatObject(IUnknown* p) {
    if (!p) return "null";
    HostObject* h = HostObjectOf(p);
    return h ? h->Name() : std::string("object");
}

std::string FormatVariant(const VARIANT& v) {
    switch (v.vt) {
    case VT_EMPTY:
        return "EMPTY";
    case VT_NULL:
        return "NULL";
    case VT_I2:
        return "I2 " + std::to_string(v.iVal);
    case VT_I4:
        return "I4 " + std::to_string(v.lVal);
    case VT_UI1:
        return "UI1 " + std::to_string(v.bVal);
    case VT_R4:
        return "R4 " + FormatDouble(v.fltVal);
    case VT_R8:
        return "R8 " + FormatDouble(v.dblVal);
    case VT_BOOL:
        // VARIANT_TRUE is -1, so a true value reads "BOOL -1".
        return "BOOL " + std::to_string(v.boolVal);
    case VT_BSTR:
        return "BSTR " + FormatBstr(v.bstrVal);
    case VT_DISPATCH:
        return "DISPATCH " + FormatObject(v.pdispVal);
    case VT_UNKNOWN:
        return "UNKNOWN " + FormatObject(v.punkVal);
    case VT_ERROR:
        return "ERROR " + FormatHr(v.scode);
    // By-reference values and arrays land here too: VT_BYREF with VT_I4 gives "VT 0x4003".
    default: {
        char buf[24];
        std::snprintf(buf, sizeof buf, "VT 0x%04X", v.vt);
        return buf;
    }
    }
}

bool ReadChildKey(const VARIANT& index, ChildKey* key) {
    key->isName = index.vt == VT_BSTR;
    if (key->isName) {
        // SysStringLen of null is 0, so a null BSTR and an empty one give the same key.
        key->name.assign(index.bstrVal ? index.bstrVal : OLESTR(""), SysStringLen(index.bstrVal));
        return true;
    }
    // All accepted integer types widen into one number, so VT_I2 5 and VT_UI4 5 make equal keys.
    // Other types, VT_R8 among them, are refused.
    switch (index.vt) {
    case VT_I2:
        key->number = index.iVal;
        return true;
    case VT_I4:
        key->number = index.lVal;
        return true;
    case VT_UI1:
        key->number = index.bVal;
        return true;
    case VT_UI2:
        key->number = index.uiVal;
        return true;
    case VT_UI4:
        key->number = index.ulVal;
        return true;
    case VT_INT:
        key->number = index.intVal;
        return true;
    case VT_I8:
        key->number = index.llVal;
        return true;
    default:
        return false;
    }
}

} // namespace vnhost::detail
