// Win32 system services the module calls: modules and their resources (file name,
// version, registration scripts, strings), paths and file existence, UUID text and the
// DLL entry constants. Paths go through the file-system boundary of platform/filesystem.h.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "platform/guid.h"
#include "platform/winerror.h"

#ifdef _WIN32

// The module the calling code belongs to: its image, as the loader placed it.
extern "C" IMAGE_DOS_HEADER __ImageBase;
inline HMODULE VnThisModule() {
    return reinterpret_cast<HMODULE>(&__ImageBase);
}

#else

// --- Modules. A module is named by the load address of its shared object (or of the
// executable); VnThisModule() gives the module the calling code belongs to.
namespace vnplat {
HMODULE ModuleFromAddress(const void* address);
} // namespace vnplat

static inline HMODULE VnThisModule() {
    static const char anchor = 0;
    return vnplat::ModuleFromAddress(&anchor);
}

constexpr DWORD DLL_PROCESS_DETACH = 0;
constexpr DWORD DLL_PROCESS_ATTACH = 1;
constexpr DWORD DLL_THREAD_ATTACH = 2;
constexpr DWORD DLL_THREAD_DETACH = 3;
inline BOOL DisableThreadLibraryCalls(HMODULE) {
    return TRUE;
}

constexpr DWORD MAX_PATH = 260;

// The module's path (null: the executable). Truncates to nSize - 1 characters and
// answers nSize with ERROR_INSUFFICIENT_BUFFER when the buffer is too small.
DWORD GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize);
DWORD GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize);

// Loading a module by its path: each load counts, and the module is unloaded when every
// load has been freed (its initialisation and termination run its entry point). The
// handle is the module's instance, as its own code names it. A missing module gives null
// with ERROR_MOD_NOT_FOUND, a missing export null with ERROR_PROC_NOT_FOUND.
using FARPROC = INT_PTR (*)();
HMODULE LoadLibraryW(LPCWSTR lpLibFileName);
HMODULE LoadLibraryA(LPCSTR lpLibFileName);
FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName);
BOOL FreeLibrary(HMODULE hLibModule);

namespace vnplat {
// What the platform's registration tool does with an in-process server: loads the
// module, calls its DllRegisterServer (DllUnregisterServer when unregistering) and frees
// it again. The entry point's result, or HRESULT_FROM_WIN32 of the load's error.
HRESULT RegisterServerModule(LPCWSTR modulePath, BOOL unregister = FALSE);
} // namespace vnplat

// --- Resources, added by the module that owns them (see vnplat::AddResource).
struct HRSRC__;
using HRSRC = HRSRC__*;
using HGLOBAL = void*;

template <class T> constexpr bool IS_INTRESOURCE(T r) {
    return (reinterpret_cast<ULONG_PTR>(r) >> 16) == 0;
}
#define MAKEINTRESOURCEA(i) (reinterpret_cast<LPSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(i))))
#define MAKEINTRESOURCEW(i) (reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(i))))
#define MAKEINTRESOURCE MAKEINTRESOURCEA

constexpr WORD RT_DIALOG_ID = 5;
constexpr WORD RT_STRING_ID = 6;
constexpr WORD RT_VERSION_ID = 16;
#define RT_DIALOG MAKEINTRESOURCEA(RT_DIALOG_ID)
#define RT_STRING MAKEINTRESOURCEA(RT_STRING_ID)
#define RT_VERSION MAKEINTRESOURCEA(RT_VERSION_ID)

HRSRC FindResourceA(HMODULE hModule, LPCSTR lpName, LPCSTR lpType);
HRSRC FindResourceW(HMODULE hModule, LPCWSTR lpName, LPCWSTR lpType);
HGLOBAL LoadResource(HMODULE hModule, HRSRC hResInfo);
void* LockResource(HGLOBAL hResData);
DWORD SizeofResource(HMODULE hModule, HRSRC hResInfo);
// String-table entries (added with vnplat::AddStringResource). Answers the characters
// copied without the null; 0 when there is no such string.
int LoadStringW(HINSTANCE hInstance, UINT uID, LPWSTR lpBuffer, int cchBufferMax);
int LoadStringA(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer, int cchBufferMax);

