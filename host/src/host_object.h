// The base of every host object: its name and kind for the journal and the tree, live
// counting, and the recorder that writes one journal entry per call.
#pragma once

#include <cstddef>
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

// Reads every value of an array the module hands over, whether it is kept or not, so that
// an array shorter than its count shows under the sanitizers.
// True while no journal is kept and no failure rule is set: a call then has nothing to
// record and cannot be made to fail.
bool CallsUnwatched();
void ReadThrough(const LONG* values, std::size_t count);
void ReadThrough(const DOUBLE* values, std::size_t count);
void ReadThrough(const OLECHAR* values, std::size_t count);

// Arguments as the journal writes them (see engine.h), with every number kept too.
class ArgList {
public:
    void Arg(LONG v);
    void Arg(double v);
    void Arg(float v);
    void Arg(BSTR s);
    void Arg(const VARIANT& v);
    // A string given by its characters; null stands for a null BSTR.
    void String(const OLECHAR* s, std::size_t length);
    void Bool(VARIANT_BOOL b) { Arg(static_cast<LONG>(b)); }
    void Text(std::string text) { args.push_back(std::move(text)); }
    void Array(const LONG* values, LONG count);
    void Array(const double* values, LONG count);

    std::vector<std::string> args;
    std::vector<double> numbers;
};

// Records one call: the arguments as text (and their numbers), then either an injected
// failure or the result of the call. A call made with kForJournal formats its arguments
// only while the journal is on (its object keeps the call in a form of its own); any
// other keeps them for AsPrimitive as well, unless the drawing is not kept.
class Call {
public:
    enum Keep { kAlways, kForJournal };
    Call(const HostObject* object, const char* method, Keep keep = kAlways);

    // Whether the arguments are taken down (the setters below do nothing otherwise).
    bool Recording() const { return keep_; }
    ArgList& Args() { return args_; }

    Call& Arg(LONG v) {
        return Take([&] { args_.Arg(v); });
    }
    Call& Arg(double v) {
        return Take([&] { args_.Arg(v); });
    }
    Call& Arg(float v) {
        return Take([&] { args_.Arg(v); });
    }
    Call& Arg(BSTR s) {
        return Take([&] { args_.Arg(s); });
    }
    Call& Arg(const VARIANT& v) {
        return Take([&] { args_.Arg(v); });
    }
    Call& Bool(VARIANT_BOOL b) {
        return Take([&] { args_.Bool(b); });
    }
    Call& Object(IUnknown* p) {
        return Take([&] { args_.Text(FormatObject(p)); });
    }
    Call& Out() { return Text("out"); }
    Call& Text(const std::string& text) {
        return Take([&] { args_.Text(text); });
    }
    // An array is read in full even when it is not taken down.
    Call& Array(const LONG* values, LONG count);
    Call& Array(const double* values, LONG count);

    // True when a failure rule hits this call: the entry is written and *hr set.
    bool Fails(HRESULT* hr);
    // Writes the entry now and fills in its result later (calls that call out again).
    void Reserve();
    HRESULT Done(HRESULT hr, IUnknown* created = nullptr);

    Primitive AsPrimitive() const;

private:
    template <class F> Call& Take(F take) {
        if (keep_) take();
        return *this;
    }
    JournalEntry Entry(HRESULT hr, bool injected, IUnknown* created) const;

    const HostObject* object_;
    const char* method_;
    bool keep_;
    ArgList args_;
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
