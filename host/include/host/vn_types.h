// The host engine's enumerations and records, as the module and the host both use them.
#pragma once

#include "platform/ocidl.h"

enum VN_OBJECT_TYPE : LONG {
    VN_DOCUMENT = 1100,
    VN_CONTENTS = 1101,
    VN_CONTAINER = 1102,
    VN_TEXT_BLOCK = 1200,
    VN_META_BLOCK = 1201,
    VN_RASTER_BLOCK = 1202,
    VN_VECTOR_BLOCK = 1203,
    VN_VECTOR_BLOCK_3D = 1204,
    VN_TABLE_BLOCK = 1205,
    VN_VECTOR_BLOCKD = 1206,
};

enum VN_RASTER_TYPE : LONG {
    VN_RASTER_BW = 0,
    VN_RASTER_RGB = 1,
    VN_RASTER_RGBA = 2,
    VN_RASTER_INDEX_2 = 3,
    VN_RASTER_INDEX_4 = 4,
    VN_RASTER_INDEX_8 = 5,
    VN_RASTER_RLE_8 = 6,
    VN_RASTER_RLC_16 = 7,
    VN_RASTER_RLC_32 = 8,
    VN_RASTER_WB = 9,
};

enum VN_POLY_FILL_MODE : LONG { VN_ALTERNATE = 1, VN_WINDING = 2 };

enum VN_STORAGE_TYPE : LONG { VN_STORAGE_FILE = 0, VN_STORAGE_STREAM = 1 };

enum VN_STORAGE_SCHEME : LONG { VN_SCHEME_FILE = 0, VN_SCHEME_URL = 1 };

enum VN_REGISTRY_KEY : LONG { VN_REGISTRY_FILTERS = 0 };

// Matrix operations of a descriptor; with pre-multiplication the new operation applies
// after those already in the matrix (points are column vectors).
enum VN_MATRIX_OPERATION : LONG { VN_PRE_MULTIPLY = 0, VN_POST_MULTIPLY = 1, VN_REPLACE = 2 };

enum VN_MATRIX_TYPE : LONG { VN_MATRIX_NORMAL = 0, VN_MATRIX_INVERSE = 1 };

enum VN_RECT_TYPE : LONG { VN_RECT_SOURCE = 0, VN_RECT_DEST = 1 };

enum VN_CUBE_TYPE : LONG { VN_CUBE_SOURCE = 0, VN_CUBE_DEST = 1 };

struct RECTD {
    DOUBLE left;
    DOUBLE top;
    DOUBLE right;
    DOUBLE bottom;
};

struct CUBE {
    DOUBLE left;
    DOUBLE top;
    DOUBLE front;
    DOUBLE right;
    DOUBLE bottom;
    DOUBLE back;
};
