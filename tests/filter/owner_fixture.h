// Callback tests with an owner: the callback fixture plus an import filter object as the
// callback's owner, whose connection point takes scripted event sinks.
#pragma once

#include "callback_fixture.h"
#include "event_sink.h"
#include "vn_filter_dgn.h"

class OwnedCallbackTest : public CallbackTest {
protected:
    void SetUp() override {
        CallbackTest::SetUp();
        CComObject<CVnFilterDGN>* object = nullptr;
        ASSERT_EQ(CComObject<CVnFilterDGN>::CreateInstance(&object), S_OK);
        filter = object;
        cb->owner = object;
        cb->useMicrostationFonts = 1;
    }
    void TearDown() override {
        cb->owner = nullptr;
        filter.Release();
        CallbackTest::TearDown();
    }

    CVnFilterDGN* Owner() const { return cb->owner; }

    // Connects a new sink that logs into events; the filter holds it.
    ScriptedSink* Connect(const char* name = "sink") {
        auto* sink = new ScriptedSink(&events, name);
        CComPtr<IUnknown> keep(static_cast<IUnknown*>(sink));
        CComQIPtr<IConnectionPointContainer> container(filter);
        CComPtr<IConnectionPoint> point;
        DWORD cookie = 0;
        EXPECT_EQ(container->FindConnectionPoint(IID__IVnFilterEvents, &point), S_OK);
        if (point) {
            EXPECT_EQ(point->Advise(keep, &cookie), S_OK);
        }
        return sink;
    }

    CComPtr<IVnFilter> filter;
    std::vector<std::string> events;
};
