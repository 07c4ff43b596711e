// Identifiers of the module's resources and of the setup dialog's controls (numbers the
// resource script and the code share).
#pragma once

// Registration scripts ("REGISTRY").
#define IDR_VNFILTERDGN 101
#define IDR_VNSETUPDGN 105
#define IDR_VNFILTERSAVEDGN 107

// Strings of the setup page: its title, help file (not in the string table: no help file)
// and description.
#define IDS_TITLEVnSetupDGN 102
#define IDS_HELPFILEVnSetupDGN 103
#define IDS_DOCSTRINGVnSetupDGN 104

// The setup dialog and its controls.
#define IDD_VNSETUPDGN 106
#define IDC_FONT_FILE 201
#define IDC_USE_FONTS 202
#define IDC_REFERENCE_FOLDERS 203
#define IDC_ADD_EXTENSION 204
#define IDC_LOAD_RASTER 205
#define IDC_BROWSE_FOLDERS 206
#define IDC_BROWSE_FONT_FILE 207
#define IDC_DISPLAY_LIST_2D 208
#define IDC_FONT_GROUP 209
#define IDC_FONT_FILE_LABEL 210
#define IDC_REFERENCE_GROUP 211
#define IDC_REFERENCE_FOLDERS_LABEL 212
#define IDC_DISPLAY_LIST_GROUP 213

// The type library ("TYPELIB").
#define IDR_TYPELIB 1
