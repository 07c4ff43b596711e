// Owners of what a filter call opens on the reader: a parser handle, destroyed with its
// owner, and a file handle of the callback, closed with its owner, so that no way out of
// a call leaves either behind.
#pragma once

#include <cstdint>

#include "dgn/dgn_api.h"

class CParserOwner {
public:
    // Creates the parser; Created() tells whether that succeeded.
    explicit CParserOwner(CParserCallbackClass* callback) {
        if (FAILED(DgnCreateParser(callback, &handle_))) handle_ = 0;
    }
    ~CParserOwner() {
        if (handle_ != 0) DgnDestroyParser(handle_);
    }
    CParserOwner(const CParserOwner&) = delete;
    CParserOwner& operator=(const CParserOwner&) = delete;

    bool Created() const { return handle_ != 0; }
    std::uint32_t Handle() const { return handle_; }

private:
    std::uint32_t handle_ = 0;
};

class CCallbackFileOwner {
public:
    explicit CCallbackFileOwner(CParserCallbackClass& callback) : callback_(callback) {}
    ~CCallbackFileOwner() {
        if (file_ != 0) callback_.CloseFile(file_);
    }
    CCallbackFileOwner(const CCallbackFileOwner&) = delete;
    CCallbackFileOwner& operator=(const CCallbackFileOwner&) = delete;

    // Where the callback writes the handle of the file it opens.
    DgnHandle* Out() { return &file_; }
    DgnHandle Handle() const { return file_; }

private:
    CParserCallbackClass& callback_;
    DgnHandle file_ = 0;
};
