// The fixture of callback tests: a host document with "Contents" and a node "Default", a
// callback drawing into that node with a block-reference collection, and the leak check
// of host tests, run once the callback and the document are gone.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "callback_probe.h"
#include "host_fixture.h"
#include "parser_callback_impl.h"

using Lines = std::vector<std::string>;

// The journal since it was last cleared, each entry without the object's name:
// "IVnVectorBlock::AppendLine(0, 0, 1, 1) = S_OK".
inline Lines HostCalls() {
    Lines out;
    for (const vnhost::JournalEntry& e : vnhost::Journal()) {
        const std::string text = e.Text();
        out.push_back(text.substr(text.find(' ') + 1));
    }
    return out;
}

class CallbackTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        ASSERT_EQ(vnhost::CreateDocument(&document), S_OK);
        CComPtr<IDispatch> contents, node;
        document->CreateChild(Name(u"Contents"), I2(VN_CONTENTS), VARIANT_TRUE, nullptr, &contents);
        CComQIPtr<IVnChildren>(contents)->CreateChild(Name(u"Default"), I4(VN_CONTAINER),
                                                      VARIANT_TRUE, nullptr, &node);
        defaultNode = CComQIPtr<IVnNode>(node);
        ASSERT_TRUE(defaultNode);
        Remake(Settings());
        ASSERT_TRUE(cb->BlockRefs());
        vnhost::ClearJournal();
    }
    void TearDown() override {
        cb.reset();
        defaultNode.Release();
        document.Release();
        HostTest::TearDown();
    }

    IVnNode* Node() const { return defaultNode; }

    // The settings of a 2-D load into the node "Default", and of a 3-D one.
    LoadSettings Settings() const {
        LoadSettings settings;
        settings.node = defaultNode;
        return settings;
    }
    LoadSettings Settings3D() const {
        LoadSettings settings = Settings();
        settings.mode3D = true;
        return settings;
    }
    // Replaces the callback with one built from settings, with a block-reference collection
    // unless told otherwise, reporting to sink (one that hears nothing by default).
    void Remake(LoadSettings settings, bool withBlockRefs = true, LoadSink* sink = nullptr) {
        cb.reset();
        cb = std::make_unique<CParserCallback>(std::move(settings),
                                               sink != nullptr ? *sink : silent);
        if (withBlockRefs) {
            EXPECT_EQ(cb->CreateBlockRefs(), S_OK);
        }
    }

    // Begins a block (the master when no name is given) and clears the journal.
    DgnHandle Begin(const char* name = "Master", const char* source = nullptr) {
        DgnHandle block = 0;
        EXPECT_EQ(cb->BeginBlock(&block, 1, name, source), S_OK);
        vnhost::ClearJournal();
        return block;
    }

    CComPtr<IVnDocument> document;
    CComPtr<IVnNode> defaultNode;
    SilentLoadSink silent;
    std::unique_ptr<CParserCallback> cb;
};
