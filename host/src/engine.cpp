// Engine state: journal, failure rules, object names and live counts.
#include <map>
#include <mutex>

#include "host_object.h"
#include "platform/objidl.h"
#include "platform/registry.h"
#include "printer.h"

namespace vnhost::detail {
namespace {

struct Rule {
    std::string method; // "Method", "Interface::Method" or "create:ProgID"
    std::string object;
    HRESULT hr;
    int skip;
    int times;
    int seen = 0;
    int fired = 0;
};

struct State {
    std::vector<JournalEntry> journal;
    std::vector<Rule> rules;
    std::map<std::string, long> live;
    long total = 0;
    long serial = 0;
    bool journalOn = true;
    bool keepDrawing = true;
    std::vector<Binding> bindings;
};

State& S() {
    static State* s = new State();
    return *s;
}

bool Matches(const Rule& r, const JournalEntry& e) {
    if (!r.object.empty() && r.object != e.object) return false;
    return r.method == e.method || r.method == e.interfaceName + "::" + e.method;
}

bool Fire(Rule& r) {
    ++r.seen;
    if (r.seen <= r.skip) return false;
    if (r.times >= 0 && r.fired >= r.times) return false;
    ++r.fired;
    return true;
}

bool Injected(const JournalEntry& e, HRESULT* hr) {
    for (Rule& r : S().rules) {
        if (Matches(r, e) && Fire(r)) {
            *hr = r.hr;
            return true;
        }
    }
    return false;
}

} // namespace

HostObject::HostObject(const char* kind, const char* interfaceName)
    : kind_(kind), interface_(interfaceName), name_(NextName(kind)) {
    CountLive(kind, +1);
}

HostObject::~HostObject() {
    CountLive(kind_, -1);
}

void HostObject::Print(Printer&) const {}

HostObject* HostObjectOf(IUnknown* p) {
    return p ? dynamic_cast<HostObject*>(p) : nullptr;
}

std::string NextName(const char* kind) {
    return std::string(kind) + "#" + std::to_string(++S().serial);
}

void CountLive(const char* kind, int delta) {
    S().live[kind] += delta;
    S().total += delta;
}

Call::Call(const HostObject* object, const char* method)
    : text_(S().journalOn || S().keepDrawing), numbersWanted_(S().keepDrawing) {
    entry_.object = object->Name();
    entry_.interfaceName = object->InterfaceName();
    entry_.method = method;
}

Call& Call::Arg(LONG v) {
    if (text_) entry_.args.push_back(std::to_string(v));
    if (numbersWanted_) numbers_.push_back(v);
    return *this;
}
Call& Call::Arg(double v) {
    if (text_) entry_.args.push_back(FormatDouble(v));
    if (numbersWanted_) numbers_.push_back(v);
    return *this;
}
Call& Call::Arg(float v) {
    if (text_) entry_.args.push_back(FormatFloat(v));
    if (numbersWanted_) numbers_.push_back(v);
    return *this;
}
Call& Call::Arg(BSTR s) {
    if (text_) entry_.args.push_back(FormatBstr(s));
    return *this;
}
Call& Call::Arg(const VARIANT& v) {
    if (text_) entry_.args.push_back(FormatVariant(v));
    return *this;
}
Call& Call::Bool(VARIANT_BOOL b) {
    return Arg(static_cast<LONG>(b));
}
Call& Call::Object(IUnknown* p) {
    if (text_) entry_.args.push_back(FormatObject(p));
    return *this;
}
Call& Call::Out() {
    return Text("out");
}
Call& Call::Text(const std::string& text) {
    if (text_) entry_.args.push_back(text);
    return *this;
}

namespace {
// Every value of an array the module hands over is read, recorded or not, so that an
// array shorter than its count shows under the sanitizers.
volatile double arraySum = 0;
template <class T> void ReadAll(const T* values, LONG count) {
    double sum = 0;
    for (LONG i = 0; values && i < count; ++i)
        sum += static_cast<double>(values[i]);
    arraySum = sum;
}
} // namespace

Call& Call::Array(const LONG* values, LONG count) {
    if (!text_) {
        ReadAll(values, count);
        return *this;
    }
    std::string t = "[";
    for (LONG i = 0; values && i < count; ++i) {
        if (i) t += ", ";
        t += std::to_string(values[i]);
        numbers_.push_back(values[i]);
    }
    return Text(values ? t + "]" : std::string("null"));
}
Call& Call::Array(const double* values, LONG count) {
    if (!text_) {
        ReadAll(values, count);
        return *this;
    }
    std::string t = "[";
    for (LONG i = 0; values && i < count; ++i) {
        if (i) t += ", ";
        t += FormatDouble(values[i]);
        numbers_.push_back(values[i]);
    }
    return Text(values ? t + "]" : std::string("null"));
}

bool Call::Fails(HRESULT* hr) {
    if (!Injected(entry_, hr)) return false;
    entry_.result = *hr;
    entry_.injected = true;
    if (S().journalOn) S().journal.push_back(entry_);
    return true;
}

void Call::Reserve() {
    if (!S().journalOn) return;
    reserved_ = static_cast<long>(S().journal.size());
    S().journal.push_back(entry_);
}

HRESULT Call::Done(HRESULT hr, IUnknown* created) {
    entry_.result = hr;
    if (created && text_) entry_.created = FormatObject(created);
    auto& journal = S().journal;
    if (!S().journalOn) return hr;
    if (reserved_ >= 0 && static_cast<std::size_t>(reserved_) < journal.size())
        journal[static_cast<std::size_t>(reserved_)] = entry_;
    else
        journal.push_back(entry_);
    return hr;
}

Primitive Call::AsPrimitive() const {
    return {entry_.method, entry_.args, numbers_};
}

bool CreateFails(const std::string& progId, HRESULT* hr) {
    JournalEntry probe;
    probe.method = "create:" + progId;
    return Injected(probe, hr);
}

void RecordBinding(BSTR name, HRESULT hr) {
    S().bindings.push_back({vnplat::OleString(name ? name : OLESTR(""), SysStringLen(name)), hr});
}

void RecordCreation(const std::string& progId, HRESULT hr, bool injected, IUnknown* created) {
    JournalEntry e;
    e.object = progId;
    e.interfaceName = "IClassFactory";
    e.method = "CreateInstance";
    e.result = hr;
    e.injected = injected;
    if (!S().journalOn) return;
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

void Reset() {
    S().journalOn = true;
    S().keepDrawing = true;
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
    auto it = S().live.find(kind);
    return it == S().live.end() ? 0 : it->second;
}

long RefCount(IUnknown* object) {
    if (!HostObjectOf(object)) return -1;
    const ULONG n = object->AddRef();
    object->Release();
    return static_cast<long>(n) - 1;
}

std::string Leaks() {
    std::string out;
    auto add = [&](const char* what, long n) {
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
