// IStream over memory and over files, with the test controls of IStreamTestControl.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "com_object.h"
#include "platform/codepage.h"
#include "platform/combase.h"
#include "platform/filesystem.h"
#include "platform/objidl.h"

namespace {

// Provides IStream objects over a byte vector or a file descriptor, with switches for short reads,
// forced errors and false sizes. StreamBase keeps the position, checks arguments, applies the
// switches and counts calls, then hands explicit offsets to the Raw methods of MemoryStream or
// FileStream. The creation functions at the end build the streams, and StreamControl gets from a
// stream to its switches. This counter follows construction and destruction, so it tells how many
// streams are alive.
std::atomic<long> g_liveStreams{0};

// Position, controls and counters shared by both kinds; the subclass moves the bytes.
class StreamBase : public vnplat::detail::RefCounted<StreamBase, IStream, IStreamTestControl> {
public:
    explicit StreamBase(std::u16string name, DWORD mode) : name_(std::move(name)), mode_(mode) {
        ++g_liveStreams;
    }
    ~StreamBase() override { --g_liveStreams; }

    // IUnknown is answered through the IStream base, so each query for it gives the same address,
    // as COM identity requires. No reference is added here, and *ppv is left alone when the
    // interface is not known.
    bool Find(REFIID riid, void** ppv) {
        if (riid == IID_IUnknown || riid == IID_IStream || riid == IID_ISequentialStream)
            *ppv = static_cast<IStream*>(this);
        else if (riid == IID_IStreamTestControl)
            *ppv = static_cast<IStreamTestControl*>(this);
        else
            return false;
        return true;
    }

    // --- ISequentialStream
    HRESULT Read(void* pv, ULONG cb, ULONG* pcbRead) override {
        // Zeroed first so that a read that fails reports no bytes.
        if (pcbRead) *pcbRead = 0;
        if (!pv && cb) return STG_E_INVALIDPOINTER;
        ++counters_.reads;
        // The threshold is compared with the bytes read over the stream's whole life, not in this
        // call.
        if (readFailAfter_ != ULLONG_MAX && counters_.bytesRead >= readFailAfter_)
            return readFailHr_;
        ULONGLONG want = cb;
        if (readLimit_ && want > readLimit_) want = readLimit_;
        // Cuts the read so that it ends exactly at the threshold. With failure set after 10 bytes,
        // reads of 8 give 8, then 2, then the error.
        if (readFailAfter_ != ULLONG_MAX && want > readFailAfter_ - counters_.bytesRead)
            want = readFailAfter_ - counters_.bytesRead;
        ULONG got = 0;
        const HRESULT hr = RawRead(position_, pv, static_cast<ULONG>(want), &got);
        if (FAILED(hr)) return hr;
        position_ += got;
        counters_.bytesRead += got;
        if (pcbRead) *pcbRead = got;
        // Reading at the end of the data is a success with 0 bytes, which is how callers notice
        // the end.
        return S_OK;
    }
    HRESULT Write(const void* pv, ULONG cb, ULONG* pcbWritten) override {
        if (pcbWritten) *pcbWritten = 0;
        if (!pv && cb) return STG_E_INVALIDPOINTER;
        // Counted before the checks below, so writes refused by them also show in the counters.
        ++counters_.writes;
        if (FAILED(writeFailHr_)) return writeFailHr_;
        // The low two bits of the mode hold the access kind, and STGM_READ is 0 there, so it has
        // to be compared after masking and not tested as a flag.
        if ((mode_ & 3) == STGM_READ) return STG_E_ACCESSDENIED;
        // Keeps position_ + cb from wrapping around to a small offset.
        if (position_ > ULLONG_MAX - cb) return STG_E_MEDIUMFULL;
        const HRESULT hr = RawWrite(position_, pv, cb);
        if (FAILED(hr)) return hr;
        position_ += cb;
        counters_.bytesWritten += cb;
        if (pcbWritten) *pcbWritten = cb;
        return S_OK;
    }