// --- Version resource
struct VS_FIXEDFILEINFO {
    DWORD dwSignature; // 0xFEEF04BD
    DWORD dwStrucVersion;
    DWORD dwFileVersionMS;
    DWORD dwFileVersionLS;
    DWORD dwProductVersionMS;
    DWORD dwProductVersionLS;
    DWORD dwFileFlagsMask;
    DWORD dwFileFlags;
    DWORD dwFileOS;
    DWORD dwFileType;
    DWORD dwFileSubtype;
    DWORD dwFileDateMS;
    DWORD dwFileDateLS;
};
constexpr DWORD VS_FFI_SIGNATURE = 0xFEEF04BD;
#define HIWORD(l) (static_cast<WORD>((static_cast<DWORD>(l) >> 16) & 0xFFFF))
#define LOWORD(l) (static_cast<WORD>(static_cast<DWORD>(l) & 0xFFFF))

// The version resource of a module loaded in this process, found by its file name.
DWORD GetFileVersionInfoSizeW(LPCWSTR lptstrFilename, DWORD* lpdwHandle);
DWORD GetFileVersionInfoSizeA(LPCSTR lptstrFilename, DWORD* lpdwHandle);
BOOL GetFileVersionInfoW(LPCWSTR lptstrFilename, DWORD dwHandle, DWORD dwLen, void* lpData);
BOOL GetFileVersionInfoA(LPCSTR lptstrFilename, DWORD dwHandle, DWORD dwLen, void* lpData);
// Only the root block "\" (the VS_FIXEDFILEINFO) is held.
BOOL VerQueryValueW(const void* pBlock, LPCWSTR lpSubBlock, void** lplpBuffer, UINT* puLen);
BOOL VerQueryValueA(const void* pBlock, LPCSTR lpSubBlock, void** lplpBuffer, UINT* puLen);

namespace vnplat {
// Resource types are MAKEINTRESOURCE values or names ("REGISTRY", "TYPELIB"); ids are
// numbers. Adding the same resource again replaces it.
bool AddResource(HMODULE module, LPCSTR type, UINT id, const void* data, std::size_t size);
bool AddStringResource(HMODULE module, UINT id, const char16_t* text);
bool AddVersionResource(HMODULE module, WORD major, WORD minor, WORD build, WORD revision);
// Every resource of the module, dialog templates included.
void RemoveModuleResources(HMODULE module);
} // namespace vnplat

// --- Paths and files
// Makes the path absolute against the current folder and removes "." and ".."; the
// result uses backslashes. Answers its length, or the size needed (with the null) when
// the buffer is too small.
DWORD GetFullPathNameA(LPCSTR lpFileName, DWORD nBufferLength, LPSTR lpBuffer, LPSTR* lpFilePart);
DWORD GetFullPathNameW(LPCWSTR lpFileName, DWORD nBufferLength, LPWSTR lpBuffer,
                       LPWSTR* lpFilePart);
DWORD GetCurrentDirectoryA(DWORD nBufferLength, LPSTR lpBuffer);

constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;
constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x01;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x20;
DWORD GetFileAttributesA(LPCSTR lpFileName);
DWORD GetFileAttributesW(LPCWSTR lpFileName);
BOOL PathFileExistsA(LPCSTR pszPath);
BOOL PathFileExistsW(LPCWSTR pszPath);

// Splits a path into drive, folder (with its trailing separator), name and extension;
// either separator counts. Null outputs are skipped.
constexpr int _MAX_DRIVE = 3;
constexpr int _MAX_DIR = 256;
constexpr int _MAX_FNAME = 256;
constexpr int _MAX_EXT = 256;
void _splitpath(const char* path, char* drive, char* dir, char* fname, char* ext);

// Whether the file can be reached in a mode (0 exists, 2 write, 4 read, 6 both): 0, or -1
// when it cannot. Nothing is opened.
int _access(const char* path, int mode);
int _waccess(const OLECHAR* path, int mode);

// fopen through the file-system boundary; the sharing flag is accepted and ignored.
constexpr int _SH_DENYRW = 0x10;
constexpr int _SH_DENYWR = 0x20;
constexpr int _SH_DENYRD = 0x30;
constexpr int _SH_DENYNO = 0x40;
std::FILE* _fsopen(const char* filename, const char* mode, int shflag);

// --- UUID text: 36 lower-case hexadecimal characters, no braces.
using RPC_STATUS = LONG;
using RPC_CSTR = unsigned char*;
using RPC_WSTR = unsigned short*;
constexpr RPC_STATUS RPC_S_OK = 0;
constexpr RPC_STATUS RPC_S_OUT_OF_MEMORY = 14;
constexpr RPC_STATUS RPC_S_INVALID_STRING_UUID = 1705;
RPC_STATUS UuidToStringA(const UUID* Uuid, RPC_CSTR* StringUuid);
RPC_STATUS RpcStringFreeA(RPC_CSTR* String);
RPC_STATUS UuidFromStringA(RPC_CSTR StringUuid, UUID* Uuid);

#endif // _WIN32
