// The fixture of filter-object tests: a new import filter (held both as its C++ object and
// as IVnFilter), a host document, and the leak check of host tests once both are gone.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dgn_builder.h"
#include "host_fixture.h"
#include "vn_filter_dgn.h"

using Bytes = std::vector<std::uint8_t>;

// A design header (2-D or 3-D) followed by one line.
inline Bytes SmallDesign(bool is3D) {
    dgntest::HeaderOptions options;
    options.is3D = is3D;
    dgntest::Design d;
    d.Add(dgntest::DesignHeader(options));
    if (is3D)
        d.Add(dgntest::Line3D({0, 0, 0}, {10, 10, 10}));
    else
        d.Add(dgntest::Line2D({0, 0}, {10, 10}));
    return d.ToBytes();
}

class FilterTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        CComObject<CVnFilterDGN>* object = nullptr;
        ASSERT_EQ(CComObject<CVnFilterDGN>::CreateInstance(&object), S_OK);
        filter = object; // the reference that keeps it
        impl = object;
        ASSERT_EQ(vnhost::CreateDocument(&document), S_OK);
    }
    void TearDown() override {
        impl = nullptr;
        filter.Release();
        document.Release();
        HostTest::TearDown();
    }

    // A data object over the bytes, named like a design on disk.
    CComPtr<IVnDataObject> DataOn(const Bytes& bytes) {
        CComPtr<IVnDataObject> data;
        EXPECT_EQ(vnhost::CreateDataObjectOnBytes(bytes.data(), bytes.size(),
                                                  u"C:\\designs\\plan.dgn", &data),
                  S_OK);
        return data;
    }
    // The test controls of the data object's stream.
    static IStreamTestControl* StreamOf(IVnDataObject* data) {
        CComPtr<IUnknown> storage;
        data->get_Storage(&storage);
        return vnplat::StreamControl(storage);
    }

    // A document attribute as "<type argument>: <value>" ("2: I4 3"), or "none".
    std::string DocAttribute(const char16_t* name) const {
        CComVariant value;
        LONG type = -1;
        if (!vnhost::Attribute(document, name, &value, &type)) return "none";
        std::string text = std::to_string(type) + ": ";
        if (value.vt == VT_I4) return text + "I4 " + std::to_string(value.lVal);
        if (value.vt == VT_BOOL) return text + "BOOL " + std::to_string(value.boolVal);
        if (value.vt == VT_BSTR) return text + "BSTR \"" + vnplat::WideToAnsi(value.bstrVal) + "\"";
        return text + "vt " + std::to_string(value.vt);
    }

    CComPtr<IVnFilter> filter;
    CVnFilterDGN* impl = nullptr; // no reference
    CComPtr<IVnDocument> document;
};