    // --- IStream
    HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPos) override {
        // The new position is worked out and checked in full before it is stored, so a failed seek
        // leaves the old one. In a stream of 10 bytes, -4 from the end gives 6 and -11 is refused.
        // A position past the end is allowed.
        ++counters_.seeks;
        if (FAILED(seekFailHr_)) return seekFailHr_;
        long long base = 0;
        if (origin == STREAM_SEEK_CUR)
            base = static_cast<long long>(position_);
        else if (origin == STREAM_SEEK_END)
            base = static_cast<long long>(RawSize());
        else if (origin != STREAM_SEEK_SET)
            return STG_E_INVALIDFUNCTION;
        const long long delta = move.QuadPart;
        // Tests the sum by subtracting from the limits, because overflow in the signed addition
        // itself would be undefined behaviour.
        if ((delta < 0 && base < LLONG_MIN - delta) || (delta > 0 && base > LLONG_MAX - delta))
            return STG_E_INVALIDFUNCTION;
        if (base + delta < 0) return STG_E_INVALIDFUNCTION;
        position_ = static_cast<ULONGLONG>(base + delta);
        if (newPos) newPos->QuadPart = position_;
        return S_OK;
    }
    // Changes the length only. The position stays where it was, even if it now lies past the end.
    HRESULT SetSize(ULARGE_INTEGER size) override {
        if ((mode_ & 3) == STGM_READ) return STG_E_ACCESSDENIED;
        return RawSetSize(size.QuadPart);
    }
    HRESULT CopyTo(IStream* pstm, ULARGE_INTEGER cb, ULARGE_INTEGER* pcbRead,
                   ULARGE_INTEGER* pcbWritten) override {
        if (!pstm) return STG_E_INVALIDPOINTER;
        ULONGLONG total = 0, written = 0;
        BYTE buf[4096];
        HRESULT hr = S_OK;
        // Goes through Read and Write, so limits, forced errors and counters apply to a copy as
        // well. Asking for 10000 bytes takes reads of 4096, 4096 and 1808 when nothing shortens
        // them.
        while (total < cb.QuadPart) {
            const ULONG want = static_cast<ULONG>(
                cb.QuadPart - total < sizeof buf ? cb.QuadPart - total : sizeof buf);
            ULONG got = 0, put = 0;
            hr = Read(buf, want, &got);
            // A short read does not end the copy; only an error or 0 bytes does. Reaching the end
            // of the source early is therefore a success with a smaller total.
            if (FAILED(hr) || got == 0) break;
            total += got;
            hr = pstm->Write(buf, got, &put);
            written += put;
            if (FAILED(hr)) break;
        }
        // Written on failure too, so the caller can see how far the copy got. After a failed
        // write, the bytes read can exceed those written.
        if (pcbRead) pcbRead->QuadPart = total;
        if (pcbWritten) pcbWritten->QuadPart = written;
        return FAILED(hr) ? hr : S_OK;
    }
    HRESULT Commit(DWORD) override { return S_OK; }
    HRESULT Revert() override { return S_OK; }
    HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
        return STG_E_INVALIDFUNCTION;
    }
    HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
        return STG_E_INVALIDFUNCTION;
    }
    HRESULT Stat(STATSTG* st, DWORD flag) override {
        if (!st) return STG_E_INVALIDPOINTER;
        ++counters_.stats;
        if (FAILED(statFailHr_)) return statFailHr_;
        std::memset(st, 0, sizeof *st);
        st->type = STGTY_STREAM;
        // Only Stat shows the substitute size. Seeking from the end still uses the real one.
        st->cbSize.QuadPart = hasReportedSize_ ? reportedSize_ : RawSize();
        st->grfMode = mode_;
        if (!(flag & STATFLAG_NONAME)) {
            // One unit more for the terminator. The name is allocated with CoTaskMemAlloc, and the
            // caller frees it with CoTaskMemFree; STATFLAG_NONAME avoids that.
            const std::size_t bytes = (name_.size() + 1) * sizeof(OLECHAR);
            st->pwcsName = static_cast<LPOLESTR>(CoTaskMemAlloc(bytes));
            if (!st->pwcsName) return E_OUTOFMEMORY;
            std::memcpy(st->pwcsName, name_.c_str(), bytes);
        }
        return S_OK;
    }
    HRESULT Clone(IStream** ppstm) override {
        if (ppstm) *ppstm = nullptr;
        return E_NOTIMPL;
    }

    // --- IStreamTestControl
    HRESULT SetReadLimit(ULONG maxBytesPerRead) override {
        readLimit_ = maxBytesPerRead;
        return S_OK;
    }
    HRESULT SetReadFailure(ULONGLONG afterBytes, HRESULT hr) override {
        // Counts from the bytes read so far, so 0 makes the next read fail. ULLONG_MAX switches
        // the failure off.
        readFailAfter_ = afterBytes == ULLONG_MAX ? ULLONG_MAX : counters_.bytesRead + afterBytes;
        readFailHr_ = hr;
        return S_OK;
    }
    HRESULT SetWriteFailure(HRESULT hr) override {
        // The error stays in force for later writes. A success code such as S_OK switches it off,
        // as Write tests with FAILED; the seek and stat switches work alike.
        writeFailHr_ = hr;
        return S_OK;
    }
    HRESULT SetSeekFailure(HRESULT hr) override {
        seekFailHr_ = hr;
        return S_OK;
    }
    HRESULT SetStatFailure(HRESULT hr) override {
        statFailHr_ = hr;
        return S_OK;
    }
    HRESULT SetReportedSize(ULONGLONG size) override {
        // A separate flag is needed because 0 is itself a size that can be reported.
        hasReportedSize_ = true;
        reportedSize_ = size;
        return S_OK;
    }
    HRESULT ClearReportedSize() override {
        hasReportedSize_ = false;
        return S_OK;
    }
    HRESULT GetCounters(StreamCounters* counters) override {
        if (!counters) return E_POINTER;
        *counters = counters_;
        return S_OK;
    }
    // Returns the stored bytes whatever the position, and neither the counters nor the forced read
    // errors come into play.
    HRESULT GetContents(std::vector<BYTE>* bytes) override {
        if (!bytes) return E_POINTER;
        return RawContents(bytes);
    }

    // Both streams allow at most this size: a guard against runaway writes.
    static constexpr ULONGLONG kMaxSize = 1ull << 40;

