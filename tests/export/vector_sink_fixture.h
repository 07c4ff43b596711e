// A started document with one integer vector sink, and the elements written after the
// seed.
#pragma once

#include "export_fixture.h"
#include "save_vector_data.h"

class VectorSinkTest : public ExportTest {
protected:
    void TearDown() override {
        sink.Release();
        ExportTest::TearDown();
    }
    // A vector sink from the document's structure sink, after `attributes` were set on it.
    void StartSink(bool flip = false, double yMaximum = 0) {
        Start();
        CComVariant direction;
        direction.vt = VT_BOOL;
        direction.boolVal = flip ? VARIANT_FALSE : VARIANT_TRUE;
        ASSERT_EQ(structure->PutAttribute(CComBSTR(u"DirectionY"), direction), S_OK);
        ASSERT_EQ(structure->PutAttribute(CComBSTR(u"CropMaxY"), CComVariant(yMaximum)), S_OK);
        sink = VectorSink(structure);
    }
    CComPtr<IVnSaveVectorData> VectorSink(IVnSaveStructure* parent) {
        CComPtr<IUnknown> object;
        EXPECT_EQ(parent->CreateObject(VN_VECTOR_BLOCK, CComVariant(0), nullptr, &object), S_OK);
        CComPtr<IVnSaveVectorData> v;
        if (object) {
            EXPECT_EQ(object->QueryInterface(IID_IVnSaveVectorData, reinterpret_cast<void**>(&v)),
                      S_OK);
        }
        return v;
    }
    std::vector<exporttest::WrittenElement> Written() { return exporttest::Elements(AfterSeed()); }

    CComPtr<IVnSaveVectorData> sink;
};

using Points = std::vector<std::pair<std::int32_t, std::int32_t>>;
