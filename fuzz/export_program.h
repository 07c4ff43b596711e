// The export fuzz target reads its input as a program of host calls: one operation byte,
// then the operation's operands. Operands are chosen by a selector byte, so that a few
// bytes reach the values that matter (NaN, infinities, the ends of the 32-bit range,
// negative counts) as readily as plain numbers. The seed writer uses the same encoding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace exportfuzz {

enum Op : std::uint8_t {
    kCreateDocument,        // a new document on a memory stream
    kCreateUnboundDocument, // a data object without a stream
    kCloseDocument,
    kWriteFailure,  // the current document's stream fails its writes (or stops failing)
    kPutAttribute,  // slot, name, value: on a structure sink
    kCreateObject,  // slot of a structure sink, object type, slot of the new sink
    kRelease,       // slot
    kEndObject,     // slot
    kLine,          // slot, four coordinates (a vector sink)
    kPoint,         // slot, two coordinates
    kRectangle,     // slot, four coordinates, filled
    kCircle,        // slot, centre, radius, filled
    kEllipse,       // slot, centre, radii, rotation, filled
    kArc,           // slot, centre, radii, start, span, rotation
    kPolygon,       // slot, count, the points, filled
    kPolyPolygon,   // slot, ring count, each ring's count, the stated total, the points, filled
    kColor,         // slot, which method, red, green, blue or index
    kLayer,         // slot, layer
    kLineStyle,     // slot, style; or a stipple
    kDropped,       // slot, which method: calls the sinks accept and drop, with their arrays
    kRasterStorage, // slot, width, height, bits, colour count, the colours
    kScanlines,     // slot, data type, start line, lines, bytes per line, the bytes
    kOpCount
};

// Selectors of the operand kinds.
enum LongKind : std::uint8_t {
    kInt8,
    kInt16,
    kInt32,
    kLongMin,
    kLongMax,
    kZero,
    kScaled,
    kLongKinds
};
// A whole number written as kInt32 reads the same as a long and as a double.
enum DoubleKind : std::uint8_t {
    kDoubleInt16,
    kDoubleFraction,
    kDoubleInt32,
    kNaN,
    kInfinity,
    kMinusInfinity,
    kEdge,
    kDoubleRaw,
    kDoubleKinds
};
static_assert(int{kDoubleInt32} == int{kInt32}, "whole numbers read alike");
enum CountKind : std::uint8_t { kCountByte, kCount16, kCountNegative, kCountTiny, kCountKinds };

// Reads a program; past its end every read gives 0.
class ProgramReader {
public:
    ProgramReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool AtEnd() const { return pos_ >= size_; }
    std::uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    std::uint32_t Raw32() {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= static_cast<std::uint32_t>(Byte()) << (8 * i);
        return v;
    }
    std::int16_t Int16() {
        const std::uint16_t lo = Byte();
        return static_cast<std::int16_t>(lo | (Byte() << 8));
    }

    std::int32_t Long() {
        switch (Byte() % kLongKinds) {
        case kInt8:
            return static_cast<std::int8_t>(Byte());
        case kInt16:
            return Int16();
        case kInt32:
            return static_cast<std::int32_t>(Raw32());
        case kLongMin:
            return std::numeric_limits<std::int32_t>::min();
        case kLongMax:
            return std::numeric_limits<std::int32_t>::max();
        case kZero:
            return 0;
        default:
            return Int16() * 64;
        }
    }
    double Double() {
        switch (Byte() % kDoubleKinds) {
        case kDoubleInt16:
            return Int16();
        case kDoubleFraction:
            return Int16() + Byte() / 256.0;
        case kDoubleRaw: {
            const std::uint64_t bits = Raw32() | (std::uint64_t{Raw32()} << 32);
            double d;
            std::memcpy(&d, &bits, sizeof d);
            return d;
        }
        case kNaN:
            return std::numeric_limits<double>::quiet_NaN();
        case kInfinity:
            return std::numeric_limits<double>::infinity();
        case kMinusInfinity:
            return -std::numeric_limits<double>::infinity();
        case kEdge: {
            static const double kEdges[] = {2147483647.0,  2147483647.5,  2147483648.0,
                                            -2147483648.0, -2147483648.5, -2147483649.0,
                                            1e300,         -1e300};
            return kEdges[Byte() % 8];
        }
        default:
            return static_cast<std::int32_t>(Raw32());
        }
    }
    float Float() { return static_cast<float>(Double()); }
    // A count: mostly small, sometimes negative; never more than `limit`.
    std::int32_t Count(std::int32_t limit) {
        switch (Byte() % kCountKinds) {
        case kCountByte:
            return Byte() % (limit + 1);
        case kCount16:
            return static_cast<std::uint16_t>(Int16()) % (limit + 1);
        case kCountNegative:
            return (Byte() & 1) ? -1 : std::numeric_limits<std::int32_t>::min();
        default:
            return Byte() % 8;
        }
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

// Writes programs for the seed corpus, operands in their plain forms.
class ProgramWriter {
public:
    ProgramWriter& Op(exportfuzz::Op op) { return Byte(op); }
    ProgramWriter& Byte(std::uint8_t b) {
        bytes.push_back(b);
        return *this;
    }
    ProgramWriter& Raw32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            Byte(static_cast<std::uint8_t>(v >> (8 * i)));
        return *this;
    }
    ProgramWriter& Long(std::int32_t v) {
        return Byte(kInt32).Raw32(static_cast<std::uint32_t>(v));
    }
    // Whole numbers only: the same bytes read as a long or as a double.
    ProgramWriter& Double(double v) { return Long(static_cast<std::int32_t>(v)); }
    ProgramWriter& Nan() { return Byte(kNaN); }
    ProgramWriter& Count(std::uint8_t n) { return Byte(kCountByte).Byte(n); }

    std::vector<std::uint8_t> bytes;
};

} // namespace exportfuzz
