// Designs that test a read's bounds: ordinary size that must all be drawn, headers whose
// counts lie, and designs whose drawing multiplies without limit unless a budget stops it.
// Each returns the design's bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dgntest {

// One definition of four line strings of 20 vertices each, placed `instances` times side
// by side (no nesting).
std::vector<std::uint8_t> FlatInstancesDesign(int instances);
// A complex shape whose header claims 65,535 components: two follow, then five ordinary
// lines without the complex bit.
std::vector<std::uint8_t> LyingComplexCountDesign();
// A 2-D cell header without level words whose length claims 60,000 words: one component,
// then five ordinary lines without the complex bit.
std::vector<std::uint8_t> LyingCellLengthDesign();
// A shared-cell definition whose length claims 60,000 words: one component, then five
// ordinary lines without the complex bit, then an instance of it placed at (1000, 0).
std::vector<std::uint8_t> LyingDefinitionLengthDesign();
// A definition OUTER whose component words hold a second definition INNER (its first
// component) and a line string of 800 vertices; both are placed, side by side.
std::vector<std::uint8_t> NestedDefinitionDesign();
// A 255-character text in a definition, `levels` levels each placing `fanOut` instances of
// the one below, and one instance of the top level placed.
std::vector<std::uint8_t> TextFanOutDesign(int levels, int fanOut);
// `shapes` complex shapes hatched in two directions at 10,000 lines each, and `attachments`
// attachments of the design itself under the file name `self`.
std::vector<std::uint8_t> HatchedSelfAttachedDesign(const std::string& self, int shapes,
                                                    int attachments);
// `texts` texts of 255 characters and `attachments` attachments of the design itself.
std::vector<std::uint8_t> TextsSelfAttachedDesign(const std::string& self, int texts,
                                                  int attachments);

} // namespace dgntest