protected:
    // The Raw methods take an explicit offset and must not touch position_, which the base moves
    // after a success. Read passes got as 0, so an implementation may leave it unset at the end of
    // the data.
    virtual HRESULT RawRead(ULONGLONG pos, void* pv, ULONG cb, ULONG* got) = 0;
    virtual HRESULT RawWrite(ULONGLONG pos, const void* pv, ULONG cb) = 0;
    virtual ULONGLONG RawSize() = 0;
    virtual HRESULT RawSetSize(ULONGLONG size) = 0;
    virtual HRESULT RawContents(std::vector<BYTE>* bytes) = 0;

private:
    std::u16string name_;
    DWORD mode_;
    ULONGLONG position_ = 0;
    ULONG readLimit_ = 0;
    // ULLONG_MAX marks the failure as off; other values are an absolute count of bytes read.
    ULONGLONG readFailAfter_ = ULLONG_MAX;
    HRESULT readFailHr_ = S_OK;
    HRESULT writeFailHr_ = S_OK;
    HRESULT seekFailHr_ = S_OK;
    HRESULT statFailHr_ = S_OK;
    bool hasReportedSize_ = false;
    ULONGLONG reportedSize_ = 0;
    StreamCounters counters_;
};

// Works on its own vector, opened for reading and writing, so it does not depend on the memory it
// was created from.
class MemoryStream final : public StreamBase {
public:
    MemoryStream(std::u16string name, std::vector<BYTE> bytes)
        : StreamBase(std::move(name), STGM_READWRITE), bytes_(std::move(bytes)) {}

protected:
    HRESULT RawRead(ULONGLONG pos, void* pv, ULONG cb, ULONG* got) override {
        if (pos >= bytes_.size()) return S_OK;
        const ULONGLONG left = bytes_.size() - pos;
        *got = static_cast<ULONG>(left < cb ? left : cb);
        if (*got) std::memcpy(pv, bytes_.data() + pos, *got);
        return S_OK;
    }
    HRESULT RawWrite(ULONGLONG pos, const void* pv, ULONG cb) override {
        // Compares by subtraction, so pos + cb cannot overflow before the limit has been checked.
        if (pos > kMaxSize || cb > kMaxSize - pos) return STG_E_MEDIUMFULL;
        try {
            // Grows the vector only when the write passes its end, and resize fills the gap with
            // zeros: writing 2 bytes at 6 into 4 bytes gives a size of 8 with bytes 4 and 5 zero.
            if (pos + cb > bytes_.size()) bytes_.resize(static_cast<std::size_t>(pos + cb));
        } catch (...) {
            return STG_E_MEDIUMFULL;
        }
        if (cb) std::memcpy(bytes_.data() + pos, pv, cb);
        return S_OK;
    }
    ULONGLONG RawSize() override { return bytes_.size(); }
    // Growing adds zero bytes and shrinking drops the tail. A failed allocation is reported as a
    // full medium, as in RawWrite.
    HRESULT RawSetSize(ULONGLONG size) override {
        if (size > kMaxSize) return STG_E_MEDIUMFULL;
        try {
            bytes_.resize(static_cast<std::size_t>(size));
        } catch (...) {
            return STG_E_MEDIUMFULL;
        }
        return S_OK;
    }
    HRESULT RawContents(std::vector<BYTE>* bytes) override {
        *bytes = bytes_;
        return S_OK;
    }

private:
    std::vector<BYTE> bytes_;
};

