// CVnSetupDGN: the setup property page of the import filter. It shows the filter's six
// settings in dialog IDD_VNSETUPDGN, with a folder browser for the reference folders and
// an open-file dialog for the font resource; its labels can be replaced from the
// translation file "VnFilter_DGN.txt" beside the module.
#pragma once

#include "host/filter_interfaces.h"
#include "resource.h"
#include "setup_page_impl.h"

class CVnSetupDGN : public CComObjectRootEx<CComSingleThreadModel>,
                    public CComCoClass<CVnSetupDGN, &CLSID_VnSetupDGN>,
                    public CVnSetupImpl<CVnSetupDGN, &CLSID_VnFilterDGN> {
public:
    using PageBase = CVnSetupImpl<CVnSetupDGN, &CLSID_VnFilterDGN>;
    enum { IDD = IDD_VNSETUPDGN };

    DECLARE_REGISTRY_RESOURCEID(IDR_VNSETUPDGN)

    BEGIN_COM_MAP(CVnSetupDGN)
    COM_INTERFACE_ENTRY(IPropertyPage)
    END_COM_MAP()

    BEGIN_MSG_MAP(CVnSetupDGN)
    CHAIN_MSG_MAP(PageBase)
    MESSAGE_HANDLER(WM_INITDIALOG, LoadDialogTexts)
    COMMAND_HANDLER(IDC_FONT_FILE, EN_CHANGE, OnChange)
    COMMAND_HANDLER(IDC_REFERENCE_FOLDERS, EN_CHANGE, OnChange)
    COMMAND_HANDLER(IDC_USE_FONTS, BN_CLICKED, OnChange)
    COMMAND_HANDLER(IDC_ADD_EXTENSION, BN_CLICKED, OnChange)
    COMMAND_HANDLER(IDC_LOAD_RASTER, BN_CLICKED, OnChange)
    COMMAND_HANDLER(IDC_DISPLAY_LIST_2D, BN_CLICKED, OnChange)
    COMMAND_HANDLER(IDC_BROWSE_FOLDERS, BN_CLICKED, OnBrowseFolders)
    COMMAND_HANDLER(IDC_BROWSE_FONT_FILE, BN_CLICKED, OnBrowseFontFile)
    END_MSG_MAP()

    // The longest reference folder list the folder browser builds: the platform's edit
    // controls hold at most this many characters unless told otherwise.
    static constexpr std::size_t kMaxFolderList = 32767;

    CVnSetupDGN();
    void FinalRelease() { CloseDialog(); }

    // WM_INITDIALOG: loads the settings into the controls, then replaces the labels that
    // the translation file defines. Answers 0.
    LRESULT LoadDialogTexts(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnChange(WORD, WORD, HWND, BOOL&);
    LRESULT OnBrowseFolders(WORD, WORD, HWND, BOOL&);
    LRESULT OnBrowseFontFile(WORD, WORD, HWND, BOOL&);

protected:
    void RegisterControls() override;
};
