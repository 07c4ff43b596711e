// Win32 error codes (the registry answers them; GetLastError holds the last one).
#pragma once

#include "platform/types.h"

#ifndef _WIN32

// Win32 status codes as plain LONG values with zero for success. Failures are positive, so
// SUCCEEDED would accept them; convert first with HRESULT_FROM_WIN32, which turns 5 into
// 0x80070005, the value of E_ACCESSDENIED.
constexpr LONG ERROR_SUCCESS = 0;
constexpr LONG ERROR_FILE_NOT_FOUND = 2;
constexpr LONG ERROR_PATH_NOT_FOUND = 3;
constexpr LONG ERROR_ACCESS_DENIED = 5;
constexpr LONG ERROR_INVALID_HANDLE = 6;
constexpr LONG ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr LONG ERROR_INVALID_PARAMETER = 87;
constexpr LONG ERROR_INSUFFICIENT_BUFFER = 122;
constexpr LONG ERROR_MOD_NOT_FOUND = 126;
constexpr LONG ERROR_PROC_NOT_FOUND = 127;
constexpr LONG ERROR_MORE_DATA = 234;
constexpr LONG ERROR_NO_MORE_ITEMS = 259;
constexpr LONG ERROR_KEY_DELETED = 1018;
constexpr LONG ERROR_NO_UNICODE_TRANSLATION = 1113;
constexpr LONG ERROR_BADKEY = 1010;
constexpr LONG ERROR_RESOURCE_NAME_NOT_FOUND = 1814;

// Read it right after the failing call, since a later call may overwrite the code.
DWORD GetLastError();
void SetLastError(DWORD dwErrCode);

#endif // _WIN32
