// The fixture of callback tests: a host document with "Contents" and a node "Default", a
// callback drawing into that node with a block-reference collection, and the leak check
// of host tests, run once the callback and the document are gone.
#pragma once

#include <memory>
#include <string>
#include <vector>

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
        cb = std::make_unique<CParserCallback>();
        cb->node = CComQIPtr<IVnNode>(node);
        ASSERT_TRUE(cb->node);
        ASSERT_EQ(cb->blockRefs.CoCreateInstance(u"KavEngine.VnBlockRefs"), S_OK);
        vnhost::ClearJournal();
    }
    void TearDown() override {
        cb.reset();
        document.Release();
        HostTest::TearDown();
    }

    IVnNode* Node() const { return cb->node; }

    // Begins a block (the master when no name is given) and clears the journal.
    DgnHandle Begin(const char* name = "Master", const char* source = nullptr) {
        DgnHandle block = 0;
        EXPECT_EQ(cb->BeginBlock(&block, 1, name, source), S_OK);
        vnhost::ClearJournal();
        return block;
    }

    CComPtr<IVnDocument> document;
    std::unique_ptr<CParserCallback> cb;
};
