// Tag values: the block's "BlockAttributes" set made by its first tag and found by the
// later ones, in 2-D and 3-D mode; bad handles, a value that is no set, host failures.
#include <string>

#include "callback_fixture.h"

namespace {

using TagTest = CallbackTest;

// The journal with the attribute set's name written as "S".
Lines CallsNamingSet() {
    // The set's name is read from the first creation in the journal, so the expected lists need
    // not know it. With no creation, "?" stands in and made[0] is not read from an empty list.
    const auto made = vnhost::Calls("CreateInstance");
    const std::string set = made.empty() ? std::string("?") : made[0].created;
    Lines out;
    for (std::string line : HostCalls()) {
        // The search resumes one past the match, which is just after the single "S" put there, so
        // replaced text is not searched again and the loop ends.
        for (std::size_t at = line.find(set); at != std::string::npos; at = line.find(set, at + 1))
            line.replace(at, set.size(), "S");
        out.push_back(line);
    }
    return out;
}

TEST_F(TagTest, TagsOfABlockShareOneAttributeSet) {
    for (int mode3D : {0, 1}) {
        SCOPED_TRACE(mode3D);
        Remake(mode3D ? Settings3D() : Settings());
        const std::string block = mode3D ? "IVnVectorBlock3D" : "IVnVectorBlock";
        const DgnHandle handle = Begin(mode3D ? "Door" : "Master");
        EXPECT_EQ(cb->AddTagValue(handle, "Width", "1.20"), S_OK);
        EXPECT_EQ(cb->AddTagValue(handle, "Maker", "Caf\xE9"), S_OK);
        EXPECT_EQ(cb->AddTagValue(handle, "Width", "1.25"), S_OK);
        // The first lookup fails, so a set is created and put on the block before the tag goes
        // into it; the later lookups succeed and create nothing. The repeated "Width" is put again
        // without a check for the earlier value. Values travel as strings, so "1.20" keeps its
        // trailing zero, and the byte E9 shows in the journal as the UTF-8 pair C3 A9.
        const Lines expected = {
            block + "::GetAttribute(\"BlockAttributes\", null, out) = E_INVALIDARG",
            "IClassFactory::CreateInstance() = S_OK -> S",
            block + "::PutAttribute(\"BlockAttributes\", DISPATCH S, 2) = S_OK",
            "IVnAttribute::PutAttribute(\"Width\", BSTR \"1.20\", 2) = S_OK",
            block + "::GetAttribute(\"BlockAttributes\", null, out) = S_OK",
            "IVnAttribute::PutAttribute(\"Maker\", BSTR \"Caf\xC3\xA9\", 2) = S_OK",
            block + "::GetAttribute(\"BlockAttributes\", null, out) = S_OK",
            "IVnAttribute::PutAttribute(\"Width\", BSTR \"1.25\", 2) = S_OK",
        };
        EXPECT_EQ(CallsNamingSet(), expected);
    }
}

// A set put on the block before its first tag is found and added to.
TEST_F(TagTest, ASetTheBlockAlreadyHoldsIsAddedTo) {
    const DgnHandle handle = Begin();
    CComPtr<IVnAttribute> set;
    ASSERT_EQ(set.CoCreateInstance(OLESTR("KavEngine.VnAttribute")), S_OK);
    CComQIPtr<IDispatch> dispatch(set);
    ASSERT_EQ(cb->Block2D(handle)->PutAttribute(CComBSTR(OLESTR("BlockAttributes")),
                                                CComVariant(dispatch.p), 2),
              S_OK);
    // Drops the calls of the setup above, so the zero count of creations below speaks for
    // AddTagValue alone.
    vnhost::ClearJournal();
    EXPECT_EQ(cb->AddTagValue(handle, "Room", "101"), S_OK);
    EXPECT_EQ(vnhost::CountCalls("CreateInstance"), 0u);
    // Read through the test's own pointer: a count of 1 shows that the tag landed in this very
    // object and not in a replacement.
    LONG count = 0;
    set->get_AttributeCount(&count);
    EXPECT_EQ(count, 1);
}

TEST_F(TagTest, AValueThatIsNoSetIsLeftAlone) {
    const DgnHandle handle = Begin();
    // The lookup succeeds but yields a string, so the tag is dropped with S_OK: no set is created
    // and nothing is put over the text.
    cb->Block2D(handle)->PutAttribute(CComBSTR(OLESTR("BlockAttributes")),
                                      CComVariant(OLESTR("text")), 2);
    vnhost::ClearJournal();
    EXPECT_EQ(cb->AddTagValue(handle, "Room", "101"), S_OK);
    EXPECT_EQ(HostCalls(),
              Lines{"IVnVectorBlock::GetAttribute(\"BlockAttributes\", null, out) = S_OK"});
}

TEST_F(TagTest, BadArgumentsFailWithoutAHostCall) {
    const DgnHandle master = Begin();
    const DgnHandle door = Begin("Door");
    ASSERT_EQ(cb->EndBlock(door), S_OK);
    DgnHandle raster = 0;
    ASSERT_EQ(cb->CreateRasterBlock(&raster, 1, 1, 8), S_OK);
    struct Case {
        const char* title;
        DgnHandle block;
        const char* name;
        const char* value;
        HRESULT result;
    };
    // Null arguments give E_POINTER, handles that name no open block give E_FAIL. The null name
    // and null value go with the open master, so only the null can be the cause.
    const Case cases[] = {
        {"null handle", 0, "A", "1", E_POINTER},
        {"null name", master, nullptr, "1", E_POINTER},
        {"null value", master, "A", nullptr, E_POINTER},
        {"never issued", door + 1, "A", "1", E_FAIL},
        {"ended block", door, "A", "1", E_FAIL},
        {"a raster's handle", raster, "A", "1", E_FAIL},
    };
    vnhost::ClearJournal();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(cb->AddTagValue(c.block, c.name, c.value), c.result);
    }
    EXPECT_EQ(HostCalls(), Lines{});
}

TEST_F(TagTest, HostFailures) {
    const DgnHandle handle = Begin();
    // The host's E_OUTOFMEMORY is not passed on; the caller sees E_FAIL. The same handle works
    // again in the next call, so a failed creation does not spoil the block.
    vnhost::FailCreate("KavEngine.VnAttribute", E_OUTOFMEMORY);
    EXPECT_EQ(cb->AddTagValue(handle, "A", "1"), E_FAIL);
    // Failing puts are not looked at.
    vnhost::FailCall("PutAttribute", E_ACCESSDENIED, 0, -1);
    // S_OK here does not prove that the tag was stored.
    EXPECT_EQ(cb->AddTagValue(handle, "A", "1"), S_OK);
    EXPECT_EQ(cb->AddTagValue(handle, "B", "2"), S_OK);
}

} // namespace
