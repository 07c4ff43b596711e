// The dimension element (type 33): its fields by name, its point records, optional blocks
// and string area. From byte 36 on every field is little-endian; the 32-bit fields are
// plain little-endian integers. Every read goes through the element's bounded view, so a
// count or offset the element gives can never lead outside the words it holds.
#pragma once

#include <cstddef>
#include <cstdint>

#include "element_view.h"

namespace dimlayout {

// Fields, as byte offsets from the start of the element.
constexpr std::size_t kScale = 36; // VAX D-float
constexpr std::size_t kKind = 47;
constexpr std::size_t kViewNumber = 48;
constexpr std::size_t kPointCount = 49;
constexpr std::size_t kBlockCount = 50;
constexpr std::size_t kTextWidth = 56;
constexpr std::size_t kTextHeight = 60;
constexpr std::size_t kFont = 64;
constexpr std::size_t kTextColor = 65;
constexpr std::size_t kTextFlags = 66;
constexpr std::size_t kAccuracy = 68;
constexpr std::size_t kAltAccuracy = 69;
constexpr std::size_t kUnitFlags = 70;
constexpr std::size_t kWitnessOffset = 72;
constexpr std::size_t kWitnessExtension = 76;
constexpr std::size_t kTextLift = 80;
constexpr std::size_t kTextMargin = 84;
constexpr std::size_t kMinLeader = 88;
constexpr std::size_t kTerminatorSize = 92;
constexpr std::size_t kStackOffset = 100;
constexpr std::size_t kCenterMarkSize = 104;
constexpr std::size_t kFlags = 108;
constexpr std::size_t kFlags2 = 110;
constexpr std::size_t kTerminatorFlags = 112;
constexpr std::size_t kRotation = 120; // four int32: a quaternion (3-D) or a 2x2 (2-D)
constexpr std::size_t kPoints = 136;

// A point record: x, y, z (or association ID, data word, key point and kind), offset,
// string offset, point flags.
constexpr std::size_t kPointBytes = 20;
constexpr std::size_t kPointOffset = 12;
constexpr std::size_t kPointString = 16;
constexpr std::size_t kPointFlags = 18;

// The 2-D rotation integers are scaled by 2^31 - 1.
constexpr double kRotationUnit = 2147483647.0;

// Kinds (byte 47).
constexpr unsigned kKindLinearSize1 = 1;
constexpr unsigned kKindLinearSize2 = 2;
constexpr unsigned kKindLocationSingle = 3;
constexpr unsigned kKindLocationStacked = 4;
constexpr unsigned kKindAngleSize = 5;
constexpr unsigned kKindAngleLines = 9;
constexpr unsigned kKindRadius = 11;
constexpr unsigned kKindDiameter = 12;
constexpr unsigned kKindCustomLinear = 15;
constexpr unsigned kKindOrdinate = 16;
constexpr unsigned kKindRadiusExtended = 17;
constexpr unsigned kKindDiameterExtended = 18;
constexpr unsigned kKindCenterMark = 19;
constexpr unsigned kKindNote = 53;

// Flags (byte 108).
constexpr std::uint16_t kFlagLineBetweenOutside = 1u << 0;
constexpr std::uint16_t kFlagFrame = 1u << 1;
constexpr std::uint16_t kFlagKeepZeros = 1u << 4;
constexpr std::uint16_t kFlagAltAccuracy = 1u << 5;
constexpr std::uint16_t kFlagTolerance = 1u << 7;
constexpr std::uint16_t kFlagLimits = 1u << 8;
constexpr std::uint16_t kFlagNoteBeside = 1u << 9;
constexpr std::uint16_t kFlagShoulder = 1u << 10;
constexpr std::uint16_t kFlagUnits = 1u << 11; // feet-inches and the inch mark allowed
constexpr unsigned kArrowStyleShift = 14;
// Flags 2 (byte 110).
constexpr std::uint16_t kFlags2Underline = 1u << 2;
// Terminator flags (byte 112).
constexpr unsigned kFirstTerminatorShift = 3;
constexpr unsigned kSecondTerminatorShift = 6;
constexpr unsigned kTerminatorStroke = 2;
constexpr std::uint16_t kTerminatorDiameter = 0x7000;
constexpr std::uint16_t kTerminatorStacked = 0x8000;
// Unit flags (byte 70).
constexpr std::uint16_t kUnitFeetInches = 1u << 5;
constexpr std::uint16_t kUnitInchMark = 1u << 6;
constexpr std::uint16_t kUnitDashSeparator = 1u << 7;
// Text flags (byte 66).
constexpr std::uint16_t kTextInTextColor = 1u << 5;

// Point flags.
constexpr std::uint16_t kPointAssociative = 1u << 0;
constexpr std::uint16_t kPointRelative = 0x0006;
constexpr std::uint16_t kPointNoWitness = 1u << 4;
constexpr unsigned kPointJustificationShift = 6;
constexpr std::uint16_t kPointHasText = 1u << 8;
constexpr std::uint16_t kPointSecondText = 1u << 9;

// Association kinds (byte 11 of an associative point record).
constexpr unsigned kAssocVertex = 1;
constexpr unsigned kAssocIntersection = 2;
constexpr unsigned kAssocArcPoint = 3;
constexpr unsigned kAssocFraction = 6;
constexpr unsigned kAssocOrigin = 7;
// The fraction of an association's data word is scaled by 2^31 - 1.
constexpr double kFractionUnit = 2147483647.0;

// Optional blocks: byte 0 the length in words, byte 1 the type.
constexpr unsigned kBlockTolerance = 1;
constexpr unsigned kBlockSymbolFont = 7;
constexpr unsigned kBlockSymbol = 8;
constexpr std::size_t kToleranceBlockBytes = 32;
constexpr std::size_t kSymbolFontBlockBytes = 4;
constexpr std::size_t kSymbolBlockBytes = 8;
// Fields of a tolerance block.
constexpr std::size_t kTolWidth = 4;
constexpr std::size_t kTolHeight = 8;
constexpr std::size_t kTolLower = 12;
constexpr std::size_t kTolUpper = 16;
constexpr std::size_t kTolFont = 29;

// Texts of the drawers hold at most 63 characters and their NUL.
constexpr std::size_t kTextBytes = 64;
// The most point records an element can name.
constexpr int kMaxPoints = 255;

} // namespace dimlayout

