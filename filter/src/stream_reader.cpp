/*
 * Reads bytes from a COM stream, either directly or through a read-ahead buffer, as chosen at
 * opening. Open gets the stream from a host data object bound to a path and OpenOnStream takes the
 * caller's; both run Reset first, so nothing of an earlier stream remains. In buffered mode the
 * stream stands ahead of readPosition by the unread bytes, bufferFill - bufferPos, which Read uses
 * up and Seek has to allow for. Stream failures while reading show as short counts, not as error
 * codes.
 */
#include "stream_reader.h"

#include <algorithm>
#include <cstring>

void CStreamReader::Reset(int buffered) {
    dataObject.Release();
    dataStream.Release();
    readPosition = 0;
    bufferPos = 0;
    bufferFill = 0;
    bufferedMode = buffered != 0 ? 1 : 0;
}

HRESULT CStreamReader::Open(const char* path, int buffered) {
    Reset(buffered);
    if (path == nullptr) return E_POINTER;
    CComPtr<IVnDataObject> data;
    if (FAILED(data.CoCreateInstance(OLESTR("KavEngine.VnDataObject")))) return E_FAIL;
    CComBSTR name(path);
    if (!name) return E_OUTOFMEMORY;
    if (FAILED(data->BindToStorage(name, VARIANT_FALSE))) return E_FAIL;
    CComPtr<IUnknown> storage;
    data->get_Storage(&storage);
    CComQIPtr<IStream> stream(storage);
    if (!stream) return E_FAIL;
    // The members are set only once every step has worked; after an earlier return there is no
    // stream and Read delivers 0.
    dataObject = data;
    dataStream = stream;
    return S_OK;
}

HRESULT CStreamReader::OpenOnStream(IStream* stream, int buffered) {
    Reset(buffered);
    if (stream == nullptr) return E_POINTER;
    dataStream = stream;
    return S_OK;
}

void CStreamReader::Close() {
    dataObject.Release();
}

std::uint32_t CStreamReader::StreamRead(void* destination, std::uint32_t count) {
    if (!dataStream || count == 0) return 0;
    ULONG got = 0;
    if (FAILED(dataStream->Read(destination, count, &got))) return 0;
    return std::min<std::uint32_t>(got, count); // a stream claiming more is not believed
}

bool CStreamReader::Refill() {
    bufferPos = 0;
    bufferFill = StreamRead(readBuffer, kBufferSize);
    return bufferFill > 0;
}

std::uint32_t CStreamReader::Read(void* destination, std::uint32_t count) {
    if (destination == nullptr) return 0;
    if (!bufferedMode) {
        const std::uint32_t got = StreamRead(destination, count);
        readPosition += got;
        return got;
    }
    auto* out = static_cast<std::uint8_t*>(destination);
    std::uint32_t delivered = 0;
    while (delivered < count) {
        // Refilled only when used up, so no unread byte is lost: with 10 bytes left and 30 wanted,
        // the loop takes 10, refills and takes up to 20 more.
        if (bufferPos == bufferFill && !Refill()) break;
        const std::uint32_t take = std::min(count - delivered, bufferFill - bufferPos);
        std::memcpy(out + delivered, readBuffer + bufferPos, take);
        bufferPos += take;
        delivered += take;
    }
    readPosition += delivered;
    return delivered;
}

std::uint32_t CStreamReader::Seek(std::int32_t offset, int origin) {
    if (!dataStream) return readPosition;
    LARGE_INTEGER move;
    DWORD streamOrigin = STREAM_SEEK_SET;
    // With readPosition 100 and 400 bytes unread the stream stands at 500, so an offset of 20
    // moves it by 20 - 400 = -380, to 120. Unbuffered, both counters are 0 and the offset goes
    // through as it is.
    if (origin == 1) {
        // The bytes read ahead are given back: the stream stands that far beyond Tell().
        move.QuadPart = static_cast<LONGLONG>(offset) - (bufferFill - bufferPos);
        streamOrigin = STREAM_SEEK_CUR;
    } else if (origin == 2) {
        move.QuadPart = offset;
        streamOrigin = STREAM_SEEK_END;
    } else {
        if (offset < 0) return readPosition;
        move.QuadPart = offset;
    }
    ULARGE_INTEGER moved;
    moved.QuadPart = 0;
    // Position and buffer change only after the stream has moved, so a failed seek leaves all
    // three in step.
    if (FAILED(dataStream->Seek(move, streamOrigin, &moved))) return readPosition;

    if (streamOrigin == STREAM_SEEK_CUR)
        readPosition += static_cast<std::uint32_t>(offset);
    else if (streamOrigin == STREAM_SEEK_END)
        readPosition = moved.u.LowPart;
    else
        readPosition = static_cast<std::uint32_t>(offset);
    // Emptied even when the target lies within the buffer, so the next Read starts from the
    // stream's new place.
    bufferPos = 0;
    bufferFill = 0;
    return moved.u.LowPart;
}

std::uint32_t CStreamReader::Size() {
    if (!dataStream) return 0;
    STATSTG stat;
    std::memset(&stat, 0, sizeof stat);
    if (FAILED(dataStream->Stat(&stat, STATFLAG_NONAME))) return 0;
    if (stat.pwcsName != nullptr) CoTaskMemFree(stat.pwcsName); // a stream that named it anyway
    return stat.cbSize.u.LowPart;
}
