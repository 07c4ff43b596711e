// The element reader: the one piece of the reader that reads or passes over bytes of a
// design file. It reads an element into a buffer and advances by the size the element's
// header declares, and hands the body of a shared-cell definition to the store as a
// bounded range read ahead. A handler only says how far past the element in hand the read
// goes on (the body of a cell it does not draw, the part of a definition's body it took):
// the reader goes that far before it reads the next element, or when the pass ends. No
// handler moves a file's position.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dgn/dgn_api.h"
#include "dgn/parser_callback.h"

struct DgnElementBuffer;

// The components of a definition read ahead from behind it: `bytes` holds the `size`
// bytes of the elements that carry the complex bit, read into the caller's room.
// `cutShort` is set when the file ended inside them (nothing of it is then a body; the
// `read` bytes were all the file had).
struct DgnCellBody {
    const std::uint8_t* bytes = nullptr;
    std::uint32_t size = 0;
    std::uint32_t read = 0;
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

    // A handler's word that the body of the cell in hand (at most `words` words of file)
    // is not drawn: it is passed over as SkipCellComponents does.
    void RequestCellBodyPass(DgnHandle file, long long words) {
        pending_ = {file, words, 0, false};
    }
    // A handler's word that the read goes on `bytes` bytes behind the element in hand:
    // bytes of a body it read ahead and took (counted as taken from the file), or bytes an
    // earlier body read ahead and that are passed over again (not counted).
    void RequestSkip(DgnHandle file, std::uint32_t bytes, bool counted) {
        pending_ = {file, 0, bytes, counted};
    }
    // Goes as far as the last handler said (ReadElement does this first).
    void PassRequestedBody();

    // The body of a definition whose header was just read, read ahead: at most `bytes`
    // bytes of the file behind it into room (which has space for them), cut at the first
    // element that is no component. The file stays just behind the definition.
    DgnCellBody ReadCellBody(DgnHandle file, std::uint32_t bytes, std::uint8_t* room);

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
        pending_ = {};
    }

private:
    CParserCallbackClass* callback_ = nullptr;
    // Gives back the `bytes` bytes just read, so that the read meets them again.
    void GiveBack(DgnHandle file, std::uint32_t bytes);

    struct PendingSkip {
        DgnHandle file = 0;
        long long cellWords = 0; // a cell body passed over element by element
        std::uint32_t bytes = 0; // bytes passed over at once
        bool counted = false;    // whether those bytes count as taken from the file
    };
    std::uint64_t bytesConsumed_ = 0;
    PendingSkip pending_;
};
