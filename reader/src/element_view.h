// A bounded view over exactly the words of one element that the buffer holds. Getters
// past the end answer 0, so a decoder can never read into the next element or past the
// element buffer, whatever sizes and offsets a file declares.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dgn/dgn_element.h"
#include "dgn_numbers.h"

class DgnElementView {
public:
    DgnElementView() = default;
    // data holds heldWords words; declaredWords is the size the element header gives.
    DgnElementView(const std::uint8_t* data, std::size_t heldWords, unsigned declaredWords)
        : data_(data), bytes_(heldWords * 2), declared_(declaredWords) {}

    const std::uint8_t* Data() const { return data_; }
    std::size_t ByteCount() const { return bytes_; }
    std::size_t WordCount() const { return bytes_ / 2; }
    // The size in words the element header declares (may exceed what is held).
    unsigned DeclaredWords() const { return declared_; }

    bool Has(std::size_t byteOffset, std::size_t n) const {
        return byteOffset <= bytes_ && n <= bytes_ - byteOffset;
    }

    std::uint8_t Byte(std::size_t off) const { return off < bytes_ ? data_[off] : 0; }
    std::uint16_t Word(std::size_t index) const {
        return Has(index * 2, 2) ? dgn::Word(data_ + index * 2) : 0;
    }
    std::uint16_t WordAt(std::size_t off) const { return Has(off, 2) ? dgn::Word(data_ + off) : 0; }
    std::int16_t Int16At(std::size_t off) const { return static_cast<std::int16_t>(WordAt(off)); }
    std::int32_t Int32At(std::size_t off) const {
        return Has(off, 4) ? dgn::Int32HighFirst(data_ + off) : 0;
    }
    std::uint32_t UInt32At(std::size_t off) const {
        return Has(off, 4) ? dgn::UInt32HighFirst(data_ + off) : 0;
    }
    std::int32_t AngleAt(std::size_t off) const {
        return Has(off, 4) ? dgn::SignMagnitude32(data_ + off) : 0;
    }
    std::int32_t Int32LEAt(std::size_t off) const {
        return Has(off, 4) ? dgn::Int32LittleEndian(data_ + off) : 0;
    }
    double DoubleAt(std::size_t off) const { return Has(off, 8) ? dgn::VaxD(data_ + off) : 0.0; }

    DgnElementHeader Header() const { return DgnElementHeader::FromWords(Word(0), Word(1)); }
    unsigned Type() const { return (Word(0) >> DGN_TYPE_SHIFT) & DGN_TYPE_MASK; }
    unsigned Level() const { return Word(0) & DGN_LEVEL_MASK; }
    bool IsComplex() const { return (Word(0) & DGN_COMPLEX_BIT) != 0; }
    bool IsDeleted() const { return (Word(0) & DGN_DELETED_BIT) != 0; }
    bool HasBit6() const { return (Word(0) & DGN_BIT6) != 0; }
    // The words a cell header or shared-cell definition takes with its components.
    long long CellExtentWords() const {
        return static_cast<long long>(Word(DGN_WORD_CELL_LENGTH)) + DGN_CELL_FIXED_WORDS;
    }
    // The class of a graphic element; an element too short for the properties word has
    // class 0.
    unsigned Class() const { return Word(DGN_WORD_PROPERTIES) & DGN_PROP_CLASS_MASK; }
    std::uint16_t Properties() const { return Word(DGN_WORD_PROPERTIES); }
    std::uint16_t Symbology() const { return Word(DGN_WORD_SYMBOLOGY); }

private:
    const std::uint8_t* data_ = nullptr;
    std::size_t bytes_ = 0;
    unsigned declared_ = 0;
};
