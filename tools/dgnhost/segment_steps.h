// The calls of a segment as what comes after them needs them, a few bytes each: a pen call
// with its values, a text drawn as text, an outline with its fill and whether it has more
// than one ring, and for the picture what joining its path data needs. Workers write them
// and the calling thread reads them (call_segments.h): the fewer bytes pass between them,
// the fewer cache lines a worker has to win back when it reuses its storage.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "drawing_calls.h"

namespace dgnhost {

// What the joining of an outline's path data needs (svg_writer.cpp). Its points are in
// hundredths of a pixel, whole numbers as rounding gives them.
struct Piece {
    std::size_t size = 0;          // of its path data
    std::size_t lead = 0;          // of its leading move when that may be left out, else 0
    double firstX = 0, firstY = 0; // the point the leading move goes to
    double lastX = 0, lastY = 0;   // where its last stroke ends
    bool any = false;              // it has a point
    bool closed = false;
};

// One step as read back.
struct Step {
    Op op = Op::kOther;  // a pen call's op, kText, or kLine for any outline
    DrawCall pen;        // a pen call, for PenState::Apply
    bool filled = false; // an outline's
    bool manyRings = false;
    Piece piece; // an outline's, in a picture's steps
};

class StepWriter {
public:
    explicit StepWriter(std::vector<unsigned char>* out) : out_(out) {}

    // A pen call: its op and the values of the call it came from.
    void Pen(const DrawCall& c) {
        out_->push_back(static_cast<unsigned char>(c.op));
        for (std::size_t i = 0; i < PenValues(c.op); ++i)
            PutSigned(static_cast<std::int64_t>(c.args[i]));
    }
    void Text() { out_->push_back(static_cast<unsigned char>(Op::kText)); }
    // An outline, with its piece of path data for a picture, or without for the survey.
    void Outline(bool filled, bool manyRings, const Piece* piece = nullptr) {
        unsigned char head = static_cast<unsigned char>(Op::kLine);
        if (filled) head |= kFilled;
        if (manyRings) head |= kManyRings;
        if (piece) head |= kPiece;
        out_->push_back(head);
        if (!piece) return;
        const bool whole = Whole(*piece);
        out_->push_back(static_cast<unsigned char>((piece->any ? 1 : 0) |
                                                   (piece->lead ? 2 : 0) |
                                                   (piece->closed ? 4 : 0) | (whole ? 8 : 0)));
        PutUnsigned(piece->size);
        if (piece->lead) {
            PutUnsigned(piece->lead);
            PutPoint(piece->firstX, piece->firstY, whole);
        }
        if (piece->any) PutPoint(piece->lastX, piece->lastY, whole);
    }

    // The number of values a pen call of the op carries.
    static std::size_t PenValues(Op op) {
        switch (op) {
        case Op::kDrawColor:
        case Op::kFillColor:
            return 3;
        case Op::kPen:
        case Op::kLineStyle:
        case Op::kLayer:
        case Op::kLineWeight:
            return 1;
        case Op::kLineStipple:
            return 2;
        default:
            return 0;
        }
    }

    static constexpr unsigned char kOpBits = 0x0F;
    static constexpr unsigned char kFilled = 0x10;
    static constexpr unsigned char kManyRings = 0x20;
    static constexpr unsigned char kPiece = 0x40;

private:
    // Whether the piece's points are whole numbers small enough to be kept as integers
    // (otherwise, as far off as they may be or not numbers at all, they are kept as they are).
    static bool Whole(const Piece& p) {
        auto whole = [](double v) { return std::fabs(v) < 1e15 && v == std::trunc(v); };
        return whole(p.firstX) && whole(p.firstY) && whole(p.lastX) && whole(p.lastY);
    }
    void PutPoint(double x, double y, bool whole) {
        for (double v : {x, y}) {
            if (whole) {
                PutSigned(static_cast<std::int64_t>(v));
            } else {
                unsigned char raw[sizeof v];
                std::memcpy(raw, &v, sizeof v);
                out_->insert(out_->end(), raw, raw + sizeof v);
            }
        }
    }
    void PutUnsigned(std::uint64_t v) {
        while (v >= 0x80) {
            out_->push_back(static_cast<unsigned char>(v | 0x80));
            v >>= 7;
        }
        out_->push_back(static_cast<unsigned char>(v));
    }
    void PutSigned(std::int64_t v) {
        PutUnsigned((static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63));
    }

    std::vector<unsigned char>* out_;
};

class StepReader {
public:
    explicit StepReader(const std::vector<unsigned char>& steps)
        : p_(steps.data()), end_(steps.data() + steps.size()) {}

    // The next step; false at the end.
    bool Next(Step* step) {
        if (p_ == end_) return false;
        const unsigned char head = *p_++;
        step->op = static_cast<Op>(head & StepWriter::kOpBits);
        if (step->op == Op::kText) return true;
        if (step->op < Op::kLine) {
            step->pen = DrawCall();
            step->pen.op = step->op;
            step->pen.argCount = StepWriter::PenValues(step->op);
            for (std::size_t i = 0; i < step->pen.argCount; ++i)
                step->pen.args[i] = static_cast<double>(GetSigned());
            return true;
        }
        step->filled = (head & StepWriter::kFilled) != 0;
        step->manyRings = (head & StepWriter::kManyRings) != 0;
        if (!(head & StepWriter::kPiece)) return true;
        const unsigned char flags = *p_++;
        const bool whole = (flags & 8) != 0;
        Piece& piece = step->piece;
        piece = Piece();
        piece.any = (flags & 1) != 0;
        piece.closed = (flags & 4) != 0;
        piece.size = static_cast<std::size_t>(GetUnsigned());
        if (flags & 2) {
            piece.lead = static_cast<std::size_t>(GetUnsigned());
            GetPoint(&piece.firstX, &piece.firstY, whole);
        }
        if (piece.any) GetPoint(&piece.lastX, &piece.lastY, whole);
        return true;
    }

private:
    void GetPoint(double* x, double* y, bool whole) {
        for (double* v : {x, y}) {
            if (whole) {
                *v = static_cast<double>(GetSigned());
            } else {
                std::memcpy(v, p_, sizeof *v);
                p_ += sizeof *v;
            }
        }
    }
    std::uint64_t GetUnsigned() {
        std::uint64_t v = 0;
        for (unsigned shift = 0;; shift += 7) {
            const unsigned char b = *p_++;
            v |= static_cast<std::uint64_t>(b & 0x7F) << shift;
            if (!(b & 0x80)) return v;
        }
    }
    std::int64_t GetSigned() {
        const std::uint64_t v = GetUnsigned();
        return static_cast<std::int64_t>(v >> 1) ^ -static_cast<std::int64_t>(v & 1);
    }

    const unsigned char* p_;
    const unsigned char* end_;
};

} // namespace dgnhost