// One point record as it stands in the element.
struct DgnDimensionPoint {
    std::int32_t x = 0; // association ID of an associative point
    std::int32_t y = 0; // data word of an associative point
    std::int32_t z = 0; // key point (bits 0-7) and association kind (bits 24-31)
    std::int32_t offset = 0;
    std::int16_t stringOffset = -1;
    std::uint16_t flags = 0;

    bool IsAssociative() const { return (flags & dimlayout::kPointAssociative) != 0; }
    std::uint32_t AssocId() const { return static_cast<std::uint32_t>(x); }
    unsigned KeyPoint() const { return static_cast<std::uint32_t>(z) & 0xFFu; }
    unsigned AssocKind() const { return (static_cast<std::uint32_t>(z) >> 24) & 0xFFu; }
    // The point names a stored text (string offset and flag bit 8).
    bool HasText() const { return stringOffset != -1 && (flags & dimlayout::kPointHasText) != 0; }
};

// The fields of one dimension element, read through its bounded view.
class DgnDimensionView {
public:
    explicit DgnDimensionView(const DgnElementView& e) : e_(e) {}

    const DgnElementView& Element() const { return e_; }
    unsigned Level() const { return e_.Level(); }
    unsigned Color() const { return (e_.Symbology() >> 8) & 0xFFu; }
    double Scale() const { return e_.DoubleAt(dimlayout::kScale); }
    unsigned Kind() const { return e_.Byte(dimlayout::kKind); }
    unsigned ViewNumber() const { return e_.Byte(dimlayout::kViewNumber); }
    // The point count the element declares, and the records it really holds of them.
    unsigned DeclaredPointCount() const { return e_.Byte(dimlayout::kPointCount); }
    int PointCount() const;
    DgnDimensionPoint Point(int i) const;
    std::int32_t TextWidth() const { return Int(dimlayout::kTextWidth); }
    std::int32_t TextHeight() const { return Int(dimlayout::kTextHeight); }
    unsigned Font() const { return e_.Byte(dimlayout::kFont); }
    unsigned TextColor() const { return e_.Byte(dimlayout::kTextColor); }
    std::uint16_t TextFlags() const { return e_.WordAt(dimlayout::kTextFlags); }
    // The accuracy in force: the alternate one when flag bit 5 is set.
    unsigned Accuracy() const { return e_.Byte(dimlayout::kAccuracy); }
    unsigned FormatAccuracy() const;
    std::uint16_t UnitFlags() const { return e_.WordAt(dimlayout::kUnitFlags); }
    std::int32_t WitnessOffset() const { return Int(dimlayout::kWitnessOffset); }
    std::int32_t WitnessExtension() const { return Int(dimlayout::kWitnessExtension); }
    std::int32_t TextLift() const { return Int(dimlayout::kTextLift); }
    std::int32_t TextMargin() const { return Int(dimlayout::kTextMargin); }
    std::int32_t MinLeader() const { return Int(dimlayout::kMinLeader); }
    std::int32_t TerminatorSize() const { return Int(dimlayout::kTerminatorSize); }
    std::int32_t StackOffset() const { return Int(dimlayout::kStackOffset); }
    std::int32_t CenterMarkSize() const { return Int(dimlayout::kCenterMarkSize); }
    std::uint16_t Flags() const { return e_.WordAt(dimlayout::kFlags); }
    bool Flag(std::uint16_t bit) const { return (Flags() & bit) != 0; }
    std::uint16_t Flags2() const { return e_.WordAt(dimlayout::kFlags2); }
    std::uint16_t TerminatorFlags() const { return e_.WordAt(dimlayout::kTerminatorFlags); }
    int ArrowStyle() const { return (Flags() >> dimlayout::kArrowStyleShift) & 3; }
    std::int32_t Rotation(int i) const { return Int(dimlayout::kRotation + 4u * i); }
    // The optional blocks follow the point records the element declares; the string area
    // follows the last of them.
    std::size_t FirstBlock() const {
        return dimlayout::kPoints + dimlayout::kPointBytes * DeclaredPointCount();
    }
    unsigned BlockCount() const { return e_.Byte(dimlayout::kBlockCount); }

private:
    std::int32_t Int(std::size_t at) const { return e_.Int32LEAt(at); }

    DgnElementView e_;
};

inline int DgnDimensionView::PointCount() const {
    const std::size_t bytes = e_.ByteCount();
    const std::size_t held =
        bytes > dimlayout::kPoints ? (bytes - dimlayout::kPoints) / dimlayout::kPointBytes : 0;
    return static_cast<int>(held < DeclaredPointCount() ? held : DeclaredPointCount());
}

inline DgnDimensionPoint DgnDimensionView::Point(int i) const {
    const std::size_t at =
        dimlayout::kPoints + dimlayout::kPointBytes * static_cast<std::size_t>(i);
    DgnDimensionPoint p;
    if (i < 0 || !e_.Has(at, dimlayout::kPointBytes)) return p;
    p.x = Int(at);
    p.y = Int(at + 4);
    p.z = Int(at + 8);
    p.offset = Int(at + dimlayout::kPointOffset);
    p.stringOffset = e_.Int16At(at + dimlayout::kPointString);
    p.flags = e_.WordAt(at + dimlayout::kPointFlags);
    return p;
}

inline unsigned DgnDimensionView::FormatAccuracy() const {
    return Flag(dimlayout::kFlagAltAccuracy) ? e_.Byte(dimlayout::kAltAccuracy) : Accuracy();
}
