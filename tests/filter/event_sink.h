// An event sink for the filter's _IVnFilterEvents that writes each event it receives into
// a shared log and answers from a script: an abort value for Progress, a path and an
// action for XrefPath. It counts its references and deletes itself at the last release.
#pragma once

#include <string>
#include <vector>

#include "host/filter_interfaces.h"
#include "platform/atl/atlbase.h"
#include "platform/codepage.h"

class ScriptedSink final : public _IVnFilterEvents {
public:
    explicit ScriptedSink(std::vector<std::string>* log, std::string name = "sink")
        : log_(log), name_(std::move(name)) {}

    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (riid != IID_IUnknown && riid != IID__IVnFilterEvents) return E_NOINTERFACE;
        AddRef();
        *ppv = static_cast<_IVnFilterEvents*>(this);
        return S_OK;
    }
    ULONG AddRef() override { return static_cast<ULONG>(++refs_); }
    ULONG Release() override {
        const long left = --refs_;
        if (left == 0) delete this;
        return static_cast<ULONG>(left);
    }

    HRESULT Progress(LONG percent, VARIANT_BOOL* abort) override {
        log_->push_back(name_ + " Progress " + std::to_string(percent) + " abort " +
                        std::to_string(*abort));
        if (percent >= abortAt) *abort = VARIANT_TRUE;
        return S_OK;
    }
    HRESULT XrefPath(BSTR* path, LONG* action) override {
        log_->push_back(name_ + " XrefPath \"" + vnplat::WideToAnsi(*path) + "\" " +
                        std::to_string(*action));
        if (answerPath) {
            SysFreeString(*path);
            *path = answerNull ? nullptr : SysAllocString(vnplat::AnsiToWide(answer).c_str());
        }
        if (answerAction != 0) *action = answerAction;
        return S_OK;
    }
    HRESULT FontPath(BSTR*, LONG*) override { return S_OK; }
    HRESULT XrefPathEx(BSTR*, BSTR, LONG*) override { return S_OK; }
    HRESULT Password(BSTR*) override { return S_OK; }

    // The script.
    LONG abortAt = 1000;     // Progress sets the abort flag from this percentage on
    LONG answerAction = 0;   // XrefPath writes this action when non-zero
    bool answerPath = false; // XrefPath replaces the path with answer (or null)
    bool answerNull = false;
    std::string answer;

private:
    ~ScriptedSink() = default;
    std::vector<std::string>* log_;
    std::string name_;
    long refs_ = 0;
};
