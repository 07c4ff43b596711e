// BSTR, VARIANT and SAFEARRAY behaviour, null handling included.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "counted_object.h"
#include "platform/atl/atlbase.h"

namespace {

// Calls the automation functions and the CComBSTR and CComVariant wrappers with small values and
// compares return codes, text, pointers and reference counts. For conversions, Make builds a
// VARIANT for a ChangeCase row, and the table loop converts it, compares the result and clears
// both sides. Pointers that must differ show a deep copy, while a CountedObject on the stack shows
// how many references a copy or an array holds. Two live-object counters in vnplat are read after
// the cleanup in some tests, so a string or array left behind earlier in the same process can make
// a later test fail.
TEST(Bstr, NullCountsAsEmptyAndLengthsComeFromThePrefix) {
    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    EXPECT_EQ(SysStringByteLen(nullptr), 0u);
    SysFreeString(nullptr);

    // The explicit count of 3 keeps the null in the middle as data. The prefix then holds 6 bytes,
    // where a scan for a terminator would stop after one character.
    const OLECHAR withNull[] = {u'a', 0, u'b'};
    BSTR s = SysAllocStringLen(withNull, 3);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(SysStringLen(s), 3u);
    EXPECT_EQ(SysStringByteLen(s), 6u);
    EXPECT_EQ(s[1], 0);
    EXPECT_EQ(s[3], 0); // terminated after the length
    SysFreeString(s);

    // A null source with a length gives a zero-filled string of that length. The loop runs to
    // index 4 because that slot holds the terminator.
    BSTR blank = SysAllocStringLen(nullptr, 4);
    ASSERT_NE(blank, nullptr);
    for (int i = 0; i <= 4; ++i)
        EXPECT_EQ(blank[i], 0);
    // Frees the old string and stores a new pointer through the address, so the free below must
    // use the updated variable.
    EXPECT_TRUE(SysReAllocString(&blank, u"xy"));
    EXPECT_EQ(SysStringLen(blank), 2u);
    SysFreeString(blank);

    // The prefix counts bytes and need not be even. The character length is the byte count halved
    // and rounded down: 3 / 2 = 1.
    BSTR odd = SysAllocStringByteLen("abc", 3);
    EXPECT_EQ(SysStringByteLen(odd), 3u);
    EXPECT_EQ(SysStringLen(odd), 1u);
    SysFreeString(odd);
    EXPECT_EQ(vnplat::LiveBstrCount(), 0);
}

TEST(ComBstr, CopiesAppendsComparesAndConvertsFromAnsi) {
    CComBSTR empty;
    EXPECT_TRUE(empty == u"");
    EXPECT_EQ(empty.Length(), 0u);
    CComBSTR a(u"ab");
    CComBSTR b = a;
    // Different pointers mean that both destructors can free their own string, and that appending
    // to b leaves a alone.
    EXPECT_NE(a.m_str, b.m_str);
    b.Append(u"cd");
    EXPECT_TRUE(b == u"abcd");
    // Byte 0x80 is the euro sign in Windows-1252, so the conversion goes through the code page;
    // plain widening would give 0x0080.
    CComBSTR fromAnsi("\x80x");
    EXPECT_EQ(fromAnsi.m_str[0], 0x20AC);
    BSTR out = nullptr;
    EXPECT_EQ(CComBSTR().CopyTo(&out), S_OK);
    EXPECT_EQ(out, nullptr);
    // Detach hands the string to the caller and nulls the member, so the destructor of a does not
    // free it a second time.
    BSTR detached = a.Detach();
    EXPECT_EQ(a.m_str, nullptr);
    SysFreeString(detached);
}

TEST(Variant, CopyAndClearTakeAndDropReferences) {
    CountedObject obj;
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_DISPATCH;
    v.pdispVal = &obj;
    // Storing the pointer by hand takes no reference, so one is added here for VariantClear to
    // drop. The count goes 1, 2 here, 3 after the copy, then 2 and 1 after the two clears.
    obj.AddRef();
    VARIANT copy;
    VariantInit(&copy);
    ASSERT_EQ(VariantCopy(&copy, &v), S_OK);
    EXPECT_EQ(obj.refs, 3);
    EXPECT_EQ(VariantClear(&copy), S_OK);
    EXPECT_EQ(copy.vt, VT_EMPTY);
    EXPECT_EQ(VariantClear(&v), S_OK);
    EXPECT_EQ(obj.refs, 1);

    VARIANT bad;
    VariantInit(&bad);
    // A type number that VariantClear does not know must be reported, not treated as having
    // nothing to free.
    bad.vt = 0x0FFF;
    EXPECT_EQ(VariantClear(&bad), DISP_E_BADVARTYPE);
    EXPECT_EQ(VariantClear(nullptr), E_INVALIDARG);

    CComVariant s(u"text");
    CComVariant t(s);
    EXPECT_NE(s.bstrVal, t.bstrVal);
    // The cast selects the string constructor. A null string keeps the type VT_BSTR through the
    // copy and does not turn into VT_EMPTY.
    CComVariant nullString(static_cast<LPCOLESTR>(nullptr));
    CComVariant copied;
    EXPECT_EQ(copied.Copy(&nullString), S_OK);
    EXPECT_EQ(copied.vt, VT_BSTR);
    EXPECT_EQ(copied.bstrVal, nullptr);
}

// Returns a VARIANT that the caller owns and must clear, since VT_BSTR allocates. Types without a
// case, such as VT_EMPTY and VT_NULL, carry just their tag; for VT_BSTR the number is ignored.
VARIANT Make(VARTYPE vt, double value, const OLECHAR* text = nullptr) {
    VARIANT v;
    VariantInit(&v);
    v.vt = vt;
    switch (vt) {
    case VT_I2:
        v.iVal = static_cast<SHORT>(value);
        break;
    case VT_I4:
        v.lVal = static_cast<LONG>(value);
        break;
    case VT_UI1:
        v.bVal = static_cast<BYTE>(value);
        break;
    case VT_R4:
        v.fltVal = static_cast<float>(value);
        break;
    case VT_R8:
        v.dblVal = value;
        break;
    case VT_BOOL:
        // VARIANT_TRUE is -1, not 1, which is why the rows that convert a VT_BOOL expect -1.
        v.boolVal = value != 0 ? VARIANT_TRUE : VARIANT_FALSE;
        break;
    case VT_BSTR:
        v.bstrVal = SysAllocString(text);
        break;
    default:
        break;
    }
    return v;
}

// The source is a function, not a stored VARIANT, so a row allocates its string inside the loop
// pass that also clears it. The expected number or text is read when the conversion succeeds.
struct ChangeCase {
    VARIANT (*source)();
    VARTYPE to;
    HRESULT hr;
    double number;        // expected numeric value, or
    const char16_t* text; // expected text for VT_BSTR
};

TEST(Variant, ChangeTypeConvertsRoundsAndRefuses) {
    // 70000 is above the VT_I2 limit of 32767 and -1 is below the VT_UI1 range, so both overflow.
    // VT_EMPTY converts to 0 or to an empty string, while VT_NULL and a null string are refused as
    // a type mismatch.
    const ChangeCase cases[] = {
        {[] { return Make(VT_I4, 70000); }, VT_I2, DISP_E_OVERFLOW, 0, nullptr},
        {[] { return Make(VT_I4, -5); }, VT_I2, S_OK, -5, nullptr},
        {[] { return Make(VT_R8, 2.5); }, VT_I4, S_OK, 2, nullptr}, // half to even
        {[] { return Make(VT_R8, 3.5); }, VT_I4, S_OK, 4, nullptr},
        {[] { return Make(VT_R8, -1); }, VT_UI1, DISP_E_OVERFLOW, 0, nullptr},
        {[] { return Make(VT_I2, 2); }, VT_BOOL, S_OK, -1, nullptr},
        {[] { return Make(VT_BOOL, 1); }, VT_I4, S_OK, -1, nullptr},
        {[] { return Make(VT_BSTR, 0, u" 42 "); }, VT_I4, S_OK, 42, nullptr},
        {[] { return Make(VT_BSTR, 0, u"1.5"); }, VT_R8, S_OK, 1.5, nullptr},
        {[] { return Make(VT_BSTR, 0, u"abc"); }, VT_I4, DISP_E_TYPEMISMATCH, 0, nullptr},
        {[] { return Make(VT_BSTR, 0, u"True"); }, VT_BOOL, S_OK, -1, nullptr},
        {[] { return Make(VT_BSTR, 0, nullptr); }, VT_I4, DISP_E_TYPEMISMATCH, 0, nullptr},
        {[] { return Make(VT_EMPTY, 0); }, VT_I4, S_OK, 0, nullptr},
        {[] { return Make(VT_NULL, 0); }, VT_I4, DISP_E_TYPEMISMATCH, 0, nullptr},
        {[] { return Make(VT_I4, -17); }, VT_BSTR, S_OK, 0, u"-17"},
        {[] { return Make(VT_R8, 0.1); }, VT_BSTR, S_OK, 0, u"0.1"},
        {[] { return Make(VT_BOOL, 1); }, VT_BSTR, S_OK, 0, u"-1"},
        {[] { return Make(VT_EMPTY, 0); }, VT_BSTR, S_OK, 0, u""},
    };
    for (const ChangeCase& c : cases) {
        VARIANT src = c.source();
        VARIANT dst;
        // The destination needs a valid type before the call, and the VariantClear below reads
        // that type even when the conversion failed.
        VariantInit(&dst);
        const HRESULT hr = VariantChangeType(&dst, &src, 0, c.to);
        EXPECT_EQ(hr, c.hr) << "to " << c.to;
        if (SUCCEEDED(hr)) {
            EXPECT_EQ(dst.vt, c.to);
            CComVariant asDouble;
            if (c.to == VT_BSTR) {
                EXPECT_EQ(std::u16string(dst.bstrVal, SysStringLen(dst.bstrVal)), c.text);
            } else {
                // Converting the result once more to VT_R8 lets one double column check integer,
                // boolean and floating-point targets alike.
                ASSERT_EQ(VariantChangeType(&asDouble, &dst, 0, VT_R8), S_OK);
                EXPECT_EQ(asDouble.dblVal, c.number);
            }
        }
        VariantClear(&dst);
        VariantClear(&src);
    }
    EXPECT_EQ(vnplat::LiveBstrCount(), 0);
}

TEST(Variant, ChangeTypeInPlaceAndAlphaBool) {
    // Source and destination are the same VARIANT, so the new value has to be ready before the old
    // one is dropped. The flag turns true into a word where the table above expects -1.
    CComVariant v(true);
    ASSERT_EQ(VariantChangeType(&v, &v, VARIANT_ALPHABOOL, VT_BSTR), S_OK);
    EXPECT_TRUE(CComBSTR(v.bstrVal) == u"True");
}

TEST(SafeArray, VectorBoundsElementsAndOwnership) {
    // The arguments are a lower bound of 1 and a count of 3, so the valid indices are 1 to 3.
    // Dimensions are also numbered from 1, which makes dimension 2 below a bad index.
    SAFEARRAY* sa = SafeArrayCreateVector(VT_BSTR, 1, 3);
    ASSERT_NE(sa, nullptr);
    LONG lo = 0, hi = 0;
    EXPECT_EQ(SafeArrayGetLBound(sa, 1, &lo), S_OK);
    EXPECT_EQ(SafeArrayGetUBound(sa, 1, &hi), S_OK);
    EXPECT_EQ(lo, 1);
    EXPECT_EQ(hi, 3);
    EXPECT_EQ(SafeArrayGetDim(sa), 1u);
    EXPECT_EQ(SafeArrayGetLBound(sa, 2, &lo), DISP_E_BADINDEX);

    CComBSTR text(u"kept");
    LONG at = 2;
    EXPECT_EQ(SafeArrayPutElement(sa, &at, text.m_str), S_OK); // copied, not taken
    BSTR back = nullptr;
    // The element comes back as a new string that the caller must free; the array keeps its own
    // copy until it is destroyed.
    EXPECT_EQ(SafeArrayGetElement(sa, &at, &back), S_OK);
    EXPECT_TRUE(CComBSTR(back) == u"kept");
    EXPECT_NE(back, text.m_str);
    SysFreeString(back);
    for (LONG bad : {0, 4})
        EXPECT_EQ(SafeArrayGetElement(sa, &bad, &back), DISP_E_BADINDEX);

    void* data = nullptr;
    // Access to the data locks the array, and destruction is refused until the lock is released. A
    // second release finds no lock left and fails.
    EXPECT_EQ(SafeArrayAccessData(sa, &data), S_OK);
    EXPECT_EQ(SafeArrayDestroy(sa), DISP_E_ARRAYISLOCKED);
    EXPECT_EQ(SafeArrayUnaccessData(sa), S_OK);
    EXPECT_EQ(SafeArrayUnaccessData(sa), E_UNEXPECTED);
    EXPECT_EQ(SafeArrayDestroy(sa), S_OK);
    EXPECT_EQ(vnplat::LiveSafeArrayCount(), 0);
}

TEST(SafeArray, ElementSizesAndVariantArrays) {
    const struct {
        VARTYPE vt;
        UINT size;
    } sizes[] = {{VT_UI1, 1}, {VT_I2, 2}, {VT_BOOL, 2}, {VT_I4, 4}, {VT_R4, 4}, {VT_R8, 8}};
    for (const auto& s : sizes) {
        SAFEARRAY* sa = SafeArrayCreateVector(s.vt, 0, 2);
        ASSERT_NE(sa, nullptr);
        EXPECT_EQ(SafeArrayGetElemsize(sa), s.size);
        VARTYPE vt = VT_EMPTY;
        EXPECT_EQ(SafeArrayGetVartype(sa, &vt), S_OK);
        EXPECT_EQ(vt, s.vt);
        SafeArrayDestroy(sa);
    }
    // VT_NULL has no element storage, so no array can be made of it.
    EXPECT_EQ(SafeArrayCreateVector(VT_NULL, 0, 1), nullptr);

    CountedObject obj;
    SAFEARRAY* sa = SafeArrayCreateVector(VT_UNKNOWN, 0, 1);
    LONG at = 0;
    // An interface element is passed as the pointer itself, not as its address. The array takes
    // its own reference, from 1 to 2.
    SafeArrayPutElement(sa, &at, static_cast<IUnknown*>(&obj));
    EXPECT_EQ(obj.refs, 2);
    CComVariant holder;
    // Setting the type and pointer by hand makes holder the owner of the array, so there is no
    // SafeArrayDestroy here. Copying holder duplicates the array and adds a reference to its
    // element; clearing both drops the count from 3 to 1.
    holder.vt = VT_ARRAY | VT_UNKNOWN;
    holder.parray = sa;
    CComVariant copy(holder);
    EXPECT_EQ(obj.refs, 3);
    copy.Clear();
    holder.Clear();
    EXPECT_EQ(obj.refs, 1);
}

} // namespace
