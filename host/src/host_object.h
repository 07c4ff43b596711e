// The base of every host object: its name and kind for the journal and the tree, live
// counting, and the recorder that writes one journal entry per call.
#pragma once

#include <string>
#include <vector>

#include "host/engine.h"
#include "platform/atl/atlcom.h"

namespace vnhost::detail {

class Printer;

class HostObject {
public:
    HostObject(const char* kind, const char* interfaceName);
    virtual ~HostObject();
    HostObject(const HostObject&) = delete;
    HostObject& operator=(const HostObject&) = delete;

    const std::string& Name() const { return name_; }
    const char* Kind() const { return kind_; }
    const char* InterfaceName() const { return interface_; }

    // The lines of this object in the tree printer (after its own title line).
    virtual void Print(Printer& out) const;

private:
    const char* kind_;
    const char* interface_;
    std::string name_;
};

// The host object behind an interface pointer of this engine; null for any other object.
HostObject* HostObjectOf(IUnknown* p);

// --- Text of arguments
std::string FormatHr(HRESULT hr);
std::string FormatDouble(double d);
std::string FormatFloat(float f);
std::string FormatBstr(BSTR s);
std::string FormatText(const vnplat::OleString& s);
std::string FormatVariant(const VARIANT& v);
std::string FormatObject(IUnknown* p);

// Records one call: the arguments as text (and their numbers), then either an injected
// failure or the result of the call.
class Call {
public:
    Call(const HostObject* object, const char* method);

    Call& Arg(LONG v);
    Call& Arg(double v);
    Call& Arg(float v);
    Call& Arg(BSTR s);
    Call& Arg(const VARIANT& v);
    Call& Bool(VARIANT_BOOL b);
    Call& Object(IUnknown* p);
    Call& Out();
    Call& Text(const std::string& text);
    Call& Array(const LONG* values, LONG count);
    Call& Array(const double* values, LONG count);

    // True when a failure rule hits this call: the entry is written and *hr set.
    bool Fails(HRESULT* hr);
    // Writes the entry now and fills in its result later (calls that call out again).
    void Reserve();
    HRESULT Done(HRESULT hr, IUnknown* created = nullptr);

    Primitive AsPrimitive() const;

private:
    JournalEntry entry_;
    bool text_;          // the arguments are wanted as text (journal, or kept drawing)
    bool numbersWanted_; // and as numbers (kept drawing)
    std::vector<double> numbers_;
    long reserved_ = -1;
};

bool CreateFails(const std::string& progId, HRESULT* hr);
void RecordCreation(const std::string& progId, HRESULT hr, bool injected, IUnknown* created);
// Notes a BindToStorage for Bindings().
void RecordBinding(BSTR name, HRESULT hr);
std::string NextName(const char* kind);
void CountLive(const char* kind, int delta);

// Reads an index VARIANT: a name (VT_BSTR) or a number (VT_I2, VT_I4, VT_UI1, VT_I8 ...).
struct ChildKey {
    bool isName = false;
    vnplat::OleString name;
    long long number = 0;
    bool operator==(const ChildKey& o) const {
        return isName == o.isName && (isName ? name == o.name : number == o.number);
    }
};
bool ReadChildKey(const VARIANT& index, ChildKey* key);

} // namespace vnhost::detail
