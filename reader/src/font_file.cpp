// The font resource file as the loader and the string drawer read it: through the
// callback, in chunks, every read whole or failed.
#include <algorithm>
#include <cstring>

#include "font_resource.h"

// Drops any file already open, then clears the failure flag and empties the buffer, so bytes of
// the previous file cannot answer a read of the new one.
bool DgnFontFile::Open(const char* path) {
    Close();
    failed_ = false;
    pos_ = bufferStart_ = 0;
    bufferFill_ = 0;
    DgnHandle handle = 0;
    if (callback_ == nullptr || path == nullptr || FAILED(callback_->OpenFile(path, &handle, 0)))
        return false;
    file_ = handle;
    open_ = true;
    size_ = callback_->GetFileSize(file_);
    return true;
}

void DgnFontFile::Close() {
    if (open_) callback_->CloseFile(file_);
    open_ = false;
    file_ = 0;
}

// Failure sticks until the next Open: Seek and non-empty reads keep failing, so a caller can chain
// several and test once at the end.
bool DgnFontFile::Fail() {
    failed_ = true;
    return false;
}

bool DgnFontFile::Seek(std::uint64_t offset) {
    // An offset equal to the size is accepted, as a table may end exactly at the end of the file.
    if (failed_ || offset > size_) return Fail();
    pos_ = offset;
    return true;
}

// Leaves pos_ alone and returns the bytes delivered; Read advances the position itself.
std::size_t DgnFontFile::ReadAt(std::uint8_t* out, std::size_t bytes) {
    // SeekFile takes a signed 32-bit offset, and answers where the file now stands.
    if (pos_ > 0x7FFFFFFF ||
        callback_->SeekFile(file_, static_cast<std::int32_t>(pos_), DGN_SEEK_SET) != pos_)
        return 0;
    // A callback may deliver less than asked before the end; only nothing is the end.
    std::size_t done = 0;
    while (done < bytes) {
        const auto ask = static_cast<std::uint32_t>(std::min<std::size_t>(bytes - done, 1u << 30));
        // Capping the answer at ask keeps done from passing bytes, which would make bytes - done
        // wrap around.
        const std::uint32_t got = std::min(callback_->ReadFile(file_, out + done, ask), ask);
        if (got == 0) break;
        done += got;
    }
    return done;
}

// On failure the undelivered part of out is zeroed, so the integer readers, which ignore the
// result, decode defined bytes.
bool DgnFontFile::Read(void* out, std::size_t bytes) {
    auto* to = static_cast<std::uint8_t*>(out);
    if (bytes == 0) return !failed_;
    if (failed_ || !open_ || bytes > Remaining()) {
        std::memset(to, 0, bytes);
        return Fail();
    }
    while (bytes > 0) {
        // With 50 bytes buffered from 100, a 30-byte read at 140 copies 10 here, and the next
        // round fetches the other 20 from 150.
        if (pos_ >= bufferStart_ && pos_ < bufferStart_ + bufferFill_) {
            const auto at = static_cast<std::size_t>(pos_ - bufferStart_);
            const std::size_t n = std::min(bytes, bufferFill_ - at);
            std::memcpy(to, buffer_ + at, n);
            to += n;
            bytes -= n;
            pos_ += n;
        } else if (bytes >= sizeof buffer_) {
            // Large reads go straight to their destination.
            if (ReadAt(to, bytes) != bytes) break;
            pos_ += bytes;
            return true;
        } else {
            const auto chunk =
                static_cast<std::size_t>(std::min<std::uint64_t>(sizeof buffer_, Remaining()));
            bufferStart_ = pos_;
            bufferFill_ = ReadAt(buffer_, chunk);
            if (bufferFill_ == 0) break;
        }
    }
    if (bytes == 0) return true;
    std::memset(to, 0, bytes);
    bufferFill_ = 0;
    return Fail();
}

std::uint16_t DgnFontFile::ReadUInt16() {
    std::uint8_t b[2];
    Read(b, sizeof b);
    return dgn::Word(b);
}

std::uint32_t DgnFontFile::ReadUInt32() {
    std::uint8_t b[4];
    Read(b, sizeof b);
    return static_cast<std::uint32_t>(dgn::Int32LittleEndian(b));
}

std::uint32_t DgnFontFile::ReadFontUInt32() {
    const std::uint32_t v = ReadUInt32();
    if (format_ != dgnfont::kFormatBigEndian) return v;
    // Bytes 00 00 01 02 arrive as 0x02010000 and become 0x00000102, or 258.
    return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}
