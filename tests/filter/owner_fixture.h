// Callback tests of a filter's load: the callback fixture with the callback reporting to an
// import filter object through the filter's load sink; the filter's connection point takes
// scripted event sinks.
#pragma once

#include <memory>
#include <utility>

#include "callback_fixture.h"
#include "event_sink.h"
#include "node_load.h"
#include "vn_filter_dgn.h"

class OwnedCallbackTest : public CallbackTest {
protected:
    void SetUp() override {
        CallbackTest::SetUp();
        CComObject<CVnFilterDGN>* object = nullptr;
        ASSERT_EQ(CComObject<CVnFilterDGN>::CreateInstance(&object), S_OK);
        filter = object;
        owner = object;
        loadSink = std::make_unique<CFilterLoadSink>(*object);
        Remake(OwnedSettings());
        ASSERT_TRUE(cb->BlockRefs());
        vnhost::ClearJournal();
    }
    void TearDown() override {
        cb.reset();
        loadSink.reset();
        owner = nullptr;
        filter.Release();
        CallbackTest::TearDown();
    }

    // The settings of a load by the filter, as those of the fixture with the filter's
    // "UseMicrostationFonts" on.
    LoadSettings OwnedSettings() const {
        LoadSettings settings = Settings();
        settings.useMicrostationFonts = 1;
        return settings;
    }
    // A new callback of the filter's load, built from settings.
    void Remake(LoadSettings settings) {
        CallbackTest::Remake(std::move(settings), true, loadSink.get());
    }

    CVnFilterDGN* Owner() const { return owner; }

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
    CVnFilterDGN* owner = nullptr;
    std::unique_ptr<CFilterLoadSink> loadSink;
    std::vector<std::string> events;
};
