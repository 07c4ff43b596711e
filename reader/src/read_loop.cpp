// The design header check and the master read pass.
#include "dgn_parser.h"

HRESULT CDgnParser::CheckDesignFile(DgnHandle) { return E_NOTIMPL; }

HRESULT CDgnParser::ParseDesignFile(DgnHandle, const DgnView*) { return E_NOTIMPL; }
