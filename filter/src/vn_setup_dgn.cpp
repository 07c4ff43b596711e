// The import filter's setup page: its controls, its dialog's handlers and its translated
// texts.
#include "vn_setup_dgn.h"

#include <iterator>
#include <string>

#include "module_files.h"
#include "res_strings.h"

namespace {

// The controls whose texts the translation file's section 0 replaces, by string id.
constexpr int kTranslatedControls[] = {
    IDC_FONT_GROUP,
    IDC_USE_FONTS,
    IDC_FONT_FILE_LABEL,
    IDC_REFERENCE_GROUP,
    IDC_REFERENCE_FOLDERS_LABEL,
    IDC_ADD_EXTENSION,
    IDC_LOAD_RASTER,
    IDC_DISPLAY_LIST_GROUP,
    IDC_DISPLAY_LIST_2D,
};

} // namespace

CVnSetupDGN::CVnSetupDGN() {
    m_dwTitleID = IDS_TITLEVnSetupDGN;
    m_dwHelpFileID = IDS_HELPFILEVnSetupDGN;
    m_dwDocStringID = IDS_DOCSTRINGVnSetupDGN;
}

void CVnSetupDGN::RegisterControls() {
    RegisterControl("UseMicrostationFonts", SETUP_CHECKBOX, IDC_USE_FONTS);
    RegisterControl("FontFileName", SETUP_TEXTEDIT, IDC_FONT_FILE);
    RegisterControl("ReferenceFolders", SETUP_TEXTEDIT, IDC_REFERENCE_FOLDERS);
    RegisterControl("LoadRaster", SETUP_CHECKBOX, IDC_LOAD_RASTER);
    RegisterControl("AddExtension", SETUP_CHECKBOX, IDC_ADD_EXTENSION);
    RegisterControl("2DDisplayList", SETUP_CHECKBOX, IDC_DISPLAY_LIST_2D);
}

LRESULT CVnSetupDGN::LoadDialogTexts(UINT, WPARAM, LPARAM, BOOL&) {
    ResetLoad();
    ExchangeSettings(FALSE);

    std::string path;
    if (!_pAtlModule ||
        !vnfilter::FileBesideModule(_pAtlModule->GetResourceInstance(), "VnFilter_DGN.txt", &path))
        return 0;
    CVnResStrings strings;
    if (!strings.Load(path.c_str())) return 0; // no file: the resource texts stay
    for (LONG id = 0; id < static_cast<LONG>(std::size(kTranslatedControls)); ++id) {
        CStringA text;
        if (strings.Get(0, id, text)) SetDlgItemText(kTranslatedControls[id], text);
    }
    return 0;
}

LRESULT CVnSetupDGN::OnChange(WORD, WORD, HWND, BOOL&) {
    SetDirty(TRUE);
    return 0;
}

LRESULT CVnSetupDGN::OnBrowseFolders(WORD, WORD, HWND, BOOL&) {
    char displayName[MAX_PATH] = "";
    BROWSEINFOA browse{};
    browse.hwndOwner = m_hWnd;
    browse.pidlRoot = nullptr; // the desktop
    browse.pszDisplayName = displayName;
    browse.lpszTitle = "Choose Folder";
    browse.ulFlags = BIF_RETURNONLYFSDIRS;
    char folder[MAX_PATH] = "";
    bool chosen = false;
    if (PIDLIST_ABSOLUTE item = SHBrowseForFolderA(&browse)) {
        chosen = SHGetPathFromIDListA(item, folder) != FALSE;
        CoTaskMemFree(item); // the browser's item list is the caller's to free
    }
    if (chosen) {
        // The whole list, however long: a folder is appended to it, never to a cut copy.
        CComBSTR list;
        GetDlgItemText(IDC_REFERENCE_FOLDERS, list.m_str);
        HRESULT hr = list.Length() > 0 ? list.Append(OLESTR(';')) : S_OK;
        if (SUCCEEDED(hr)) hr = list.Append(folder);
        // Without memory for the longer list the field keeps what it held.
        if (SUCCEEDED(hr) && list.Length() > kMaxFolderList)
            MessageBox("The 'ReferenceFolders' field cannot hold another folder!", "",
                       MB_ICONEXCLAMATION | MB_OK);
        else if (SUCCEEDED(hr))
            SetDlgItemTextW(m_hWnd, IDC_REFERENCE_FOLDERS, list.m_str ? list.m_str : OLESTR(""));
    }
    SetDirty(TRUE); // also after a cancelled browse
    return 0;
}

LRESULT CVnSetupDGN::OnBrowseFontFile(WORD, WORD, HWND, BOOL&) {
    char file[MAX_PATH] = "";
    GetDlgItemText(IDC_FONT_FILE, file, MAX_PATH);
    OPENFILENAMEA open{};
    open.lStructSize = sizeof open;
    open.hwndOwner = m_hWnd;
    open.lpstrFilter = "(*.rsc) Microstation Font File\0*.rsc\0";
    open.lpstrFile = file;
    open.nMaxFile = MAX_PATH;
    open.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
    if (GetOpenFileNameA(&open)) {
        SetDlgItemText(IDC_FONT_FILE, file);
        SetDirty(TRUE);
    }
    return 0;
}
