// The fixture of export tests: the host's fixture (leak check included), a filter object,
// a memory stream behind a data object, and a started document's structure sink.
#pragma once

#include "export_test_util.h"
#include "filter_save_dgn.h"
#include "host_fixture.h"
#include "save_structure.h"

class ExportTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        CComObject<CVnFilterSaveDGN>* raw = nullptr;
        ASSERT_EQ(CComObject<CVnFilterSaveDGN>::CreateInstance(&raw), S_OK);
        filter = raw;
        stream = exporttest::MemoryStream();
        ASSERT_EQ(vnhost::CreateDataObjectOnStream(stream, u"out.dgn", &dataObject), S_OK);
    }
    void TearDown() override {
        structure.Release();
        filter.Release();
        dataObject.Release();
        stream.Release();
        HostTest::TearDown();
    }

    // CreateDocument on the memory stream; the structure sink lands in `structure`.
    void Start() {
        CComPtr<IUnknown> save;
        ASSERT_EQ(filter->CreateDocument(dataObject, nullptr, &save), S_OK);
        ASSERT_EQ(save->QueryInterface(IID_IVnSaveStructure, reinterpret_cast<void**>(&structure)),
                  S_OK);
    }
    // What the stream holds after the seed.
    exporttest::Bytes AfterSeed() {
        const exporttest::Bytes all = exporttest::Contents(stream);
        return exporttest::Bytes(all.begin() + std::min<std::size_t>(all.size(), 5616), all.end());
    }
    CVnSaveStructure* StructureObject(IVnSaveStructure* s) {
        return static_cast<CVnSaveStructure*>(s);
    }

    CComPtr<IVnFilterSave> filter;
    CComPtr<IStream> stream;
    CComPtr<IVnDataObject> dataObject;
    CComPtr<IVnSaveStructure> structure;
};
