// The element reader: the one piece of the reader that reads or passes over bytes of a
// design file. It reads an element into a buffer and advances by the size the element's
// header declares, passes over a cell's body, and hands the body of a shared-cell
// definition to the store as a bounded range. The decoders work on what it hands them and
// never move a file's position themselves.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dgn/dgn_api.h"
#include "dgn/parser_callback.h"

struct DgnElementBuffer;

// The components of a definition read from behind it: `bytes` holds the `size` bytes of
// the elements that carry the complex bit, read into the caller's room. `cutShort` is set
// when the file ended inside them (nothing of it is then a body).
struct DgnCellBody {
    const std::uint8_t* bytes = nullptr;
    std::uint32_t size = 0;
    bool cutShort = false;
};

class DgnElementReader {
public:
    DgnElementReader() = default;
    DgnElementReader(const DgnElementReader&) = delete;
    DgnElementReader& operator=(const DgnElementReader&) = delete;

    // The callback that reads the files: the reader context's, set before a read begins.
    void SetCallback(CParserCallbackClass* callback) { callback_ = callback; }

    // count words into destination: the bytes the callback reports, never more than asked.
    unsigned ReadWords(DgnHandle file, unsigned count, std::uint8_t* destination);
    // One word read and returned (0 when nothing was read).
    std::uint16_t SkipWord(DgnHandle file);
    // One element into buffer: the size in words its header declares (also when only its
    // first 4,096 words were kept), or 0 at the end of the design. The file is then just
    // behind the element.
    int ReadElement(DgnHandle file, DgnElementBuffer& buffer);
    // Passes over count words, stopping at the file's end; false when it ended first.
    bool SkipWords(DgnHandle file, long long count);
    // Passes over the components of a cell, element by element, at most `words` words:
    // the first element without the complex bit, or the end of the file, ends them, and
    // the read goes on from that element.
    void SkipCellComponents(DgnHandle file, long long words);

    // A handler's word that the body of the cell in hand (at most `words` words) is not
    // drawn: the read loop passes over it, as SkipCellComponents does, once the handler is
    // done (PassRequestedBody).
    void RequestBodyPass(long long words) { bodyToPass_ = words; }
    void PassRequestedBody(DgnHandle file) {
        if (bodyToPass_ == 0) return;
        SkipCellComponents(file, bodyToPass_);
        bodyToPass_ = 0;
    }

    // The body of a definition whose header was just read: at most `bytes` bytes of the
    // file behind it into room (which has space for them), cut at the first element that
    // is no component. The file is left behind the body (when the file ended inside it,
    // at the file's end).
    DgnCellBody ReadCellBody(DgnHandle file, std::uint32_t bytes, std::uint8_t* room);
    // Gives back the `bytes` bytes of a body just read, so that the read meets them as
    // elements of their own.
    void GiveBack(DgnHandle file, std::uint32_t bytes);
    // Passes over `bytes` bytes that an earlier body read and gave back (they are not
    // counted again).
    void PassOver(DgnHandle file, std::uint32_t bytes);

    // The first `bytes` bytes of a file, read to tell whether it holds a design (not
    // counted: the pass reads them again from the start, Rewind).
    std::uint32_t ReadHead(DgnHandle file, std::uint8_t* out, std::uint32_t bytes);
    void Rewind(DgnHandle file);
    // Where the read stands in the file, for progress.
    std::uint32_t Position(DgnHandle file);

    // The bytes the read has taken from its files, less those given back.
    std::uint64_t BytesConsumed() const { return bytesConsumed_; }
    void Reset() {
        bytesConsumed_ = 0;
        bodyToPass_ = 0;
    }

private:
    CParserCallbackClass* callback_ = nullptr;
    std::uint64_t bytesConsumed_ = 0;
    long long bodyToPass_ = 0;
};
