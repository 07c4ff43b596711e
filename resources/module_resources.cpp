// The module's resource table: what its resource script holds on the platform.
#include "module_resources.h"

#include "platform/winuser.h"
#include "registration_scripts.h"
#include "resource.h"
#include "type_library.h"

namespace {

constexpr DWORD kEdit = WS_CHILD | WS_BORDER | WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL;
constexpr DWORD kCheckBox = WS_CHILD | WS_TABSTOP | BS_AUTOCHECKBOX;
constexpr DWORD kButton = WS_CHILD | WS_TABSTOP | BS_PUSHBUTTON;
constexpr DWORD kGroup = WS_CHILD | BS_GROUPBOX;
constexpr DWORD kLabel = WS_CHILD | SS_LEFT;

// The setup page: a child dialog without caption or border, in resource order.
DialogTemplate SetupDialog() {
    using K = DialogControlKind;
    return {
        270,
        186,
        "MS Sans Serif",
        8,
        DS_SETFONT | DS_CONTROL | WS_CHILD,
        {
            {IDC_FONT_FILE, K::Edit, "", 22, 40, 217, 12, kEdit},
            {IDC_USE_FONTS, K::AutoCheckBox, "&Use Microstation Fonts", 10, 18, 200, 10, kCheckBox},
            {IDC_FONT_GROUP, K::GroupBox, "Font Support", 2, 4, 260, 58, kGroup},
            {IDC_FONT_FILE_LABEL, K::Static,
             "Enter full pathname of Microstation Font Resource file:", 22, 28, 218, 9, kLabel},
            {IDC_REFERENCE_GROUP, K::GroupBox, "External Reference Files", 2, 66, 260, 79, kGroup},
            {IDC_REFERENCE_FOLDERS_LABEL, K::Static, "Reference File Folders:", 10, 80, 211, 9,
             kLabel},
            {IDC_REFERENCE_FOLDERS, K::Edit, "", 22, 92, 217, 12, kEdit},
            {IDC_ADD_EXTENSION, K::AutoCheckBox, "&Add .DGN Extension to Refence Files", 10, 113,
             192, 9, kCheckBox},
            {IDC_LOAD_RASTER, K::AutoCheckBox, "Load &Raster Reference Files", 10, 127, 216, 10,
             kCheckBox},
            {IDC_BROWSE_FOLDERS, K::PushButton, "...", 240, 91, 16, 14, kButton},
            {IDC_BROWSE_FONT_FILE, K::PushButton, "...", 240, 39, 16, 14, kButton},
            {IDC_DISPLAY_LIST_GROUP, K::GroupBox, "Display List", 3, 148, 259, 27, kGroup},
            {IDC_DISPLAY_LIST_2D, K::AutoCheckBox, "&Always Use 2D Display List.", 9, 159, 224, 10,
             kCheckBox},
        }};
}

} // namespace

bool vnres::AddModuleResources(HMODULE module) {
    bool ok = true;
    for (std::size_t i = 0; i < kRegistrationScriptCount; ++i) {
        const ScriptResource& s = kRegistrationScripts[i];
        ok = vnplat::AddResource(module, "REGISTRY", s.id, s.text, s.size) && ok;
    }
    try {
        const std::string library = TypeLibraryText();
        ok = vnplat::AddResource(module, "TYPELIB", IDR_TYPELIB, library.data(), library.size()) &&
             ok;
        ok = vnplat::AddDialogResource(module, IDD_VNSETUPDGN, SetupDialog()) && ok;
    } catch (...) {
        return false;
    }
    // String 103, the help file, is not in the table: the page has no help file.
    ok = vnplat::AddStringResource(module, IDS_TITLEVnSetupDGN, OLESTR("Microstation")) && ok;
    ok = vnplat::AddStringResource(module, IDS_DOCSTRINGVnSetupDGN, OLESTR("DGN filter setup")) &&
         ok;
    return ok;
}
