// The export filter object: starts a design file on the host's stream with the seed,
// hands out the structure sink, and ends the file with the end-of-design word.
#pragma once

#include "export_bases.h"
#include "export_guids.h"
#include "output_stream.h"

class CVnFilterSaveDGN : public IVnFilterSaveImpl<CVnFilterSaveDGN, &CLSID_VnFilterSaveDGN> {
public:
    // Runs registration script 107 with the module's version text; defined with the
    // module's entry points.
    static HRESULT WINAPI UpdateRegistry(BOOL bRegister);

    BEGIN_COM_MAP(CVnFilterSaveDGN)
    COM_INTERFACE_ENTRY(IVnFilterSave)
    COM_INTERFACE_ENTRY(ISupportErrorInfo)
    END_COM_MAP()

    virtual ~CVnFilterSaveDGN() = default;

    // IVnFilterSave
    HRESULT CreateDocument(IVnDataObject* DataObject, IVnDescriptorNative* Descriptor,
                           IUnknown** SaveObject) override;
    HRESULT CloseDocument() override;

private:
    HRESULT StartDocument(IVnDataObject* dataObject, IUnknown** saveObject);

    // The stream of the document started last, shared with every sink of the document
    // (which may outlive this object); none when no document was started, the last start
    // failed or the document was closed.
    vnexport::OutputStreamPtr stream_;
};
