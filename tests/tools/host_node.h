// A node on the host engine built in the test's own process, as a loaded design's default
// node is (y up), for the code of dgnhost that draws or counts what a node holds.
#pragma once

#include <gtest/gtest.h>

#include "host/engine.h"
#include "platform/atl/atlbase.h"
#include "platform/registry.h"

namespace dgnhosttest {

class HostNodeTest : public ::testing::Test {
protected:
    void SetUp() override {
        vnplat::RegistryClear();
        ASSERT_EQ(vnhost::Install(), S_OK);
        vnhost::Reset();
        ASSERT_EQ(vnhost::CreateDocument(&document), S_OK);
        CComPtr<IDispatch> contents, created;
        document->CreateChild(CComVariant(u"Contents"), CComVariant(VN_CONTENTS), VARIANT_TRUE,
                              nullptr, &contents);
        CComQIPtr<IVnChildren> children(contents);
        ASSERT_TRUE(children);
        children->CreateChild(CComVariant(u"Default"), CComVariant(VN_CONTAINER), VARIANT_TRUE,
                              nullptr, &created);
        node = CComQIPtr<IVnNode>(created);
        ASSERT_TRUE(node);
        node->PutAttribute(CComBSTR(u"DirectionY"), CComVariant(true), 0);
    }
    void TearDown() override {
        node.Release();
        if (document) document->Close();
        document.Release();
        vnhost::EnableJournal(true);
        EXPECT_EQ(vnhost::Leaks(), "");
        vnhost::Uninstall();
    }

    CComPtr<IVnDocument> document;
    CComPtr<IVnNode> node;
};

} // namespace dgnhosttest
