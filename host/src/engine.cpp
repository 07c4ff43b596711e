// Engine state: journal, failure rules, object names and live counts.
#include <cstring>
#include <map>
#include <mutex>

#include "host_object.h"
#include "platform/objidl.h"
#include "platform/registry.h"
#include "printer.h"

namespace vnhost::detail {
namespace {

// A failure to inject and its counters. The first skip matching calls pass, the next times calls
// fail, and later ones pass again. With skip 2 and times 1, calls one and two pass, the third
// fails and the fourth passes.
struct Rule {
    std::string method; // "Method", "Interface::Method" or "create:ProgID"
    std::string object;
    HRESULT hr;
    int skip;
    // A negative value sets no limit, and 0 makes a rule that never fires.
    int times;
    int seen = 0;
    int fired = 0;
};

struct State {
    std::vector<JournalEntry> journal;
    std::vector<Rule> rules;
    // Entries stay at zero after the last object of a kind is gone, because CountLive only adds to
    // them.
    std::map<std::string, long> live;
    long total = 0;
    long serial = 0;
    bool journalOn = false; // off until a test or a host asks for it
    bool keepDrawing = true; // on until a host asks for none (Reset turns it on)
    std::vector<Binding> bindings;
};

// Created at first use and never deleted, so a host object destroyed during program exit can still
// reach its counters.
State& S() {
    static State* s = new State();
    return *s;
}

// Whether a rule names the call of `method` on `object` (by its name and interface).
bool Matches(const Rule& r, const std::string& object, const char* interfaceName,
             const char* method) {
    // An empty object in the rule stands for any object.
    if (!r.object.empty() && r.object != object) return false;
    if (r.method == method) return true;
    const std::size_t i = std::strlen(interfaceName);
    // The size is compared first, so the pieces are cut at known places. For "IVnDocument::Close"
    // that is 11 + 2 + 5 = 18 characters.
    return r.method.size() == i + 2 + std::strlen(method) &&
           r.method.compare(0, i, interfaceName) == 0 && r.method.compare(i, 2, "::") == 0 &&
           r.method.compare(i + 2, std::string::npos, method) == 0;
}

bool Fire(Rule& r) {
    // Counted before the skip test, so seen includes the calls that pass.
    ++r.seen;
    if (r.seen <= r.skip) return false;
    if (r.times >= 0 && r.fired >= r.times) return false;
    ++r.fired;
    return true;
}

bool Injected(const std::string& object, const char* interfaceName, const char* method,
              HRESULT* hr) {
    // The first rule that fires ends the search, so later rules do not count that call. A matching
    // rule that holds back has still counted it. *hr is left alone when no rule fires.
    for (Rule& r : S().rules) {
        if (Matches(r, object, interfaceName, method) && Fire(r)) {
            *hr = r.hr;
            return true;
        }
    }
    return false;
}

} // namespace

// kind and interfaceName are kept as pointers, not copied, so they must outlive the object, as
// string literals do. The destructor still needs the kind to lower the right counter.
HostObject::HostObject(const char* kind, const char* interfaceName)
    : kind_(kind), interface_(interfaceName), name_(NextName(kind)) {
    CountLive(kind, +1);
}

HostObject::~HostObject() {
    CountLive(kind_, -1);
}

void HostObject::Print(Printer&) const {}

// A cross cast between two bases of the same object, which is why it needs run-time type
// information and not a static cast.
HostObject* HostObjectOf(IUnknown* p) {
    return p ? dynamic_cast<HostObject*>(p) : nullptr;
}

std::string NextName(const char* kind) {
    // One serial serves all kinds, so numbers also show the order of creation: a document and then
    // a node give "Document#1" and "Node#2".
    return std::string(kind) + "#" + std::to_string(++S().serial);
}

void CountLive(const char* kind, int delta) {
    S().live[kind] += delta;
    S().total += delta;
}

namespace {
volatile double arraySum = 0; // what ReadThrough read, so that the reads are made
template <class T> void Sum(const T* values, std::size_t count) {
    double sum = 0;
    // A null array is not read at all, whatever its count.
    for (std::size_t i = 0; values && i < count; ++i)
        sum += static_cast<double>(values[i]);
    arraySum = sum;
}
} // namespace

void ReadThrough(const LONG* values, std::size_t count) {
    Sum(values, count);
}
void ReadThrough(const DOUBLE* values, std::size_t count) {
    Sum(values, count);
}
void ReadThrough(const OLECHAR* values, std::size_t count) {
    Sum(values, count);
}

void ArgList::Arg(LONG v) {
    args.push_back(std::to_string(v));
    numbers.push_back(v);
}
void ArgList::Arg(double v) {
    args.push_back(FormatDouble(v));
    numbers.push_back(v);
}
void ArgList::Arg(float v) {
    args.push_back(FormatFloat(v));
    numbers.push_back(v);
}
// Strings and VARIANTs add text but no number, so args and numbers do not line up index by index.
void ArgList::Arg(BSTR s) {
    args.push_back(FormatBstr(s));
}
void ArgList::Arg(const VARIANT& v) {
    args.push_back(FormatVariant(v));
}
void ArgList::String(const OLECHAR* s, std::size_t length) {
    args.push_back(s ? FormatText(vnplat::OleString(s, length)) : std::string("null"));
}
// The whole array becomes one text argument, while each value is a separate number: {1, 2} gives
// "[1, 2]" and two numbers. An empty array gives "[]", a null one "null".
void ArgList::Array(const LONG* values, LONG count) {
    std::string t = "[";
    for (LONG i = 0; values && i < count; ++i) {
        if (i) t += ", ";
        t += std::to_string(values[i]);
        numbers.push_back(values[i]);
    }
    Text(values ? t + "]" : std::string("null"));
}
void ArgList::Array(const double* values, LONG count) {
    std::string t = "[";
    for (LONG i = 0; values && i < count; ++i) {
        if (i) t += ", ";
        t += FormatDouble(values[i]);
        numbers.push_back(values[i]);
    }
    Text(values ? t + "]" : std::string("null"));
}

// The choice is made once here, so switching the journal or the drawing during the call does not
// change whether its arguments are taken down.
Call::Call(const HostObject* object, const char* method, Keep keep)
    : object_(object), method_(method),
      keep_(S().journalOn || (keep == kAlways && S().keepDrawing)) {}

Call& Call::Array(const LONG* values, LONG count) {
    if (keep_)
        args_.Array(values, count);
    else
        ReadThrough(values, count > 0 ? static_cast<std::size_t>(count) : 0);
    return *this;
}
Call& Call::Array(const double* values, LONG count) {
    if (keep_)
        args_.Array(values, count);
    else
        ReadThrough(values, count > 0 ? static_cast<std::size_t>(count) : 0);
    return *this;
}

// Copies the arguments, so it can run twice for one call: first for the reserved entry, then for
// the final one.
JournalEntry Call::Entry(HRESULT hr, bool injected, IUnknown* created) const {
    JournalEntry e;
    e.object = object_->Name();
    e.interfaceName = object_->InterfaceName();
    e.method = method_;
    e.args = args_.args;
    e.result = hr;
    e.injected = injected;
    if (created) e.created = FormatObject(created);
    return e;
}

// On true the failure is already journaled, so the caller returns *hr without calling Done. It
// belongs before Reserve, because it appends an entry of its own and does not fill a reserved one.
bool Call::Fails(HRESULT* hr) {
    if (S().rules.empty() || !Injected(object_->Name(), object_->InterfaceName(), method_, hr))
        return false;
    if (S().journalOn) S().journal.push_back(Entry(*hr, true, nullptr));
    return true;
}

void Call::Reserve() {
    if (!S().journalOn) return;
    // An index is kept, not a reference, because nested calls append to the vector and may move
    // its entries. The reserved entry keeps the outer call ahead of them.
    reserved_ = static_cast<long>(S().journal.size());
    S().journal.push_back(Entry(S_OK, false, nullptr));
}

HRESULT Call::Done(HRESULT hr, IUnknown* created) {
    if (!S().journalOn) return hr;
    auto& journal = S().journal;
    // If the journal was cleared after Reserve, the index may lie past its end, and the entry is
    // then appended.
    if (reserved_ >= 0 && static_cast<std::size_t>(reserved_) < journal.size())
        journal[static_cast<std::size_t>(reserved_)] = Entry(hr, false, created);
    else
        journal.push_back(Entry(hr, false, created));
    return hr;
}

Primitive Call::AsPrimitive() const {
    return {method_, args_.args, args_.numbers};
}

bool CreateFails(const std::string& progId, HRESULT* hr) {
    const std::string method = "create:" + progId;
    // There is no object yet, so object and interface are empty. Only a rule without an object
    // name can match, which is the kind FailCreate adds.
    return Injected(std::string(), "", method.c_str(), hr);
}

void RecordBinding(BSTR name, HRESULT hr) {
    // Kept even while the journal is off. A null name is stored as an empty string, and
    // SysStringLen gives 0 for it.
    S().bindings.push_back({vnplat::OleString(name ? name : OLESTR(""), SysStringLen(name)), hr});
}

void RecordCreation(const std::string& progId, HRESULT hr, bool injected, IUnknown* created) {
    if (!S().journalOn) return;
    JournalEntry e;
    // The ProgID takes the place of an object name, and the new object shows up in created.
    e.object = progId;
    e.interfaceName = "IClassFactory";
    e.method = "CreateInstance";
    e.result = hr;
    e.injected = injected;
    if (created) e.created = FormatObject(created);
    S().journal.push_back(e);
}

} // namespace vnhost::detail

