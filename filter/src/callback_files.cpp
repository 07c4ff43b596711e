// The file slots: each file handle names one CStreamReader of the callback's file table.
#include <new>

#include "parser_callback_impl.h"
#include "platform/boundary.h"

// Keeps the readers of a load behind handles, so that callers pass a number and not the reader.
// OpenFile and OpenStream make and open a reader, and AddReader moves it into the table, which
// issues the handle. Reading, seeking, size and position then go through one lookup that gives
// null both for an unknown handle and for a closed one, and the call answers 0. A reader that
// fails to open never reaches the table.
CStreamReader* CParserCallback::Reader(DgnHandle file) {
    std::unique_ptr<CStreamReader>* slot = files.Find(file);
    return slot != nullptr ? slot->get() : nullptr;
}

// Handle 0 is the table's refusal, never a file. *file is written only once the reader has its
// slot, so a failure leaves it untouched.
HRESULT CParserCallback::AddReader(std::unique_ptr<CStreamReader> reader, DgnHandle* file) {
    const DgnHandle handle = files.Add(std::move(reader));
    if (handle == 0) return E_FAIL;
    *file = handle;
    return S_OK;
}

HRESULT CParserCallback::OpenFile(const char* path, DgnHandle* file, int buffered) {
    return vnplat::ComBoundary([&]() -> HRESULT {
        if (path == nullptr || file == nullptr) return E_POINTER;
        std::unique_ptr<CStreamReader> reader(new (std::nothrow) CStreamReader());
        if (!reader) return E_OUTOFMEMORY;
        if (FAILED(reader->Open(path, buffered))) {
            reader->Close();
            return E_FAIL;
        }
        return AddReader(std::move(reader), file);
    });
}

HRESULT CParserCallback::OpenStream(IStream* stream, int buffered, DgnHandle* file) {
    return vnplat::ComBoundary([&]() -> HRESULT {
        if (stream == nullptr || file == nullptr) return E_POINTER;
        std::unique_ptr<CStreamReader> reader(new (std::nothrow) CStreamReader());
        if (!reader) return E_OUTOFMEMORY;
        RETURN_IF_FAILED(reader->OpenOnStream(stream, buffered));
        return AddReader(std::move(reader), file);
    });
}

void CParserCallback::CloseFile(DgnHandle file) {
    std::unique_ptr<CStreamReader>* slot = files.Find(file);
    // An emptied slot is treated like an unknown handle, so closing a file twice does nothing.
    if (slot == nullptr || !*slot) return;
    (*slot)->Close();
    slot->reset(); // the slot stays taken: the handle is never issued again
}

std::uint32_t CParserCallback::ReadFile(DgnHandle file, void* buffer, std::uint32_t bytes) {
    CStreamReader* reader = Reader(file);
    return reader != nullptr ? reader->Read(buffer, bytes) : 0;
}

std::uint32_t CParserCallback::GetFileSize(DgnHandle file) {
    CStreamReader* reader = Reader(file);
    return reader != nullptr ? reader->Size() : 0;
}

std::uint32_t CParserCallback::SeekFile(DgnHandle file, std::int32_t offset, int origin) {
    CStreamReader* reader = Reader(file);
    if (reader == nullptr) return 0;
    // An unknown origin counts as the start of the file; Seek is thus called with one of these
    // three values only.
    if (origin != DGN_SEEK_CUR && origin != DGN_SEEK_END) origin = DGN_SEEK_SET;
    return reader->Seek(offset, origin);
}

std::uint32_t CParserCallback::TellFile(DgnHandle file) {
    CStreamReader* reader = Reader(file);
    return reader != nullptr ? reader->Tell() : 0;
}
