// The reader's handle API. A parser handle is an unsigned 32-bit value that names one
// live parser; 0, unknown and destroyed handles answer E_FAIL. Each parser serves one
// read: create, optionally open (header check) and set options, read, query, destroy.
// While DgnOpenDesign or DgnReadDesign runs, its callbacks may query the parser, but
// DgnDestroyParser, DgnOpenDesign and DgnReadDesign on that parser answer E_UNEXPECTED
// and leave it as it is.
#pragma once

#include <cstdint>

#include "dgn/parser_callback.h"

// A view that crosses the API: its name and a row-major rotation from design to view
// coordinates.
struct DgnView {
    char name[256];
    double matrix[9];
};

// A raster file referenced by the design: resolved path, origin and extent in design units.
struct DgnRasterRef {
    char path[264];
    double originX;
    double originY;
    double extentX;
    double extentY;
};

// Flags of DgnSetOptions.
constexpr std::uint32_t DGN_OPTION_NO_COLOR_TABLE = 1;
constexpr std::uint32_t DGN_OPTION_DOUBLE_OUTPUT = 2;
constexpr std::uint32_t DGN_OPTION_NATIVE_ARCS = 4;

constexpr int DGN_LEVEL_COUNT = 64;
constexpr int DGN_LEVEL_NAME_CHARS = 34;

// What the last read left out, counted by kind (each count stops at 0xFFFFFFFF).
struct DgnOmissions {
    // Shared-cell instances not drawn, or ended before their last component: the read's
    // drawing budget was spent, or the instance's nesting (depth or component words) was.
    std::uint32_t sharedCellInstances;
    // Reference attachments whose pass was not made, or ended before the file's end: the
    // drawing budget was spent, or the read had followed as many as it follows.
    std::uint32_t referenceAttachments;
    // Elements drawn without their hatch pattern: the drawing budget was spent.
    std::uint32_t elements;
    // Raster reference elements past the DGN_MAX_RASTER_REFS the read keeps.
    std::uint32_t rasterReferences;
};

HRESULT DgnCreateParser(CParserCallbackClass* callback, std::uint32_t* handle);
HRESULT DgnDestroyParser(std::uint32_t handle);
// Answers 0 for a design file and 1 for any other file, or E_FAIL.
HRESULT DgnOpenDesign(std::uint32_t handle, DgnHandle file);
HRESULT DgnReadDesign(std::uint32_t handle, DgnHandle file, const DgnView* view);
HRESULT DgnGetLevelCount(std::uint32_t handle, int* count);
HRESULT DgnGetLevel(std::uint32_t handle, int index, char* name, int* display, std::uint32_t* rgb);
HRESULT DgnGetViewCount(std::uint32_t handle, int* count);
HRESULT DgnGetView(std::uint32_t handle, int index, DgnView* view);
HRESULT DgnGetRasterRefCount(std::uint32_t handle, int* count);
HRESULT DgnGetRasterRef(std::uint32_t handle, int index, DgnRasterRef* ref);
HRESULT DgnGetColorTable(std::uint32_t handle, int requested, DgnColor* entries, int* count);
HRESULT DgnGetDimension(std::uint32_t handle, int* dimension);
HRESULT DgnGetScale(std::uint32_t handle, double* scale);
HRESULT DgnSetOptions(std::uint32_t handle, std::uint32_t flags);
// The counts of what the parser's last read left out (all 0 before a read).
HRESULT DgnGetOmissions(std::uint32_t handle, DgnOmissions* omissions);