namespace vnhost {
using namespace detail;

std::string JournalEntry::Text() const {
    std::string t = object + " " + interfaceName + "::" + method + "(";
    for (std::size_t i = 0; i < args.size(); ++i)
        t += (i ? ", " : "") + args[i];
    t += ") = " + FormatHr(result);
    if (injected) t += " (injected)";
    if (!created.empty()) t += " -> " + created;
    return t;
}

std::string Primitive::Text() const {
    std::string t = method + "(";
    for (std::size_t i = 0; i < args.size(); ++i)
        t += (i ? ", " : "") + args[i];
    return t + ")";
}

// The live counts are left alone: objects that still exist will subtract themselves later, and
// cleared counters would then go negative.
void Reset() {
    S().keepDrawing = true; // the journal stays on or off as it was
    S().journal.clear();
    S().rules.clear();
    S().serial = 0;
    S().bindings.clear();
}

void EnableJournal(bool on) {
    S().journalOn = on;
}

void KeepDrawing(bool on) {
    S().keepDrawing = on;
}

bool KeepingDrawing() {
    return S().keepDrawing;
}

namespace detail {
bool CallsUnwatched() {
    return !S().journalOn && S().rules.empty();
}
} // namespace detail

// A reference to the live vector, which later calls may grow or clear. Calls returns copies that
// stay as they are.
const std::vector<JournalEntry>& Journal() {
    return S().journal;
}
void ClearJournal() {
    S().journal.clear();
}

std::vector<JournalEntry> Calls(const std::string& method) {
    std::vector<JournalEntry> out;
    for (const JournalEntry& e : S().journal)
        if (e.method == method || e.interfaceName + "::" + e.method == method) out.push_back(e);
    return out;
}

std::size_t CountCalls(const std::string& method) {
    return Calls(method).size();
}

std::string JournalText() {
    std::string t;
    for (const JournalEntry& e : S().journal)
        t += e.Text() + "\n";
    return t;
}

void FailCall(const std::string& method, HRESULT hr, int skip, int times,
              const std::string& object) {
    // Added at the end, so older rules are tried first.
    S().rules.push_back({method, object, hr, skip, times});
}

void FailCreate(const std::string& progId, HRESULT hr, int skip, int times) {
    S().rules.push_back({"create:" + progId, "", hr, skip, times});
}

void ClearFaults() {
    S().rules.clear();
}

long LiveObjects() {
    return S().total;
}

long LiveObjects(const std::string& kind) {
    // Looks the kind up with find, because operator[] would add an entry for a kind that was never
    // made.
    auto it = S().live.find(kind);
    return it == S().live.end() ? 0 : it->second;
}

long RefCount(IUnknown* object) {
    if (!HostObjectOf(object)) return -1;
    // AddRef returns the count with this temporary reference included. With two holders it gives
    // 3, and the result is 2. Null and foreign objects give -1.
    const ULONG n = object->AddRef();
    object->Release();
    return static_cast<long>(n) - 1;
}

std::string Leaks() {
    std::string out;
    auto add = [&](const char* what, long n) {
        // Zero counts are left out, so an empty result means that every counter is even. Two nodes
        // left over read "Node 2; ".
        if (n) out += std::string(what) + " " + std::to_string(n) + "; ";
    };
    for (const auto& [kind, n] : S().live)
        add(kind.c_str(), n);
#ifndef _WIN32
    add("BSTR", vnplat::LiveBstrCount());
    add("SAFEARRAY", vnplat::LiveSafeArrayCount());
    add("stream", vnplat::LiveStreamCount());
    add("task memory", vnplat::LiveTaskMemCount());
    add("registry handle", vnplat::OpenRegistryHandleCount());
#endif
    return out;
}

std::string NameOf(IUnknown* object) {
    HostObject* h = HostObjectOf(object);
    return h ? h->Name() : std::string();
}

std::string PrintTree(IUnknown* root) {
    return PrintTree(root, true);
}

std::string PrintTree(IUnknown* root, bool everyPrimitive) {
    // A new printer for each call, so objects printed in an earlier tree are printed in full
    // again.
    Printer p(everyPrimitive);
    p.Object(root, "");
    return p.Text();
}

std::vector<Binding> Bindings() {
    return S().bindings;
}

std::string ResultName(HRESULT hr) {
    return FormatHr(hr);
}

} // namespace vnhost