// Owns the descriptor from construction on and closes it when destroyed. It uses pread and pwrite,
// which ignore the kernel's file offset, so position_ in the base is the only position.
class FileStream final : public StreamBase {
public:
    FileStream(std::u16string name, DWORD mode, int fd)
        : StreamBase(std::move(name), mode), fd_(fd) {}
    ~FileStream() override { ::close(fd_); }

protected:
    HRESULT RawRead(ULONGLONG pos, void* pv, ULONG cb, ULONG* got) override {
        ULONG total = 0;
        while (total < cb) {
            const ssize_t n = ::pread(fd_, static_cast<BYTE*>(pv) + total, cb - total,
                                      static_cast<off_t>(pos + total));
            if (n < 0) return total ? S_OK : STG_E_READFAULT;
            // pread may return fewer bytes than asked before the end of the file, so only 0 ends
            // the loop.
            if (n == 0) break;
            total += static_cast<ULONG>(n);
        }
        *got = total;
        return S_OK;
    }
    HRESULT RawWrite(ULONGLONG pos, const void* pv, ULONG cb) override {
        if (pos > kMaxSize || cb > kMaxSize - pos) return STG_E_MEDIUMFULL;
        ULONG total = 0;
        // pwrite may accept only part of the data, so the loop goes on from where it stopped until
        // all bytes are written.
        while (total < cb) {
            const ssize_t n = ::pwrite(fd_, static_cast<const BYTE*>(pv) + total, cb - total,
                                       static_cast<off_t>(pos + total));
            if (n <= 0) return STG_E_WRITEFAULT;
            total += static_cast<ULONG>(n);
        }
        return S_OK;
    }
    // Asks the system on each call, so a change made to the file from outside is seen. A failed
    // fstat counts as size 0.
    ULONGLONG RawSize() override {
        struct stat st;
        return ::fstat(fd_, &st) == 0 ? static_cast<ULONGLONG>(st.st_size) : 0;
    }
    HRESULT RawSetSize(ULONGLONG size) override {
        if (size > kMaxSize) return STG_E_MEDIUMFULL;
        return ::ftruncate(fd_, static_cast<off_t>(size)) == 0 ? S_OK : STG_E_WRITEFAULT;
    }
    // Reads from offset 0 through RawRead, which leaves the stream's position alone.
    HRESULT RawContents(std::vector<BYTE>* bytes) override {
        try {
            bytes->assign(static_cast<std::size_t>(RawSize()), 0);
        } catch (...) {
            return E_OUTOFMEMORY;
        }
        ULONG got = 0;
        return bytes->empty() ? S_OK
                              : RawRead(0, bytes->data(), static_cast<ULONG>(bytes->size()), &got);
    }

private:
    int fd_;
};

} // namespace

