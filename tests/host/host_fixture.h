// The fixture of host tests: a fresh registry with the host installed, a fresh journal
// (switched on: tests read what the module called), and a check that every object, string, array, stream and registry handle is released.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "host/engine.h"
#include "platform/atl/atlbase.h"
#include "platform/registry.h"

class HostTest : public ::testing::Test {
protected:
    void SetUp() override {
        vnplat::RegistryClear();
        ASSERT_EQ(vnhost::Install(), S_OK);
        vnhost::Reset();
        vnhost::EnableJournal(true);
    }
    void TearDown() override {
        vnhost::ClearFaults();
        EXPECT_EQ(vnhost::Leaks(), "");
    }
};

// A VARIANT holding a name, a number of a given type, or a boolean.
inline CComVariant Name(const char16_t* s) {
    return CComVariant(s);
}
inline CComVariant I2(int n) {
    return CComVariant(n, VT_I2);
}
inline CComVariant I4(int n) {
    return CComVariant(n);
}

// The objects under `root`, the root included, depth first: its nodes and their blocks.
inline std::vector<IUnknown*> ObjectsUnder(IUnknown* root) {
    std::vector<IUnknown*> objects;
    std::vector<IUnknown*> pending = {root};
    while (!pending.empty()) {
        IUnknown* object = pending.back();
        pending.pop_back();
        objects.push_back(object);
        for (const auto& child : vnhost::Children(object))
            pending.push_back(child.child);
    }
    return objects;
}
