// The type library's entries.
#include "type_library.h"

#include "export_guids.h"
#include "host/filter_interfaces.h"
#include "platform/codepage.h"
#include "platform/combase.h"

namespace {

// One line of the library text. The id is dereferenced when the text is built, so it must not be
// null.
struct Entry {
    const char* kind; // "coclass" or "interface"
    const char* name;
    const GUID* id;
    const char* help;
};

// Entries are written in this order. Their texts contain no comma or newline, the characters that
// separate fields and lines in the output.
const Entry kEntries[] = {
    {"coclass", "VnFilterDGN", &CLSID_VnFilterDGN, "VnFilterDGN Class"},
    {"coclass", "VnSetupDGN", &CLSID_VnSetupDGN, "VnSetupDGN Class"},
    {"coclass", "VnFilterSaveDGN", &CLSID_VnFilterSaveDGN, "VnFilterSaveDGN Class"},
    {"coclass", "VnSaveStructure", &CLSID_VnSaveStructure, "VnSaveStructure Class"},
    {"coclass", "VnSaveVectorData", &CLSID_VnSaveVectorData, "VnSaveVectorData Class"},
    {"coclass", "VnSaveRasterData", &CLSID_VnSaveRasterData, "VnSaveRasterData Class"},
    {"coclass", "VnSaveVectorDataD", &CLSID_VnSaveVectorDataD, "VnSaveVectorDataD Class"},
    {"interface", "IVnFilter", &IID_IVnFilter, "IVnFilter Interface"},
    {"interface", "_IVnFilterEvents", &IID__IVnFilterEvents, "_IVnFilterEvents Interface"},
    {"interface", "IVnSetup", &IID_IVnSetup, "IVnSetup Interface"},
    {"interface", "IVnFilterSave", &IID_IVnFilterSave, "IVnFilterSave Interface"},
    {"interface", "IVnSaveStructure", &IID_IVnSaveStructure, "IVnBuildStructure Interface"},
    {"interface", "IVnSaveVectorData", &IID_IVnSaveVectorData, "IVnBuildVectorData Interface"},
    {"interface", "IVnSaveRasterData", &IID_IVnSaveRasterData, "IVnBuildRasterData Interface"},
    {"interface", "IVnSaveVectorDataD", &IID_IVnSaveVectorDataD, "IVnSaveVectorDataD Interface"},
};

// The GUID in its braced form, converted from wide characters to UTF-8. The buffer's 39 characters
// are the 38 of that form and the terminating NUL; with less room StringFromGUID2 fails.
std::string GuidText(const GUID& id) {
    OLECHAR text[39];
    StringFromGUID2(id, text, 39);
    return vnplat::WideToUtf8(text);
}

} // namespace

// Builds the text afresh on each call: four key=value lines for the library itself, then one line
// for each entry in the table.
std::string vnres::TypeLibraryText() {
    std::string text = "name=VNFILTER_DGNLib\nlibid=" + GuidText(LIBID_VNFILTER_DGNLib) +
                       "\nversion=1.0\nhelpstring=VnFilter_DGN 1.0 Type Library\n";
    // The first entry becomes "coclass=VnFilterDGN,", its braced GUID, then ",VnFilterDGN Class"
    // and a newline. The kind serves as the key, so several lines share the same key.
    for (const Entry& e : kEntries)
        text += std::string(e.kind) + "=" + e.name + "," + GuidText(*e.id) + "," + e.help + "\n";
    return text;
}