// Copies the bytes, so the caller may free or change its buffer afterwards. Null data is accepted
// with size 0 and gives an empty stream, and a null name becomes an empty one.
HRESULT vnplat::CreateMemoryStream(const void* data, std::size_t size, IStream** ppstm,
                                   const OLECHAR* name) {
    if (!ppstm) return E_POINTER;
    *ppstm = nullptr;
    if (size && !data) return E_INVALIDARG;
    try {
        const auto* p = static_cast<const BYTE*>(data);
        std::vector<BYTE> bytes(p, p + size);
        *ppstm = new MemoryStream(name ? name : u"", std::move(bytes));
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

// Only a null handle is supported, which gives an empty stream that grows as it is written. The
// delete-on-release argument is not used.
HRESULT CreateStreamOnHGlobal(HGLOBAL hGlobal, BOOL, IStream** ppstm) {
    if (hGlobal) return E_INVALIDARG;
    return vnplat::CreateMemoryStream(nullptr, 0, ppstm);
}

HRESULT SHCreateStreamOnFileW(LPCWSTR pszFile, DWORD grfMode, IStream** ppstm) {
    try {
        if (!ppstm) return E_POINTER;
        *ppstm = nullptr;
        if (!pszFile) return E_INVALIDARG;
        const std::string native = vnplat::NativePathFromWide(pszFile);
        if (native.empty()) return STG_E_FILENOTFOUND;
        int flags = O_CLOEXEC;
        switch (grfMode & 3) {
        case STGM_WRITE:
            flags |= O_WRONLY;
            break;
        case STGM_READWRITE:
            flags |= O_RDWR;
            break;
        default:
            flags |= O_RDONLY;
            break;
        }
        // Creating also empties a file that already exists, so its old contents are gone once the
        // open succeeds.
        if (grfMode & STGM_CREATE) flags |= O_CREAT | O_TRUNC;
        struct stat st;
        // Tested before the open so that a directory gives access denied in each mode; opening one
        // for writing would fail with an error that the mapping below reports as not found.
        if (::stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return STG_E_ACCESSDENIED;
        // A file read is opened without waiting, and only a regular file becomes a stream:
        // a named pipe or a device that a design names as its reference would block the
        // read (Windows has no such files; its pipes and devices do not wait on opening).
        const bool reading = (grfMode & 3) == STGM_READ;
        // The permission bits matter only when O_CREAT makes a new file, and the process umask
        // still reduces them.
        const int fd = ::open(native.c_str(), reading ? flags | O_NONBLOCK : flags, 0644);
        // Only EACCES is told apart. The other open errors all come back as file not found.
        if (fd < 0) return errno == EACCES ? STG_E_ACCESSDENIED : STG_E_FILENOTFOUND;
        // The type is checked on the open descriptor, so the file tested is the file that will be
        // read. Then O_NONBLOCK is taken off again and later reads behave in the ordinary way.
        if (reading && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
                        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)) {
            ::close(fd);
            return STG_E_ACCESSDENIED;
        }
        // The descriptor belongs to the stream once it is constructed. Until then a failure has to
        // close it here.
        try {
            *ppstm = new FileStream(pszFile, grfMode, fd);
        } catch (...) {
            ::close(fd);
            return E_OUTOFMEMORY;
        }
        return S_OK;
    } catch (...) {
        SetLastError(static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
        return E_OUTOFMEMORY;
    }
}

HRESULT SHCreateStreamOnFileA(LPCSTR pszFile, DWORD grfMode, IStream** ppstm) {
    try {
        if (!pszFile) {
            // The output is cleared here as well, because this path returns before the wide
            // version could do it.
            if (ppstm) *ppstm = nullptr;
            return E_INVALIDARG;
        }
        // The converted string is a temporary that lives until the call returns, which is long
        // enough because FileStream keeps its own copy of the name.
        return SHCreateStreamOnFileW(vnplat::AnsiToWide(pszFile).c_str(), grfMode, ppstm);
    } catch (...) {
        SetLastError(static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
        return E_OUTOFMEMORY;
    }
}

// Returns null for a null object and for one that does not offer the control interface.
IStreamTestControl* vnplat::StreamControl(IUnknown* stream) {
    if (!stream) return nullptr;
    IStreamTestControl* control = nullptr;
    if (FAILED(stream->QueryInterface(IID_IStreamTestControl, reinterpret_cast<void**>(&control))))
        return nullptr;
    control->Release(); // the stream holds it; valid while the caller holds the stream
    return control;
}

// An empty result can mean an empty stream, a null pointer or an object without the control
// interface; callers that must tell them apart should use StreamControl.
std::vector<BYTE> vnplat::StreamContents(IUnknown* stream) {
    std::vector<BYTE> bytes;
    if (IStreamTestControl* control = StreamControl(stream)) control->GetContents(&bytes);
    return bytes;
}

long vnplat::LiveStreamCount() {
    return g_liveStreams.load();
}
