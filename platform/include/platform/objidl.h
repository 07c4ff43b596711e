// Byte streams: ISequentialStream and IStream, over files and over memory. Every stream
// of the stand-in also answers IStreamTestControl, through which a test makes it read
// short, fail, or report another size, and counts its calls.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/unknown.h"

#ifndef _WIN32

union LARGE_INTEGER {
    struct {
        DWORD LowPart;
        LONG HighPart;
    } u;
    LONGLONG QuadPart;
};
union ULARGE_INTEGER {
    struct {
        DWORD LowPart;
        DWORD HighPart;
    } u;
    ULONGLONG QuadPart;
};

struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};

enum STREAM_SEEK : DWORD { STREAM_SEEK_SET = 0, STREAM_SEEK_CUR = 1, STREAM_SEEK_END = 2 };
enum STATFLAG : DWORD { STATFLAG_DEFAULT = 0, STATFLAG_NONAME = 1, STATFLAG_NOOPEN = 2 };
enum STGTY : DWORD { STGTY_STORAGE = 1, STGTY_STREAM = 2, STGTY_LOCKBYTES = 3, STGTY_PROPERTY = 4 };

// Stream modes (the subset the stand-in honours: access and create).
constexpr DWORD STGM_READ = 0x00000000;
constexpr DWORD STGM_WRITE = 0x00000001;
constexpr DWORD STGM_READWRITE = 0x00000002;
constexpr DWORD STGM_SHARE_DENY_NONE = 0x00000040;
constexpr DWORD STGM_SHARE_DENY_WRITE = 0x00000020;
constexpr DWORD STGM_SHARE_EXCLUSIVE = 0x00000010;
constexpr DWORD STGM_CREATE = 0x00001000;
constexpr DWORD STGM_FAILIFTHERE = 0x00000000;

struct STATSTG {
    LPOLESTR pwcsName; // CoTaskMemAlloc'ed unless STATFLAG_NONAME; the caller frees it
    DWORD type;
    ULARGE_INTEGER cbSize;
    FILETIME mtime;
    FILETIME ctime;
    FILETIME atime;
    DWORD grfMode;
    DWORD grfLocksSupported;
    CLSID clsid;
    DWORD grfStateBits;
    DWORD reserved;
};

VN_DEFINE_IID(ISequentialStream, 0x0C733A30, 0x2A1C, 0x11CE, 0xAD, 0xE5, 0x00, 0xAA, 0x00, 0x44,
              0x77, 0x3D);
VN_DEFINE_IID(IStream, 0x0000000C, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);
VN_DEFINE_IID(IStreamTestControl, 0x5E0C1D7A, 0x3B2F, 0x4C61, 0x9A, 0x0E, 0x71, 0xD4, 0x28, 0x6B,
              0x90, 0x13);

// Read delivers what is there and answers S_OK, also when it is fewer bytes than asked
// (none at the end). Seeking past the end is allowed; before the start it fails with
// STG_E_INVALIDFUNCTION. Writes to a read-only stream fail with STG_E_ACCESSDENIED.
struct ISequentialStream : IUnknown {
    STDMETHOD(Read)(void* pv, ULONG cb, ULONG* pcbRead) = 0;
    STDMETHOD(Write)(const void* pv, ULONG cb, ULONG* pcbWritten) = 0;

protected:
    ~ISequentialStream() = default;
};

struct IStream : ISequentialStream {
    STDMETHOD(Seek)(LARGE_INTEGER dlibMove, DWORD dwOrigin, ULARGE_INTEGER* plibNewPosition) = 0;
    STDMETHOD(SetSize)(ULARGE_INTEGER libNewSize) = 0;
    STDMETHOD(CopyTo)
    (IStream* pstm, ULARGE_INTEGER cb, ULARGE_INTEGER* pcbRead, ULARGE_INTEGER* pcbWritten) = 0;
    STDMETHOD(Commit)(DWORD grfCommitFlags) = 0;
    STDMETHOD(Revert)() = 0;
    STDMETHOD(LockRegion)(ULARGE_INTEGER libOffset, ULARGE_INTEGER cb, DWORD dwLockType) = 0;
    STDMETHOD(UnlockRegion)(ULARGE_INTEGER libOffset, ULARGE_INTEGER cb, DWORD dwLockType) = 0;
    STDMETHOD(Stat)(STATSTG* pstatstg, DWORD grfStatFlag) = 0;
    STDMETHOD(Clone)(IStream** ppstm) = 0;

protected:
    ~IStream() = default;
};

// Test controls of the stand-in's streams. Limits and failures stay set until changed.
struct StreamCounters {
    ULONG reads = 0;
    ULONG writes = 0;
    ULONG seeks = 0;
    ULONG stats = 0;
    ULONGLONG bytesRead = 0;
    ULONGLONG bytesWritten = 0;
};

struct IStreamTestControl : IUnknown {
    // Each Read delivers at most this many bytes (0: no limit).
    STDMETHOD(SetReadLimit)(ULONG maxBytesPerRead) = 0;
    // After this many more bytes have been delivered, reads deliver nothing and answer
    // `hr` (S_OK: a silent end of data). ULLONG_MAX clears it.
    STDMETHOD(SetReadFailure)(ULONGLONG afterBytes, HRESULT hr) = 0;
    // Write, Seek or Stat answer this failure (S_OK clears it).
    STDMETHOD(SetWriteFailure)(HRESULT hr) = 0;
    STDMETHOD(SetSeekFailure)(HRESULT hr) = 0;
    STDMETHOD(SetStatFailure)(HRESULT hr) = 0;
    // Stat reports this size instead of the real one (clear with ClearReportedSize).
    STDMETHOD(SetReportedSize)(ULONGLONG size) = 0;
    STDMETHOD(ClearReportedSize)() = 0;
    STDMETHOD(GetCounters)(StreamCounters* counters) = 0;
    // The whole content (a memory stream's bytes, or the file read back).
    STDMETHOD(GetContents)(std::vector<BYTE>* bytes) = 0;

protected:
    ~IStreamTestControl() = default;
};

// A growable memory stream, empty and at position 0 (only hGlobal null is supported).
using HGLOBAL = void*;
HRESULT CreateStreamOnHGlobal(HGLOBAL hGlobal, BOOL fDeleteOnRelease, IStream** ppstm);

// A stream over a file. The path is a Windows path (see platform/filesystem.h).
HRESULT SHCreateStreamOnFileW(LPCWSTR pszFile, DWORD grfMode, IStream** ppstm);
HRESULT SHCreateStreamOnFileA(LPCSTR pszFile, DWORD grfMode, IStream** ppstm);

namespace vnplat {
// A memory stream holding a copy of the bytes, at position 0, named `name` in Stat.
HRESULT CreateMemoryStream(const void* data, std::size_t size, IStream** ppstm,
                           const OLECHAR* name = nullptr);
// The test controls of a stand-in stream (null for any other object); no reference kept.
IStreamTestControl* StreamControl(IUnknown* stream);
std::vector<BYTE> StreamContents(IUnknown* stream);
long LiveStreamCount();
} // namespace vnplat

#endif // _WIN32
