// Default bodies of the callback operations: opening a file and the raster operations
// fail, the path resolvers take the path as given, everything else succeeds doing nothing.
#include "dgn/parser_callback.h"

// Fails without writing the handle, so a caller has to test the result before it uses the handle.
HRESULT CParserCallbackClass::OpenFile(const char*, DgnHandle*, int) {
    return E_FAIL;
}
void CParserCallbackClass::CloseFile(DgnHandle) {}
// Returns zero and leaves the buffer as it was; overriding OpenFile alone therefore still yields
// no data.
std::uint32_t CParserCallbackClass::ReadFile(DgnHandle, void*, std::uint32_t) {
    return 0;
}
std::uint32_t CParserCallbackClass::GetFileSize(DgnHandle) {
    return 0;
}
std::uint32_t CParserCallbackClass::SeekFile(DgnHandle, std::int32_t, int) {
    return 0;
}
std::uint32_t CParserCallbackClass::TellFile(DgnHandle) {
    return 0;
}

HRESULT CParserCallbackClass::DrawPoint(DgnHandle, std::int32_t, std::int32_t) {
    return S_OK;
}
HRESULT CParserCallbackClass::DrawLine(DgnHandle, std::int32_t, std::int32_t, std::int32_t,
                                       std::int32_t) {
    return S_OK;
}
HRESULT CParserCallbackClass::Reserved8() {
    return S_OK;
}
HRESULT CParserCallbackClass::Reserved9() {
    return S_OK;
}
HRESULT CParserCallbackClass::DrawEllipse(DgnHandle, std::int32_t, std::int32_t, std::int32_t,
                                          std::int32_t, double, std::uint8_t) {
    return S_OK;
}
HRESULT CParserCallbackClass::DrawPolyPolygon(DgnHandle, const std::int32_t*, const std::int32_t*,
                                              std::int32_t) {
    return S_OK;
}
HRESULT CParserCallbackClass::DrawPolyline(DgnHandle, std::int32_t, const std::int32_t*) {
    return S_OK;
}
HRESULT CParserCallbackClass::DrawPolygon(DgnHandle, std::int32_t, const std::int32_t*) {
    return S_OK;
}
HRESULT CParserCallbackClass::DrawArc(DgnHandle, std::int32_t, std::int32_t, std::int32_t,
                                      std::int32_t, double, double, double) {
    return S_OK;
}

HRESULT CParserCallbackClass::SetLineStyle(DgnHandle, int) {
    return S_OK;
}
HRESULT CParserCallbackClass::SetLineWeight(DgnHandle, int) {
    return S_OK;
}
HRESULT CParserCallbackClass::Reserved17() {
    return S_OK;
}
HRESULT CParserCallbackClass::SetLevel(DgnHandle, int) {
    return S_OK;
}
HRESULT CParserCallbackClass::SetLineColor(DgnHandle, std::uint32_t) {
    return S_OK;
}
HRESULT CParserCallbackClass::SetFillColor(DgnHandle, std::uint32_t) {
    return S_OK;
}
HRESULT CParserCallbackClass::SetLineWidth(DgnHandle, int) {
    return S_OK;
}

HRESULT CParserCallbackClass::DrawLine3D(DgnHandle, double, double, double, double, double,
                                         double) {
    return S_OK;
}
HRESULT CParserCallbackClass::DrawPolyPolygon3D(DgnHandle, const double*, const std::int32_t*,
                                                std::int32_t) {
    return S_OK;
}
HRESULT CParserCallbackClass::DrawPolyline3D(DgnHandle, std::int32_t, const double*) {
    return S_OK;
}
HRESULT CParserCallbackClass::DrawPolygon3D(DgnHandle, std::int32_t, const double*) {
    return S_OK;
}

// Reports success but leaves the handle unwritten, so after this body the caller's variable still
// holds what it held before the call.
HRESULT CParserCallbackClass::BeginBlock(DgnHandle*, int, const char*, const char*) {
    return S_OK;
}
HRESULT CParserCallbackClass::EndBlock(DgnHandle) {
    return S_OK;
}

// DecodeRasterHeader takes this failure as no image: image.block stays 0, and
// DecodeRasterComponent then returns at once for the rows that follow.
HRESULT CParserCallbackClass::CreateRasterBlock(DgnHandle*, std::int32_t, std::int32_t, int) {
    return E_FAIL;
}
// The count DecodeRasterHeader passes is 1 << bits: 2 entries for a one-bit image, 256 for an
// eight-bit one. It ignores the result, so a failure here does not stop the image.
HRESULT CParserCallbackClass::SetRasterPalette(DgnHandle, int, const DgnColor*) {
    return E_FAIL;
}
// An override gets no row length: it follows from the width and depth given at creation, padded to
// 32 bits, so 33 one-bit pixels take 8 bytes. The parser refills the same buffer for the next row,
// so an override must copy what it wants to keep.
HRESULT CParserCallbackClass::AddRasterRow(DgnHandle, std::int32_t, const std::uint8_t*) {
    return E_FAIL;
}
// The corners arrive as left, top, right, bottom with y growing upwards: origin (100, 500) with 20
// by 10 pixels of size 2 gives 140 and 480. The parser forgets the image after this call, whatever
// the result.
HRESULT CParserCallbackClass::PlaceRasterBlock(DgnHandle, std::int32_t, std::int32_t, std::int32_t,
                                               std::int32_t) {
    return E_FAIL;
}

int CParserCallbackClass::Progress(int) {
    return 0;
}
// The output buffer is not written; the return value alone tells the caller to go on with the path
// it passed in.
int CParserCallbackClass::ResolveReferencePath(const char*, char*) {
    return DGN_PATH_USE_INPUT;
}
int CParserCallbackClass::ResolveFontPath(const char*, char*) {
    return DGN_PATH_USE_INPUT;
}
// For a raster reference the parser calls this and EndReference back to back with the same path,
// with no drawing between them.
void CParserCallbackClass::BeginReference(const char*, int, int, int, int, int) {}
void CParserCallbackClass::EndReference(const char*) {}
HRESULT CParserCallbackClass::AddTagValue(DgnHandle, const char*, const char*) {
    return S_OK;
}
HRESULT CParserCallbackClass::BeginText(DgnHandle, const char*, double, int, int) {
    return S_OK;
}
HRESULT CParserCallbackClass::EndText(DgnHandle, const char*) {
    return S_OK;
}
HRESULT CParserCallbackClass::TextPlacement(DgnHandle, const std::int32_t[8]) {
    return S_OK;
}
