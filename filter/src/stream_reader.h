// CStreamReader: the reader of one host stream behind a file handle of the callback, with
// an optional 4,096-byte read-ahead buffer.
//
// The logical position (Tell) is the offset of the next byte Read delivers. Buffered, the
// stream itself stands (bufferFill - bufferPos) bytes further on; unbuffered, nothing is
// held back. A reader opened over a stream that does not stand at its start counts its
// position from where the stream stood, until the first seek.
//
// Reads report no error: a stream that fails delivers nothing, and one that delivers
// fewer bytes than asked while answering S_OK has reached its end. Every count, position
// and record the stream hands back is initialised before the call and bounded after it.
#pragma once

#include <cstdint>

#include "host/vn_interfaces.h"
#include "platform/atl/atlbase.h"

class CStreamReader {
public:
    static constexpr std::uint32_t kBufferSize = 4096;

    CStreamReader() = default;
    CStreamReader(const CStreamReader&) = delete;
    CStreamReader& operator=(const CStreamReader&) = delete;

    // Binds a new host data object to the path (8-bit text in the ANSI code page) and reads
    // through its stream. Buffered when `buffered` is non-zero.
    HRESULT Open(const char* path, int buffered);
    // Reads through a stream the caller already holds (the document's own stream).
    HRESULT OpenOnStream(IStream* stream, int buffered);
    // Lets go of the data object; the stream is released with the reader.
    void Close();

    // Bytes delivered into `destination`: fewer than `count` only at the end of the stream.
    std::uint32_t Read(void* destination, std::uint32_t count);
    std::uint32_t Tell() const { return readPosition; }
    // Origin 0 from the start, 1 from the logical position, 2 from the end; any other value
    // counts as 0. Answers the low 32 bits of the stream's new position. A negative offset
    // from the start, or a seek the stream refuses, changes nothing and answers Tell().
    std::uint32_t Seek(std::int32_t offset, int origin);
    // The low 32 bits of the stream's size; 0 when the stream cannot report it.
    std::uint32_t Size();

    bool IsBuffered() const { return bufferedMode != 0; }

private:
    void Reset(int buffered);
    // Reads the next piece of the stream into the buffer; false at the end.
    bool Refill();
    // One stream read of at most `count` bytes: the bytes delivered, 0 on failure.
    std::uint32_t StreamRead(void* destination, std::uint32_t count);

    std::uint32_t readPosition = 0;
    CComPtr<IVnDataObject> dataObject;
    CComPtr<IStream> dataStream;
    std::uint8_t readBuffer[kBufferSize] = {};
    std::uint32_t bufferPos = 0;
    std::uint32_t bufferFill = 0;
    std::int32_t bufferedMode = 0;
};
