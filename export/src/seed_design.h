// The seed design: the constant start of every exported file, seven elements that make
// it a 2-D design with one view on, working units of 10 sub-units of 1,000 design units
// each, and the font library named. No end-of-design word.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace vnexport {

constexpr std::size_t kSeedBytes = 5616;

const std::array<std::uint8_t, kSeedBytes>& SeedDesign();

} // namespace vnexport
